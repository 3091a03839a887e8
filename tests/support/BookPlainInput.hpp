#pragma once

#include <string>
#include <string_view>

#include "Books/BookParseError.hpp"
#include "Books/Formats/BookParsers.hpp"
#include "support/BookInvariants.hpp"

namespace tolvex::test {

// A language recogniser that reads no language: the inputs' books are judged by their shape, not their language.
class SilentLanguageRecognizer final : public LanguageRecognizer {
public:
    std::optional<LanguageHypothesis> bestHypothesis(std::string_view, const std::vector<std::string>&) const override {
        return std::nullopt;
    }
    std::vector<LanguageHypothesis> hypotheses(std::string_view) const override { return {}; }
};

// What is wrong with how the parse entry took one input of the plain-text fuzz target, or empty when nothing is:
// its first byte chooses Markdown (odd) or plain text (even), the rest is the file. The entry must give a book of
// the finished shape, or refuse the file as empty or too large.
inline std::string bookPlainInputProblem(std::string_view input) {
    if (input.empty()) return {};
    const bool markdown = static_cast<unsigned char>(input[0]) % 2 == 1;
    const SilentLanguageRecognizer recognizer;
    try {
        const ParsedBook book = BookParsers::parse(input.substr(1), markdown ? BookFormat::md : BookFormat::txt,
                                                   markdown ? "input.md" : "input.txt", recognizer);
        return brokenBookInvariant(book);
    } catch (const BookParseError& error) {
        const bool expected =
            error.kind() == BookParseError::Kind::emptyText || error.kind() == BookParseError::Kind::tooLarge;
        return expected ? std::string() : "unexpected error: " + error.errorDescription();
    }
}

}  // namespace tolvex::test
