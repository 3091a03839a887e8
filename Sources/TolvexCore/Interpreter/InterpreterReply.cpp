/*
 * Parses a model's answer in stages, each of which can end with nothing: the reasoning is removed,
 * the brace span is cut out, its depth is checked, and only then is it read as JSON. Damage inside
 * a single sentence is tolerated, since missing or mistyped fields fall back to defaults. The
 * flags that depend on a sentence's position are settled last, over the sentences that were kept.
 */
#include "Interpreter/InterpreterReply.hpp"

#include <nlohmann/json.hpp>
#include <ostream>

#include "LanguageModels/ModelClient.hpp"
#include "Settings/SettingsFile.hpp"
#include "Text/FieldPrinter.hpp"
#include "Text/JSCompat.hpp"
#include "Text/JSONNesting.hpp"

namespace tolvex::Interpreter {

namespace {

using nlohmann::json;

// The text from the first "{" to the last "}"; nothing when there is no such span.
std::optional<std::string_view> objectSpan(std::string_view text) {
    const std::size_t open = text.find('{');
    const std::size_t close = text.rfind('}');
    // Braces in the wrong order are no span: "} text {" has open 7 and close 0.
    if (open == std::string_view::npos || close == std::string_view::npos || open >= close) return std::nullopt;
    return text.substr(open, close - open + 1);
}

// The pointer refers into `element` and is valid only while that lives; a member holding JSON null
// is still found.
const json* memberOf(const json& element, const char* key) {
    if (!element.is_object()) return nullptr;
    const auto found = element.find(key);
    return found == element.end() ? nullptr : &*found;
}

std::string trimmedText(const json& element, const char* key) {
    const json* value = memberOf(element, key);
    return value && value->is_string() ? JSCompat::trim(value->get_ref<const std::string&>()) : std::string();
}

InterpreterReply::Sentence sentenceOf(const json& element) {
    const json* continues = memberOf(element, "continues");
    // The type check comes first because converting a non-boolean JSON value to bool throws; the
    // text "true" therefore counts as false.
    return {trimmedText(element, "source"), trimmedText(element, "translation"),
            !JSCompat::isJSONFalse(memberOf(element, "done")), continues && continues->is_boolean() && *continues};
}

}  // namespace

std::optional<InterpreterReply> parseInterpreterReply(std::string_view answer, std::string_view sent) {
    if (answer.empty()) return std::nullopt;
    // `span` is a view into this string, so it must stay alive until the parse.
    const std::string text = withoutReasoning(answer, sent);
    const auto span = objectSpan(text);
    if (!span || text::nestingOf(*span) > SettingsFile::maxNesting) return std::nullopt;
    // With exceptions off, malformed JSON gives a discarded value, which the object check rejects.
    const json object = json::parse(*span, nullptr, false);
    if (!object.is_object()) return std::nullopt;
    const json* elements = memberOf(object, "sentences");
    if (!elements || !elements->is_array()) return std::nullopt;

    InterpreterReply reply;
    for (const json& element : *elements) {
        InterpreterReply::Sentence sentence = sentenceOf(element);
        // Dropping happens before the flags are settled, so if the last of three has a blank
        // translation, the second counts as last and keeps its own `done`.
        if (!sentence.translation.empty()) reply.sentences.push_back(std::move(sentence));
    }
    // Only the last sentence can be unfinished, and only the first can carry on the final part.
    for (std::size_t index = 0; index < reply.sentences.size(); ++index) {
        if (index + 1 < reply.sentences.size()) reply.sentences[index].done = true;
        if (index > 0) reply.sentences[index].continues = false;
    }
    // May hold no sentences, which differs from nothing: the answer was well formed.
    return reply;
}

}  // namespace tolvex::Interpreter

namespace tolvex {

std::ostream& operator<<(std::ostream& out, const InterpreterReply& interpreterReply) {
    return FieldPrinter(out)("sentences", interpreterReply.sentences).done();
}

std::ostream& operator<<(std::ostream& out, const InterpreterReply::Sentence& sentence) {
    return FieldPrinter(out)("source", sentence.source)("translation", sentence.translation)("done", sentence.done)(
               "continues", sentence.continues)
        .done();
}

}  // namespace tolvex
