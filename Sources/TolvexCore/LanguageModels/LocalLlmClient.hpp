#pragma once

#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "LanguageModels/InterpreterTurn.hpp"
#include "LanguageModels/ModelClient.hpp"
#include "LanguageModels/ModelSettings.hpp"
#include "LanguageModels/Prompts.hpp"
#include "ModelFiles/LocalCapacity.hpp"
#include "Net/HTTP.hpp"
#include "Net/RequestLimiter.hpp"

namespace tolvex {

class LocalLlmModelManager;
class LocalLlmServer;

// The model client of the language model that runs on this machine in llama-server. Every request resolves the
// selected local model afresh from the settings, checks that its files are installed, waits for the client's one
// request slot, and brackets itself with the server's begin() and end() so that the idle stop never hits a running
// request. Small local models get their own prompts, and their answers are cleaned and checked strictly: streamed
// answers are given up when they start to loop, translations are asked again or split, interpretation drafts are
// edited. Keeps no state beyond its slot, so any thread may call; requests run one at a time.
class LocalLlmClient final : public ModelClient {
public:
    using SettingsProvider = std::function<ModelSettings()>;

    // One answer of the local model.
    struct Answer {
        std::string text;        // cleaned by LocalPrompts::clean
        bool truncated = false;  // the server stopped at the token limit
        bool looped = false;     // the stream was given up because its tail kept repeating itself

        friend bool operator==(const Answer&, const Answer&) = default;
    };

    // `settings` is called by every operation (only localLlmModel is read) and must be safe to call from any thread.
    // `models`, `server`, `http` and `capacity` (which gets the speed of every answer) must outlive the client.
    LocalLlmClient(SettingsProvider settings, Prompts prompts, const LocalLlmModelManager& models,
                   LocalLlmServer& server, HTTP& http = HTTP::shared(),
                   LocalCapacity& capacity = LocalCapacity::shared());

    const LocalLlmModelManager& modelManager() const { return models_; }
    LocalLlmServer& server() const { return server_; }

    // Whether the selected model is an instruction-tuned chat model (a retired model's file standing in for it
    // decides by its own flag); every request is built by it.
    bool isInstruct() const;
    // Whether the selected model's files are installed; says nothing about the server.
    bool isReady() const;

    // Loads the selected model into the server with a one-token request before real work arrives. Never throws:
    // a missing model sends nothing, and every failure is dropped.
    void warmUp(const std::string& target, std::stop_token stop = {});

    // The one road of every chat request: throws "err.localNotDownloaded" before queuing when the selected model is
    // not installed; then, in the client's slot at `priority`, starts or reuses the server and posts to
    // "/v1/chat/completions". With `watchLoops` the answer is streamed and given up as soon as its tail loops;
    // otherwise it is read whole (a body that cannot be read is an empty answer). `history` reaches instruct models
    // only; `temperature` applies to instruct models only (0.2 when none); `penalize` asks for the stronger
    // repetition penalty. Throws "err.localHttp" for a status outside 2xx, and what the server manager and the
    // transfer throw. Never retries.
    Answer completeChecked(const std::optional<std::string>& system, const std::string& user,
                           const std::vector<InterpreterTurn>& history, int maxTokens,
                           std::optional<double> temperature, RequestPriority priority, bool watchLoops, bool penalize,
                           std::stop_token stop = {});

    // The translation of one recognised phrase into `target`, with the last three `context` turns (oldest first)
    // as background. Instruct models continue their own earlier translation when the phrase goes on with the
    // previous sentence, else answer it in a chat turn, retried once when cut off, empty or echoing the context;
    // the draft then passes an edit that is kept only when takesEdit() accepts it. Failures of the continued turn
    // and of the edit are dropped; the others end the call. Never gives a cut-off translation: one cut off twice,
    // or cut off and then empty, throws "err.localCutOff". The empty text is a valid result.
    std::string interpretPhrase(const std::string& phrase, const std::string& target,
                                const std::vector<InterpreterTurn>& context, std::stop_token stop = {});

    // ModelClient. translate() cuts the text into parts of 1500 tokens and retries, splits or reminds per part;
    // chatCompletion() never calls `onDelta` (the whole text comes at the end); chatAnswer() streams under the loop
    // watch and counts a looped answer as truncated; testConnection() and models() only describe the selected model
    // and never send anything.
    std::string translate(const TranslationRequest& request, const ProgressHandler& onProgress,
                          const DeltaHandler& onDelta, std::stop_token stop) override;
    std::string chatCompletion(const std::string& system, const std::string& user, const DeltaHandler& onDelta,
                               std::optional<int> maxTokens, double temperature, RequestPriority priority,
                               std::stop_token stop) override;
    ModelAnswer chatAnswer(const std::string& system, const std::string& user, std::optional<int> maxTokens,
                           double temperature, RequestPriority priority, std::stop_token stop) override;
    ConnectionResult testConnection(const std::optional<std::string>& url, const std::optional<std::string>& apiKey,
                                    std::stop_token stop) override;
    ModelList models(const std::optional<std::string>& url, const std::optional<std::string>& apiKey,
                     std::stop_token stop) override;

    // The history chat messages: a "user" message with each turn's source, then an "assistant" message with its
    // translation, in order, empty texts kept.
    static nlohmann::json turns(const std::vector<InterpreterTurn>& history);
    // The most tokens a chat answer or translation part may ask for after its prompts (UTF-16 units of both
    // together, L): 8064 - L / 2, and never below 256.
    static int replyBudget(std::string_view system, std::string_view user);
    // The answer limit of an interpreted phrase: 0.8 tokens a character (2.5 when it holds a CJK character) plus
    // 128, at most 512.
    static int phraseLimit(std::string_view text);
    // Whether an edit replaces the draft: complete and not empty, of a length near the draft's, still a question
    // when the draft was one, and in the target language.
    static bool takesEdit(const Answer& edit, std::string_view draft, std::string_view target);

private:
    std::string selectedId() const;
    // What a request does with the server: given the selected model's id and the port of the server running it.
    using Exchange = std::function<Answer(const std::string& id, int port)>;
    // The road of every request: throws "err.localNotDownloaded" before queuing when the selected model is not
    // installed; otherwise runs `exchange` in the client's slot at `priority`, inside the server's in-flight bracket.
    Answer onServer(RequestPriority priority, const Exchange& exchange, std::stop_token stop);
    Answer readStream(const HttpRequest& request, std::string_view sent, std::stop_token stop);
    Answer readWhole(const HttpRequest& request, std::string_view sent, std::stop_token stop);
    HttpRequest post(int port, std::string_view path, const nlohmann::json& body,
                     std::chrono::duration<double> timeout) const;

    std::string translatePart(const std::string& text, const TranslationRequest& request, int depth,
                              std::stop_token stop);
    Answer askPart(const std::string& text, const TranslationRequest& request, int limit, double temperature,
                   bool penalize, bool remind, std::stop_token stop);
    std::string splitPart(const std::string& text, const TranslationRequest& request, int depth, std::stop_token stop);

    std::optional<std::string> continuedDraft(const std::string& phrase, const std::string& system,
                                              const std::vector<InterpreterTurn>& kept, std::stop_token stop);
    Answer continueTurn(const std::string& system, const std::vector<InterpreterTurn>& history, const std::string& user,
                        const std::string& written, int maxTokens, std::stop_token stop);
    std::string chatTurn(const std::string& phrase, const std::string& target, const std::string& system,
                         const std::vector<InterpreterTurn>& kept, std::stop_token stop);
    std::string plainTurn(const std::string& phrase, const std::string& target,
                          const std::vector<InterpreterTurn>& kept, std::stop_token stop);
    std::string edited(const std::string& phrase, const std::string& draft, const std::string& target,
                       std::stop_token stop);

    const SettingsProvider settings_;
    const Prompts prompts_;
    const LocalLlmModelManager& models_;
    LocalLlmServer& server_;
    HTTP& http_;
    LocalCapacity& capacity_;
    RequestLimiter requests_{1};
};

}  // namespace tolvex
