#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvex {

// One language-model answer of an interpreter turn, after parsing.
struct InterpreterReply {
    struct Sentence {
        std::string source;       // the part of the heard speech it covers
        std::string translation;  // never empty after parsing
        bool done = true;         // finished; only the last sentence of a parsed reply may be unfinished
        bool continues = false;   // carries on the last final sentence; only ever set on the first sentence

        friend bool operator==(const Sentence&, const Sentence&) = default;
    };

    std::vector<Sentence> sentences;

    friend bool operator==(const InterpreterReply&, const InterpreterReply&) = default;
};

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, const InterpreterReply& interpreterReply);
std::ostream& operator<<(std::ostream& out, const InterpreterReply::Sentence& sentence);

namespace Interpreter {

// The reply in a model's answer: the outermost braces after the reasoning before it (withoutReasoning, with the
// `sent` request) are read as a JSON object that holds a "sentences" array. Prose and code fences around the object
// are ignored. Nothing when the answer is empty, holds no such object or nests deeper than the settings reader allows
// (the answer is outside input).
std::optional<InterpreterReply> parseInterpreterReply(std::string_view answer, std::string_view sent = {});

}  // namespace Interpreter

}  // namespace tolvex
