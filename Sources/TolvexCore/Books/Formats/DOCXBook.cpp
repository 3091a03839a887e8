#include "Books/Formats/DOCXBook.hpp"

#include <optional>
#include <vector>

#include "Books/BookParseError.hpp"
#include "Books/Formats/BookZip.hpp"
#include "Books/Formats/CorePropsXMLDelegate.hpp"
#include "Books/Formats/DOCXCollector.hpp"
#include "Books/Formats/DOCXParserDelegate.hpp"
#include "Books/Formats/DOCXStyles.hpp"

namespace tolvex::BookParsers {

namespace {

constexpr std::int64_t docxMemberBytes = 64LL * 1024 * 1024;
constexpr std::int64_t docxTotalBytes = 512LL * 1024 * 1024;

struct CoreProperties {
    std::string title;
    std::optional<std::string> author;
};

// Missing, declaring entities or malformed properties cost nothing but the title and the author.
CoreProperties coreProperties(const std::optional<std::string>& part) {
    if (!part) return {};
    CorePropsXMLDelegate receiver;
    if (readXML(*part, receiver) == XMLReadEnd::declaresEntities) return {};
    CoreProperties properties{receiver.title(), std::nullopt};
    if (!receiver.creator().empty()) properties.author = receiver.creator();
    return properties;
}

DOCXStyles stylesOf(const std::optional<std::string>& part) {
    DOCXStyles styles;
    // A styles part that declares entities is not read: headings then come from the style names.
    if (part && readXML(*part, styles) == XMLReadEnd::declaresEntities) return {};
    return styles;
}

// Reads one part of the text into `receiver`; whether the part was cut: malformed before its root element ended,
// so what it held past that point is lost.
bool readTextPart(const std::string& part, DOCXParserDelegate& receiver) {
    const XMLReadEnd end = readXML(part, receiver);
    if (end == XMLReadEnd::declaresEntities) throw BookParseError::corrupted(std::string(DOCXMessages::entities));
    if (receiver.overBudget()) throw BookParseError::tooLarge(std::string(BookMessages::tooLarge));
    return end == XMLReadEnd::malformed && !receiver.rootEnded();
}

// The normal notes of a notes part, read on from the text kept so far; `used` becomes what is kept after them, and
// `cut` is set when the part was cut.
DOCXNotes notesOf(const std::optional<std::string>& part, std::int64_t& used, bool& cut) {
    if (!part) return {};
    DOCXParserDelegate receiver(used);
    cut = readTextPart(*part, receiver) || cut;
    used = receiver.usedUnits();
    DOCXNotes notes;
    for (const DOCXParserDelegate::Block& block : receiver.blocks())
        if (!block.note.empty() && !block.text.empty()) notes[block.note].push_back(block.text);
    return notes;
}

}  // namespace

ParsedBook docx(std::string_view data, const std::string& fallbackTitle) {
    BookZip zip(data, docxMemberBytes, docxTotalBytes);
    const std::optional<std::string> document = zip.data("word/document.xml");
    if (!document) throw BookParseError::corrupted(std::string(DOCXMessages::noDocument));
    CoreProperties properties = coreProperties(zip.data("docProps/core.xml"));
    DOCXParserDelegate receiver;
    bool cut = readTextPart(*document, receiver);
    std::int64_t used = receiver.usedUnits();
    DOCXNotes footnotes = notesOf(zip.data("word/footnotes.xml"), used, cut);
    DOCXNotes endnotes = notesOf(zip.data("word/endnotes.xml"), used, cut);
    const DOCXStyles styles = stylesOf(zip.data("word/styles.xml"));
    DOCXCollector collector(styles, std::move(footnotes), std::move(endnotes));
    for (const DOCXParserDelegate::Block& block : receiver.blocks()) collector.add(block);
    std::string title = properties.title.empty() ? fallbackTitle : std::move(properties.title);
    ParsedBook book = std::move(collector).book(std::move(title), std::move(properties.author));
    book.isTruncated = cut;
    return book;
}

}  // namespace tolvex::BookParsers
