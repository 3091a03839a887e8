/*
 * Builds the JSON body of a chat request and turns the reply lines back into a ModelAnswer, either
 * event by event or as one document. Both readers look fields up through stringAt and firstChoice,
 * which treat a missing or wrongly typed value as absent, so an odd reply becomes an empty value
 * and not a JSON exception. A reported error is thrown before the choices of that reply are used.
 * The reasoning filter needs the complete text, so it runs once at the end, while streamed pieces
 * go out unfiltered.
 */
#include "LanguageModels/ChatWire.hpp"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "Localization/ModelError.hpp"
#include "Net/AuthHeaders.hpp"
#include "Text/Trim.hpp"

namespace tolvex {

namespace {

using json = nlohmann::json;

constexpr std::string_view dataPrefix = "data:";
constexpr std::string_view endMarker = "[DONE]";

// Throws the error that an "error" object of the answer reports; other kinds of "error" are no error.
void throwReportedError(const json& object, std::string_view keyWithoutText) {
    const auto error = object.find("error");
    if (error == object.end() || !error->is_object()) return;
    // An error object without a string message falls through to the caller's key, so the user
    // still reads a text that fits the moment of the failure.
    if (auto message = stringAt(*error, "message")) throw ModelError(std::move(*message));
    throw ModelError::keyed(std::string(keyWithoutText));
}

}  // namespace

std::optional<std::string> stringAt(const json& object, std::string_view key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

const json* firstChoice(const json& object) {
    const auto choices = object.find("choices");
    if (choices == object.end() || !choices->is_array() || choices->empty()) return nullptr;
    // One entry that is not an object rejects the whole array, so [{...}, 3] gives null. The
    // returned pointer points into the given JSON, which must outlive it and stay unmoved.
    if (!std::ranges::all_of(*choices, [](const json& choice) { return choice.is_object(); })) return nullptr;
    return &choices->front();
}

std::string sentText(const json& body) {
    std::string sent;
    const auto messages = body.find("messages");
    if (messages == body.end() || !messages->is_array()) return sent;
    for (const json& message : *messages) {
        // A missing role compares unequal to "user", so such a message is skipped like a system
        // message.
        if (!message.is_object() || stringAt(message, "role") != "user") continue;
        if (!sent.empty()) sent += '\n';
        sent += stringAt(message, "content").value_or("");
    }
    return sent;
}

std::optional<StreamEvent> streamEvent(std::string_view line) {
    const auto trimmed = text::trimmedSpacesAndTabs(line);
    if (!trimmed.starts_with(dataPrefix)) return std::nullopt;  // event names, ids, comments
    const auto payload = text::trimmedSpacesAndTabs(trimmed.substr(dataPrefix.size()));
    StreamEvent event;
    if (payload == endMarker) {
        event.done = true;
        return event;
    }
    // With exceptions off, broken JSON gives a discarded value, which is no object: the event then
    // has a null chunk and readSSEAnswer passes over it.
    auto chunk = json::parse(payload, nullptr, false);
    if (!chunk.is_object()) return event;
    // The move has to come before firstChoice, whose pointer refers into event.chunk.
    event.chunk = std::move(chunk);
    const json* choice = firstChoice(event.chunk);
    if (!choice) return event;
    event.finishReason = stringAt(*choice, "finish_reason");
    const auto delta = choice->find("delta");
    if (delta != choice->end() && delta->is_object()) event.content = stringAt(*delta, "content").value_or("");
    return event;
}

json chatRequestBody(const std::string& model, bool stream, const std::string& system, const std::string& user,
                     double temperature, int maxTokens) {
    return {
        {"model", model},
        {"stream", stream},
        {"messages", json::array({{{"role", "system"}, {"content", system}}, {{"role", "user"}, {"content", user}}})},
        {"temperature", temperature},
        {"max_tokens", maxTokens}};
}

ModelAnswer readSSEAnswer(ByteLines& lines, const DeltaHandler& onDelta, std::string_view sent) {
    std::string answer;
    std::optional<std::string> finishReason;
    bool ended = false;
    while (const auto line = lines.next()) {
        auto event = streamEvent(*line);
        if (!event) continue;
        if (event->done) {
            ended = true;  // a finish chunk may still follow
            continue;
        }
        if (!event->chunk.is_object()) continue;
        // The check comes before the content, so an error ends the answer even after pieces have
        // already gone to onDelta.
        throwReportedError(event->chunk, "err.failedMidAnswer");
        if (event->finishReason) {
            if (*event->finishReason == "error") throw ModelError::keyed("err.failedMidAnswer");
            finishReason = std::move(event->finishReason);
        }
        if (event->content.empty()) continue;
        answer += event->content;
        if (onDelta) onDelta(event->content);
    }
    // One sign of completion is enough. After "[DONE]" without a finish reason the answer counts
    // as whole, because an absent reason is not equal to "length".
    if (!ended && !finishReason) throw ModelError::keyed("err.failedMidAnswer");
    return {withoutReasoning(answer, sent), finishReason == "length"};
}

ModelAnswer readWholeAnswer(ByteLines& lines, std::string_view sent) {
    std::string body;
    while (const auto line = lines.next()) body += *line + "\n";
    const auto answer = json::parse(body, nullptr, false);
    if (!answer.is_object()) return {};
    throwReportedError(answer, "err.failedToAnswer");
    const json* choice = firstChoice(answer);
    if (!choice) return {};
    std::optional<std::string> content;
    const auto message = choice->find("message");
    if (message != choice->end() && message->is_object()) content = stringAt(*message, "content");
    // The choice's own "text" is a fallback for a missing content; a content that is present but
    // empty stays empty.
    if (!content) content = stringAt(*choice, "text");
    return {withoutReasoning(content.value_or(""), sent), stringAt(*choice, "finish_reason") == "length"};
}

}  // namespace tolvex
