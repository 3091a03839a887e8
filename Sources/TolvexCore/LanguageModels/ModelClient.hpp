#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <iosfwd>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "LanguageModels/Prompts.hpp"
#include "LanguageModels/SmartChunker.hpp"
#include "Localization/ModelError.hpp"
#include "Net/RequestLimiter.hpp"

namespace tolvex {

// An answer of a language model.
struct ModelAnswer {
    std::string text;
    bool truncated = false;  // the model stopped at its length limit

    friend bool operator==(const ModelAnswer&, const ModelAnswer&) = default;
};

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, const ModelAnswer& modelAnswer);

struct ConnectionResult {
    bool success = false;
    std::optional<std::string> error;  // a ready text for the user; none on success

    friend bool operator==(const ConnectionResult&, const ConnectionResult&) = default;
};

std::ostream& operator<<(std::ostream& out, const ConnectionResult& connectionResult);

struct ModelInfo {
    std::string name;
    std::string model;                 // the identifier to put in requests
    std::optional<std::int64_t> size;  // bytes

    friend bool operator==(const ModelInfo&, const ModelInfo&) = default;
};

std::ostream& operator<<(std::ostream& out, const ModelInfo& modelInfo);

// The models of an endpoint, or why they could not be listed.
using ModelList = std::variant<std::vector<ModelInfo>, ModelError>;

// Callbacks of a running request; an empty function is no callback. They may be called from any thread.
using ProgressHandler = std::function<void(const ChunkProgress&)>;
using DeltaHandler = std::function<void(const std::string&)>;

// Every language-model request of the system goes through this interface. All operations block; `stop` cancels
// them (CancellationError), and several may run at once.
class ModelClient {
public:
    virtual ~ModelClient() = default;

    // The complete translation of the request's text, cut into parts and joined by translateInChunks. `onDelta`
    // gets text pieces as they arrive, with the separator between two parts; the returned text is authoritative.
    virtual std::string translate(const TranslationRequest& request, const ProgressHandler& onProgress,
                                  const DeltaHandler& onDelta, std::stop_token stop) = 0;

    // The answer text without reasoning blocks. `onDelta` may get pieces for live display; no `maxTokens` means the
    // client's default budget; `priority` orders the request in the client's limiter.
    virtual std::string chatCompletion(const std::string& system, const std::string& user, const DeltaHandler& onDelta,
                                       std::optional<int> maxTokens, double temperature, RequestPriority priority,
                                       std::stop_token stop) = 0;

    // The answer and whether it is known to be cut off. By default chatCompletion without onDelta, never truncated.
    virtual ModelAnswer chatAnswer(const std::string& system, const std::string& user, std::optional<int> maxTokens,
                                   double temperature, RequestPriority priority, std::stop_token stop);

    // Try an address and key before they are saved; none means the configured ones. Failures come back in the
    // result; these never throw.
    virtual ConnectionResult testConnection(const std::optional<std::string>& url,
                                            const std::optional<std::string>& apiKey, std::stop_token stop) = 0;
    virtual ModelList models(const std::optional<std::string>& url, const std::optional<std::string>& apiKey,
                             std::stop_token stop) = 0;
};

// Whether a failed request is worth trying again: never after cancellation; yes when the error's text holds a
// retryable status in parentheses ("(503)"), for a lost connection, and for a ModelError marked transient.
bool isTransient(const std::exception& error);

// The answer budget in tokens for translating `text`: 0.8 per UTF-16 unit plus 256, at most 8192.
int translationAnswerTokens(std::string_view text);

// The error of an answer for `text` that the model cut off at its length limit: "err.cutOff", which asks for a
// shorter text, only when the text is too long for one answer (its answer budget reaches the most an answer may
// have); otherwise "err.answerCutOff", since a shorter text would not help.
ModelError cutOffError(std::string_view text);

// The answer without the reasoning the model put before it, trimmed: leading "<think>", "<thinking>", "<thought>"
// and "[THINK]" blocks, the analysis channel before "<|channel|>final<|message|>", and everything up to a closing tag
// whose opening the chat template sent; then a leading block of a tag of any other name ("<reasoning>…</reasoning>")
// that more text follows, and a leading "Thinking:" or "Reasoning:" paragraph up to an "Answer:" that opens a line.
// Reasoning of the first kinds that never closed leaves the empty text, never itself. `sent` is the text the model
// was asked about (the user's message): tags and labels that it holds may be the answer's own words and survive.
// Every client and the jobs over them clean answers here. Linear in the texts.
std::string withoutReasoning(std::string_view answer, std::string_view sent = {});

// The text of an answer the model finished. One cut off at its length limit throws ModelError "err.answerCutOff":
// taking it for the whole answer would lose the rest of the text it stands for. The short requests that read answers
// so give a cap that grows with their text, so a shorter text would not help.
std::string uncutText(const ModelAnswer& answer);

// The chunked translation shared by the clients: cuts `text` into parts of `maxTokens` tokens at 2.5 characters
// a token, translates them one after another with `chunk`, reports progress and the separators between parts,
// and joins the answers. An error of `chunk` ends the run.
std::string translateInChunks(std::string_view text, int maxTokens, const ProgressHandler& onProgress,
                              const DeltaHandler& onDelta, const std::function<std::string(const std::string&)>& chunk);

// The sub-parts of a part whose answer was cut off: about halves of it, as SmartChunker cuts them with a budget of
// h + 1 tokens at 2.5 characters a token, h being half the part's tokens rounded up (a part of 1000 UTF-16 units
// gives sub-parts of at most 502).
std::vector<SmartChunker::Part> halves(std::string_view text);

}  // namespace tolvex
