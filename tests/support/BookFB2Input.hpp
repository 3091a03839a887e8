#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Books/BookParseError.hpp"
#include "Books/Formats/BookParsers.hpp"
#include "Books/Formats/FB2Book.hpp"
#include "Books/Formats/FB2CoverDelegate.hpp"
#include "support/BookInvariants.hpp"
#include "support/BookPlainInput.hpp"
#include "support/ZipWriter.hpp"

namespace tolvex::test {

// What is wrong with how the FB2 reader took one input of its fuzz target, or empty when nothing is: an odd first
// byte stores the rest as the one member of an archive (so mutations reach the XML of a zipped book), an even one
// gives the rest as the file. The parse entry must give a book of the finished shape or one of the reader's errors,
// and the cover, when there is one, is no longer than a capped binary decodes to.
inline std::string bookFB2InputProblem(std::string_view input) {
    if (input.empty()) return {};
    const bool zipped = static_cast<unsigned char>(input[0]) % 2 == 1;
    const std::string file =
        zipped ? ZipArchive{.members = {storedMember("book.fb2", std::string(input.substr(1)))}}.bytes()
               : std::string(input.substr(1));
    const std::optional<std::string> cover = BookParsers::fb2CoverImage(file);
    if (cover && cover->size() > BookParsers::FB2CoverDelegate::maxBinaryBytes / 4 * 3)
        return "a cover longer than its capped text";
    const SilentLanguageRecognizer recognizer;
    try {
        return brokenBookInvariant(BookParsers::parse(file, BookFormat::fb2, "input.fb2", recognizer));
    } catch (const BookParseError& error) {
        const bool expected = error.kind() == BookParseError::Kind::emptyText ||
                              error.kind() == BookParseError::Kind::tooLarge ||
                              error.kind() == BookParseError::Kind::corrupted;
        return expected ? std::string() : "unexpected error: " + error.errorDescription();
    }
}

}  // namespace tolvex::test
