/*
 * Turns blocks, handed to add() in document order, into numbered paragraphs and chapters. Note ids
 * wait in two queues: footnotes are flushed when the next chapter opens or the book ends, endnotes
 * only at the end. book() moves the lists out, so it is the last call on a collector.
 */
#include "Books/Formats/DOCXCollector.hpp"

#include "Books/BookText.hpp"
#include "Books/Formats/PlainTextBook.hpp"
#include "Text/CaseMapping.hpp"
#include "Text/Graphemes.hpp"
#include "Text/Trim.hpp"

namespace tolvex::BookParsers {

namespace {

constexpr std::size_t longestChapterTitle = 100;
constexpr std::int64_t docxFrontMatterScan = 25;
// Outline levels 0 to 8 are the nine heading levels; 9 is body text.
constexpr int lowestHeadingLevel = 8;

bool isHeadingStyleName(const std::string& style) {
    return style.find("heading") != std::string::npos || style == "title" || style == "subtitle";
}

}  // namespace

// The styles are held by reference and must outlive the collector; the notes are its own.
DOCXCollector::DOCXCollector(const DOCXStyles& styles, DOCXNotes footnotes, DOCXNotes endnotes)
    : styles_(styles), footnotes_(std::move(footnotes)), endnotes_(std::move(endnotes)) {}

bool DOCXCollector::isHeading(const DOCXParserDelegate::Block& block, const std::string& style,
                              const std::string& text) const {
    // The paragraph's own level wins even when it is 9: then neither the style's level nor its
    // name is consulted, though a chapter word can still make the text a heading.
    const std::optional<int> level = block.outlineLevel ? block.outlineLevel : styles_.outlineLevel(block.style);
    const bool styled =
        level ? *level >= 0 && *level <= lowestHeadingLevel
              : isHeadingStyleName(style) || isHeadingStyleName(text::lowercased(styles_.name(block.style)));
    return styled || BookText::looksLikeHeading(text);
}

void DOCXCollector::add(const DOCXParserDelegate::Block& block) {
    std::string text = text::trimmed(block.text);
    const std::string style = text::lowercased(block.style);
    const bool contents = style.starts_with("toc") || text::lowercased(styles_.name(block.style)).starts_with("toc");
    const bool heading = !text.empty() && !contents && isHeading(block, style, text);
    if (heading && text::graphemeCount(text) <= longestChapterTitle) {
        // The old chapter's footnotes go in before the new one is pushed, because addParagraph
        // files text under the last chapter. With 10 paragraphs so far and 2 notes due, the new
        // chapter starts at paragraph 12.
        placeFootnotes();
        chapters_.push_back({std::ssize(chapters_), text, std::ssize(paragraphs_), false});
    }
    // Queued after the chapter opens, so a heading's own notes land in the chapter it starts. The
    // prefix keeps footnote 2 and endnote 2 apart, and a repeated reference adds nothing.
    for (const DOCXParserDelegate::NoteReference& reference : block.references)
        if (referred_.insert((reference.endnote ? "e" : "f") + reference.id).second)
            (reference.endnote ? endnotesDue_ : footnotesDue_).push_back(reference.id);
    if (!text.empty() && !contents) addParagraph(std::move(text), heading);
}

void DOCXCollector::addParagraph(std::string text, bool heading) {
    // Text before the first heading gets index 0, the same as the first chapter to open.
    const std::int64_t chapter = chapters_.empty() ? 0 : std::ssize(chapters_) - 1;
    paragraphs_.push_back({std::ssize(paragraphs_), chapter, std::move(text), heading, false});
}

void DOCXCollector::placeFootnotes() {
    for (const std::string& id : footnotesDue_)
        if (const auto note = footnotes_.find(id); note != footnotes_.end())
            for (const std::string& text : note->second) addParagraph(text, false);
    footnotesDue_.clear();
}

ParsedBook DOCXCollector::book(std::string title, std::optional<std::string> author) && {
    placeFootnotes();
    for (const std::string& id : endnotesDue_)
        if (const auto note = endnotes_.find(id); note != endnotes_.end())
            for (const std::string& text : note->second) addParagraph(text, false);
    // The title is copied here, since it is moved into the book below; the paragraphs already
    // carry index 0.
    if (chapters_.empty() && !paragraphs_.empty()) chapters_.push_back({0, title, 0, false});
    const std::int64_t bodyStart = frontMatterEnd(paragraphs_, docxFrontMatterScan);
    return {std::move(title), std::move(author), "", std::move(chapters_), std::move(paragraphs_), bodyStart};
}

}  // namespace tolvex::BookParsers
