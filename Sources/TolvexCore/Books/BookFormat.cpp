/*
 * Keeps one set of facts per book format (stored text, label and size limit) and works out a
 * format from a file name. The public getters each pick one field from that set. Detection
 * lower-cases the name, settles the aliases itself and looks up other extensions among the stored
 * texts, so a format's stored text is also its recognised extension.
 */
#include "Books/BookFormat.hpp"

#include <string>

#include "Text/CaseMapping.hpp"
#include "Text/RawValue.hpp"

namespace tolvex {

namespace {

constexpr std::int64_t mebibytes = 1024 * 1024;

struct FormatFacts {
    std::string_view raw;
    std::string_view badge;
    std::int64_t maxFileBytes;
};

FormatFacts factsOf(BookFormat format) {
    // There is no default case: a value outside the enumerators ends in empty texts and a limit of
    // 0.
    switch (format) {
        case BookFormat::epub:
            return {"epub", "EPUB", 200 * mebibytes};
        case BookFormat::pdf:
            return {"pdf", "PDF", 400 * mebibytes};
        case BookFormat::fb2:
            return {"fb2", "FB2", 200 * mebibytes};
        case BookFormat::docx:
            return {"docx", "DOCX", 200 * mebibytes};
        case BookFormat::txt:
            return {"txt", "TXT", 64 * mebibytes};
        case BookFormat::md:
            return {"md", "MD", 64 * mebibytes};
        case BookFormat::rtf:
            return {"rtf", "RTF", 64 * mebibytes};
    }
    return {};
}

// The text after the last "." of the last path component; empty when it has none.
std::string_view pathExtension(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    // The folder part goes first, so a dot in it does not count: "my.books/readme" has no
    // extension.
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    // A name that ends in a dot gives an empty extension; a bare ".pdf" gives "pdf".
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

}  // namespace

std::string_view rawValue(BookFormat format) { return factsOf(format).raw; }

std::string_view badge(BookFormat format) { return factsOf(format).badge; }

std::int64_t maxFileBytes(BookFormat format) { return factsOf(format).maxFileBytes; }

namespace BookFormats {

std::optional<BookFormat> fromRawValue(std::string_view raw) { return caseWithRawValue(allBookFormats, raw); }

std::optional<BookFormat> detect(std::string_view fileName) {
    const std::string name = text::lowercased(fileName);
    // Tested before the extension, which would be "zip" here and match no format.
    if (name.ends_with(".fb2.zip")) return BookFormat::fb2;
    const std::string_view extension = pathExtension(name);
    if (extension == "text" || extension == "log") return BookFormat::txt;
    if (extension == "markdown") return BookFormat::md;
    return extension.empty() ? std::nullopt : fromRawValue(extension);
}

}  // namespace BookFormats

}  // namespace tolvex
