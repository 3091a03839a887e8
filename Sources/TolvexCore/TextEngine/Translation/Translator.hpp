#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "LanguageModels/CloudClient.hpp"
#include "LanguageModels/LocalLlmClient.hpp"
#include "LanguageModels/LocalLlmServer.hpp"
#include "LanguageModels/Prompts.hpp"
#include "Settings/SharedData.hpp"

namespace tolvex {

class LocalLlmModelManager;
class SettingsStore;

// The front of every language-model task: owns the cloud client and the local llama-server client and tells which
// of the two serves a feature right now. Provider ids from the settings ("default", "local", "cloud",
// "cloud:tolvex"; anything else counts as "default") resolve to "local" or "cloud" from the current settings, the
// chosen local model's installation and the cloud credential, read afresh on every call. Any thread may use it.
class Translator {
public:
    // Given a provider id, a client to use instead of the built-in one, or nullptr.
    using ClientOverride = std::function<ModelClient*(const std::string& provider)>;

    // `models` is used when given (it must outlive the translator), else the translator makes its own over the
    // shared catalogue in the models folder's "llm". `device` picks where the local server runs a model.
    Translator(SharedData shared, SettingsStore& settings, LocalLlmModelManager* models,
               LocalLlmServer::DeviceChoice device);
    Translator(const Translator&) = delete;
    Translator& operator=(const Translator&) = delete;
    ~Translator();

    // The client for a resolved provider id: "local" gives the local client, every other id the cloud client; no id
    // means mainProvider(). The override, when set and it gives a client, comes first.
    ModelClient& client(const std::optional<std::string>& provider = std::nullopt);

    std::string assistProvider() const;       // the inline assistant, completions, proofreading, grammar
    std::string dictationProvider() const;    // dictation clean-up; the assistant's unless set otherwise
    std::string interpreterProvider() const;  // the interpreter's translations
    std::string mainProvider() const;         // the text pages and every call that names no provider

    struct Label {
        std::string source;
        std::string model;  // always empty
        friend bool operator==(const Label&, const Label&) = default;
    };
    // "Tolvex Offline" for "local"; else the Tolvex cloud preset's name, or "Tolvex Cloud".
    Label providerLabel(const std::string& provider) const;
    Label providerLabel() const { return providerLabel(mainProvider()); }

    // The request translated by mainProvider()'s client, which cuts it into parts and reports their progress and
    // the streamed text; a request without a system prompt gets its style's effective prompt. The answer comes
    // without the model's wrappers and a loop at its end; one that only gives a source surely in another language
    // back throws "err.untranslated". Throws what the client throws.
    std::string translate(TranslationRequest request, const ProgressHandler& onProgress = {},
                          const DeltaHandler& onDelta = {}, std::stop_token stop = {});

    // The text with its grammar corrected by assistProvider(), in parts of at most 3750 UTF-16 units corrected one
    // after another, optionally in a style, each answer without wrappers and a loop at its end, joined with the
    // input's spacing. `onProgress` hears of each part before
    // it is worked on. Throws CancellationError, "err.localNotDownloaded" (the local model is not installed),
    // "err.localNotInstruct" (it does not follow instructions), and what the client and wholeAnswer() throw, such
    // as "err.cutOff".
    std::string fixGrammar(std::string_view text, const std::optional<TranslationStyle>& style = std::nullopt,
                           const ProgressHandler& onProgress = {}, std::stop_token stop = {});

    // Whether the provider's client (mainProvider's without one) can be reached. Never throws.
    bool checkConnection(const std::optional<std::string>& provider = std::nullopt, std::stop_token stop = {});

    // Stops the local server; the next local request starts it again.
    void shutdown();

    // Set before the first request, if at all.
    void setClientOverride(ClientOverride clientOverride) { clientOverride_ = std::move(clientOverride); }
    const ClientOverride& clientOverride() const { return clientOverride_; }

    const SharedData& shared() const { return shared_; }
    SettingsStore& settings() const { return settings_; }
    const Prompts& prompts() const { return prompts_; }
    CloudClient& cloud() { return cloud_; }
    LocalLlmClient& local() { return *local_; }
    LocalLlmServer& localServer() { return *server_; }

private:
    std::string resolve(const std::optional<std::string>& provider, bool needsInstruct) const;

    SharedData shared_;
    SettingsStore& settings_;
    Prompts prompts_;
    CloudClient cloud_;
    std::unique_ptr<LocalLlmModelManager> ownModels_;
    LocalLlmModelManager& models_;
    std::unique_ptr<LocalLlmServer> server_;
    std::unique_ptr<LocalLlmClient> local_;
    ClientOverride clientOverride_;
};

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, const Translator::Label& label);

}  // namespace tolvex
