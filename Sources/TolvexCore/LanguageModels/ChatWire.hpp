#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "LanguageModels/ModelClient.hpp"
#include "Net/ByteLines.hpp"

// The chat-completions wire format that both model clients speak: the request body and the two answer readers.
// The readers are called only after the status was found to be 2xx; a failure of the connection while reading
// (TransferFailure, LineTooLong, CancellationError) comes out of them unchanged.
namespace tolvex {

// {"model", "stream", "messages": [system, user], "temperature", "max_tokens"}.
nlohmann::json chatRequestBody(const std::string& model, bool stream, const std::string& system,
                               const std::string& user, double temperature, int maxTokens);

// The text that a request body asks the model about: the contents of its user messages, one after another on their
// own lines. The answer readers keep the tags it holds (see withoutReasoning).
std::string sentText(const nlohmann::json& body);

// What one "data:" line of a chat-completions event stream carries.
struct StreamEvent {
    bool done = false;                        // the payload "[DONE]"
    nlohmann::json chunk;                     // the payload when it is a JSON object, else null
    std::optional<std::string> finishReason;  // the first choice's "finish_reason", when it is a text
    std::string content;                      // the first choice's "delta"."content", when it is a text
};

// The event of one stream line (spaces and tabs around the line and its payload do not count); none for a line
// that is not a "data:" line.
std::optional<StreamEvent> streamEvent(std::string_view line);

// The string under `key` of a JSON object; none when it is missing or not a string.
std::optional<std::string> stringAt(const nlohmann::json& object, std::string_view key);

// The first choice of a chunk or answer, when "choices" is a non-empty array of objects; else null.
const nlohmann::json* firstChoice(const nlohmann::json& object);

// Reads a server-sent-event stream of chunks to its end. Each "data:" line carries a chunk or "[DONE]"; other
// lines and payloads that are not JSON objects are skipped. Content pieces go to `onDelta` raw, as they arrive.
// The answer is cleaned of the reasoning before it (keeping tags of `sent`) and truncated when the last finish reason
// was "length". Throws a ModelError with the server's text for an error chunk, and "err.failedMidAnswer" for an error
// chunk without a text, a finish reason "error", or a stream that ends with neither "[DONE]" nor a finish reason.
ModelAnswer readSSEAnswer(ByteLines& lines, const DeltaHandler& onDelta, std::string_view sent);

// Reads a whole (non-streamed) answer, cleaned as readSSEAnswer cleans it. A body that is not a JSON object, or has no
// usable choice, is an empty answer. Throws a ModelError with the server's text for an error object,
// "err.failedToAnswer" when it has none.
ModelAnswer readWholeAnswer(ByteLines& lines, std::string_view sent);

}  // namespace tolvex
