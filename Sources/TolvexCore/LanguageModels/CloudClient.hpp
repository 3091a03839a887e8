#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <stop_token>
#include <string>

#include "Cloud/CloudAccess.hpp"
#include "Concurrency/Clock.hpp"
#include "LanguageModels/ModelClient.hpp"
#include "LanguageModels/ModelSettings.hpp"
#include "LanguageModels/Prompts.hpp"
#include "LanguageModels/ServicePrompt.hpp"
#include "Net/HTTP.hpp"

namespace tolvex {

// How long a chat request may wait for the first byte of the provider's answer before it ends with "the provider did
// not answer": a streamed answer starts at once, a whole one only once the model has written all of it.
struct FirstByteLimits {
    std::chrono::duration<double> streamed{20};
    std::chrono::duration<double> whole{60};
};

// The model client of the chat-completions service in the cloud: with the settings the app installs, the Tolvex
// cloud's model API. Translates long texts part by part with streaming, answers chat requests streamed or whole,
// tests a connection and lists models. Every request waits for a slot of modelRequests(). Keeps no state of its
// own, so any number of threads may use one client.
class CloudClient final : public ModelClient {
public:
    using SettingsProvider = std::function<ModelSettings()>;

    // `settings` is called at the start of every operation and must be safe to call from any thread. `http` and
    // `clock` (the waits between attempts) must outlive the client.
    CloudClient(SettingsProvider settings, Prompts prompts, HTTP& http = HTTP::shared(), Clock& clock = Clock::real(),
                FirstByteLimits limits = {});

    // The address (else the configured one) without spaces and tabs around it, with "https://" in front unless it
    // names http or https, and without trailing "/".
    std::string baseUrl(const std::optional<std::string>& address = std::nullopt) const;
    // The base address with "/chat/completions" (unless it ends with it already); none when that is no URL.
    std::optional<std::string> chatUrl(const std::optional<std::string>& address = std::nullopt) const;

    std::string translate(const TranslationRequest& request, const ProgressHandler& onProgress,
                          const DeltaHandler& onDelta, std::stop_token stop) override;
    std::string chatCompletion(const std::string& system, const std::string& user, const DeltaHandler& onDelta,
                               std::optional<int> maxTokens, double temperature, RequestPriority priority,
                               std::stop_token stop) override;
    ModelAnswer chatAnswer(const std::string& system, const std::string& user, std::optional<int> maxTokens,
                           double temperature, RequestPriority priority, std::stop_token stop) override;
    // A key is given, else the configured one only when no address is given or the address is the configured one:
    // the cloud credential never goes to an address the user typed.
    ConnectionResult testConnection(const std::optional<std::string>& url, const std::optional<std::string>& apiKey,
                                    std::stop_token stop) override;
    ModelList models(const std::optional<std::string>& url, const std::optional<std::string>& apiKey,
                     std::stop_token stop) override;

private:
    // POSTs a chat body to the configured endpoint and reads its answer, streamed to `onDelta` when the body asks
    // for a stream. Throws "err.invalidUrl", "err.cloudStatus" (as ProviderBusy for a 429), and a failure of the
    // connection as the user reads it, while reading too.
    ModelAnswer answerTo(const nlohmann::json& body, const ModelSettings& settings, ModelFeature feature,
                         const DeltaHandler& onDelta, std::stop_token stop) const;
    // One translation part, asked in a modelRequests() slot.
    ModelAnswer askTranslation(const TranslationRequest& request, const std::string& text,
                               const ModelSettings& settings, ModelFeature feature, const DeltaHandler& onDelta,
                               std::stop_token stop) const;
    // One chat request in a modelRequests() slot: streamed to `onDelta` when there is one, else read whole.
    ModelAnswer chat(const std::string& system, const std::string& user, const DeltaHandler& onDelta,
                     std::optional<int> maxTokens, double temperature, RequestPriority priority,
                     std::stop_token stop) const;
    // The body of a chat request; a service prompt goes along only to the Tolvex cloud.
    nlohmann::json chatBody(const ModelSettings& settings, const std::string& system, const std::string& user,
                            bool stream, std::optional<int> maxTokens, double temperature,
                            const std::optional<ServicePrompt>& servicePrompt) const;
    // The key for a connection test or model list, and the model list address (none when it is no URL).
    std::string listKey(const std::optional<std::string>& url, const std::optional<std::string>& apiKey,
                        const ModelSettings& settings) const;
    std::optional<std::string> modelsUrl(const std::optional<std::string>& url, const ModelSettings& settings) const;

    const SettingsProvider settings_;
    const Prompts prompts_;
    HTTP& http_;
    Clock& clock_;
    const FirstByteLimits limits_;
};

// Asks the model for one text and gives its answer; throws what the request throws.
using PartAsker = std::function<ModelAnswer(const std::string&)>;

// The waits in seconds before the second and third attempt of a part that failed transiently.
inline constexpr std::array<double, 2> transientRetryDelays{1.5, 4.0};
// The longest wait that a busy provider's "Retry-After" gets.
inline constexpr double longestBusyWait = 30;

// The answer for one part of a longer request. Each of up to three attempts runs with RequestTry (n of 3) bound;
// a transient failure waits transientRetryDelays on `clock` before the next, a busy provider what its Retry-After
// says (up to longestBusyWait), told to ProviderWait. An empty answer is asked once more (a blank text gives the
// empty text without asking); a cut-off answer is halved with the chunker and each half asked at depth + 1, down to
// depth 3. Throws what `ask` throws, "err.emptyAnswer" and cutOffError().
std::string wholeAnswer(const std::string& text, int depth, const PartAsker& ask, std::stop_token stop = {},
                        Clock& clock = Clock::real());

}  // namespace tolvex
