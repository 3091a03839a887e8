/*
 * Turns the XML events of one part into blocks. Starts and ends go to branches_ first, and what
 * lies in a skipped branch goes no further. An outermost paragraph opens with cleared state,
 * gathers text, style, level and references, and is charged to the budget and stored when it
 * closes. Passing the budget answers stop, so the caller has to ask overBudget() before using the
 * blocks.
 */
#include "Books/Formats/DOCXParserDelegate.hpp"

#include "Books/Formats/BookXMLInput.hpp"
#include "Books/Formats/DOCXStyles.hpp"
#include "Text/CodePoints.hpp"
#include "Text/Trim.hpp"
#include "Text/Utf16.hpp"

namespace tolvex::BookParsers {

XMLNext DOCXParserDelegate::elementStarted(std::string_view name, const XMLAttributes& attributes) {
    // Counted even in a skipped branch, as the ends are too, so that zero is reached at the root's
    // end and not earlier.
    ++openElements_;
    const std::string local = localName(name);
    if (!branches_.started(local)) startElement(local, attributes);
    return XMLNext::goOn;
}

void DOCXParserDelegate::startElement(const std::string& local, const XMLAttributes& attributes) {
    if (local == "p") {
        if (depth_ > 0) {
            append(" ");
        } else {
            clearParagraph();
        }
        ++depth_;
    } else if (local == "pstyle") {
        // The first style given wins, so a paragraph nested in a text box can't replace the outer
        // one's style.
        if (depth_ >= 1 && currentStyle_.empty())
            currentStyle_ = attributes.value("w:val").value_or(attributes.value("val").value_or(""));
    } else if (local == "t") {
        if (depth_ > 0) inTextRun_ = true;
    } else if (local == "tab" || local == "br" || local == "cr") {
        if (depth_ >= 1) append(" ");
    } else if (local == "outlinelvl") {
        if (depth_ >= 1 && !currentLevel_) currentLevel_ = DOCXStyles::levelOf(attributes);
    } else if (local == "footnotereference" || local == "endnotereference") {
        const std::optional<std::string_view> id = attributes.value("w:id");
        if (depth_ >= 1 && id) currentReferences_.push_back({local == "endnotereference", std::string(*id)});
    } else if (local == "footnote" || local == "endnote") {
        if (depth_ == 0) startNote(attributes);
    }
}

// Separator notes hold the rule drawn above the notes, not text of the book.
void DOCXParserDelegate::startNote(const XMLAttributes& attributes) {
    const std::string_view type = attributes.value("w:type").value_or("normal");
    // An empty id marks the blocks of a separator as belonging to no note, and the reader of the
    // notes parts drops such blocks.
    note_ = type == "normal" ? std::string(attributes.value("w:id").value_or("")) : std::string();
}

XMLNext DOCXParserDelegate::charactersFound(std::string_view text) {
    if (inTextRun_ && !branches_.passingOver()) append(text);
    return XMLNext::goOn;
}

XMLNext DOCXParserDelegate::elementEnded(std::string_view name) {
    if (openElements_ > 0 && --openElements_ == 0) rootEnded_ = true;
    const std::string local = localName(name);
    if (branches_.ended(local)) return XMLNext::goOn;
    if (local == "t") inTextRun_ = false;
    if ((local == "footnote" || local == "endnote") && depth_ == 0) note_.clear();
    if (local != "p" || depth_ < 1) return XMLNext::goOn;
    --depth_;
    return depth_ == 0 ? finishParagraph() : XMLNext::goOn;
}

// Adds text code point by code point without outgrowing the room left. With room for 5 units,
// "abcd" and one space fit and a second space is withheld; if the paragraph ends there it trims to
// 4 units and is kept, but a following "x" makes it pass the budget.
void DOCXParserDelegate::append(std::string_view text) {
    if (passesBudget_) return;
    const std::int64_t room = budget_.limit - budget_.used;
    for (std::size_t at = 0; at < text.size();) {
        const text::CodePoint point = text::codePointAt(text, at);
        at += point.length;
        const bool space = text::isWhitespace(point.value);
        if (space && currentText_.empty()) continue;
        // Code points above 0xFFFF take a surrogate pair in UTF-16.
        const std::int64_t units = point.value > 0xFFFF ? 2 : 1;
        if (currentUnits_ + units > room || (spaceWithheld_ && !space)) {
            if (!space) {
                passesBudget_ = true;
                return;
            }
            spaceWithheld_ = true;
            continue;
        }
        currentText_.append(text.substr(point.offset, point.length));
        currentUnits_ += units;
    }
}

XMLNext DOCXParserDelegate::finishParagraph() {
    // A paragraph that passed the budget was never kept whole: it holds at least one unit more than was left.
    if (passesBudget_) {
        // One unit over the limit is enough for overBudget() to hold, whatever the paragraph's
        // real length.
        budget_.used = budget_.limit + 1;
        return XMLNext::stop;
    }
    std::string trimmed = text::trimmed(currentText_);
    // The trimmed length is charged, so trailing spaces held while the paragraph was open cost
    // nothing.
    budget_.used += static_cast<std::int64_t>(text::utf16Length(trimmed));
    if (overBudget()) return XMLNext::stop;
    // A paragraph without text still counts when it refers to notes, or those notes would be
    // missing from the book.
    if (!trimmed.empty() || !currentReferences_.empty())
        blocks_.push_back(
            {std::move(trimmed), std::move(currentStyle_), currentLevel_, std::move(currentReferences_), note_});
    inTextRun_ = false;
    clearParagraph();
    return XMLNext::goOn;
}

void DOCXParserDelegate::clearParagraph() {
    currentText_.clear();
    currentUnits_ = 0;
    spaceWithheld_ = passesBudget_ = false;
    currentStyle_.clear();
    currentLevel_.reset();
    currentReferences_.clear();
}

}  // namespace tolvex::BookParsers
