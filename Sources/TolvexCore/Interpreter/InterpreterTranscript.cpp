#include "Interpreter/InterpreterTranscript.hpp"

#include <limits>
#include <nlohmann/json.hpp>
#include <ostream>

#include "Text/FieldPrinter.hpp"

namespace tolvex {

namespace {

using nlohmann::json;

// The member `key`, which must be there and of the JSON kind that `is` tells: get<>() alone would read a flag as a
// number and a fraction as an integer.
const json& member(const json& object, const char* key, bool (json::*is)() const noexcept) {
    const auto& value = object.at(key);
    if (!(value.*is)()) throw json::type_error::create(302, std::string("wrong type of ") + key, &object);
    return value;
}

std::int64_t integer(const json& object, const char* key) {
    const json& value = member(object, key, &json::is_number_integer);
    if (value.is_number_unsigned() && value.get<std::uint64_t>() > std::numeric_limits<std::int64_t>::max()) {
        throw json::out_of_range::create(406, std::string(key) + " is beyond 64 bits", &object);
    }
    return value.get<std::int64_t>();
}

std::vector<InterpretedSentence> sentences(const json& object, const char* key) {
    return member(object, key, &json::is_array).get<std::vector<InterpretedSentence>>();
}

}  // namespace

std::vector<InterpretedSentence> InterpreterTranscript::all() const {
    std::vector<InterpretedSentence> sentences = final;
    sentences.insert(sentences.end(), open.begin(), open.end());
    return sentences;
}

void to_json(json& out, const InterpretedSentence& sentence) {
    out = {{"id", sentence.id},
           {"source", sentence.source},
           {"translation", sentence.translation},
           {"rev", sentence.rev},
           {"done", sentence.done}};
    if (sentence.joins) out["joins"] = *sentence.joins;
    if (sentence.lost) out["lost"] = std::string(phraseLossName(*sentence.lost));
}

void from_json(const json& in, InterpretedSentence& sentence) {
    InterpretedSentence decoded;
    decoded.id = integer(in, "id");
    decoded.source = member(in, "source", &json::is_string).get<std::string>();
    decoded.translation = member(in, "translation", &json::is_string).get<std::string>();
    decoded.rev = integer(in, "rev");
    decoded.done = member(in, "done", &json::is_boolean).get<bool>();
    if (const auto joins = in.find("joins"); joins != in.end() && !joins->is_null()) {
        decoded.joins = member(in, "joins", &json::is_boolean).get<bool>();
    }
    if (const auto lost = in.find("lost"); lost != in.end() && !lost->is_null()) {
        decoded.lost = phraseLossNamed(member(in, "lost", &json::is_string).get<std::string>());
    }
    sentence = std::move(decoded);
}

void to_json(json& out, const InterpreterTranscript& transcript) {
    out = {{"final", transcript.final}, {"open", transcript.open}, {"nextId", transcript.nextId}};
}

void from_json(const json& in, InterpreterTranscript& transcript) {
    transcript = {sentences(in, "final"), sentences(in, "open"), integer(in, "nextId")};
}

std::ostream& operator<<(std::ostream& out, const InterpretedSentence& interpretedSentence) {
    return FieldPrinter(out)("id", interpretedSentence.id)("source", interpretedSentence.source)(
               "translation", interpretedSentence.translation)("rev", interpretedSentence.rev)(
               "done", interpretedSentence.done)("joins", interpretedSentence.joins)("lost", interpretedSentence.lost)
        .done();
}

std::ostream& operator<<(std::ostream& out, const InterpreterTranscript& interpreterTranscript) {
    return FieldPrinter(out)("final", interpreterTranscript.final)("open", interpreterTranscript.open)(
               "nextId", interpreterTranscript.nextId)
        .done();
}

}  // namespace tolvex
