#pragma once

#include <iterator>
#include <string>
#include <string_view>

#include "Books/BookParseError.hpp"
#include "Books/Formats/BookParsers.hpp"
#include "support/BookInvariants.hpp"
#include "support/BookPlainInput.hpp"
#include "support/ZipWriter.hpp"

namespace tolvex::test {

// The archive one input of the DOCX fuzz target stands for: with an even first byte the rest is the archive;
// with an odd one the rest, cut at its NULs, is the main document, the core properties, the styles, the footnotes
// and the endnotes, stored (the last piece takes any further NULs).
inline std::string docxInputArchive(std::string_view input) {
    std::string_view rest = input.substr(1);
    if (static_cast<unsigned char>(input[0]) % 2 == 0) return std::string(rest);
    ZipArchive archive;
    const char* const parts[] = {"word/document.xml", "docProps/core.xml", "word/styles.xml", "word/footnotes.xml",
                                 "word/endnotes.xml"};
    for (std::size_t part = 0; part < std::size(parts); ++part) {
        const bool last = part + 1 == std::size(parts);
        const std::size_t cut = last ? std::string_view::npos : rest.find('\0');
        archive.members.push_back(storedMember(parts[part], std::string(rest.substr(0, cut))));
        if (cut == std::string_view::npos) break;
        rest.remove_prefix(cut + 1);
    }
    return archive.bytes();
}

// What is wrong with how the parse entry took one input of the DOCX fuzz target, or empty when nothing is: it
// must give a book of the finished shape, or refuse the archive as corrupted, empty or too large.
inline std::string bookDOCXInputProblem(std::string_view input) {
    if (input.empty()) return {};
    const SilentLanguageRecognizer recognizer;
    try {
        return brokenBookInvariant(
            BookParsers::parse(docxInputArchive(input), BookFormat::docx, "input.docx", recognizer));
    } catch (const BookParseError& error) {
        const auto kind = error.kind();
        const bool expected = kind == BookParseError::Kind::corrupted || kind == BookParseError::Kind::emptyText ||
                              kind == BookParseError::Kind::tooLarge;
        return expected ? std::string() : "unexpected error: " + error.errorDescription();
    }
}

}  // namespace tolvex::test
