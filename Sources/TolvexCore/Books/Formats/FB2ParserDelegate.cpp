/*
 * Turns the XML events of an FB2 document into chapters and paragraphs, steered by flags for the
 * block the reading is in. Elements that hold text clear the shared textBuffer_ at their start,
 * charactersFound() fills it, and the matching end stores it as a title-info field or hands it to
 * finishTitle() or finishBlock(). Those two charge the budget before they store anything and stop
 * the reading once it is passed.
 */
#include "Books/Formats/FB2ParserDelegate.hpp"

#include <cstdint>

#include "Books/Formats/BookXMLInput.hpp"
#include "Text/CaseMapping.hpp"

namespace tolvex::BookParsers {

namespace {

bool isFB2Block(std::string_view element) {
    return element == "p" || element == "subtitle" || element == "cite" || element == "v" || element == "text-author";
}

bool isTitleInfoField(std::string_view element) {
    return element == "book-title" || element == "first-name" || element == "last-name" || element == "lang";
}

}  // namespace

XMLNext FB2ParserDelegate::elementStarted(std::string_view name, const XMLAttributes& attributes) {
    const std::string element = localName(name);
    const bool inKeptBody = inMainBody_ || inNotesBody_;
    ++depth_;
    if (element == "section") ++sectionDepth_;
    if (element == "title-info") {
        inTitleInfo_ = true;
    } else if (element == "author" && inTitleInfo_) {
        inAuthor_ = true;
        firstName_.clear();
        lastName_.clear();
    } else if (element == "body") {
        startBody(attributes);
    } else if (element == "title" && inKeptBody) {
        inTitle_ = true;
        textBuffer_.clear();
        captureBlock_ = true;
    } else if ((isFB2Block(element) || element == "tr") && inKeptBody) {
        // A paragraph of a title goes on with the title's text.
        if (!inTitle_) textBuffer_.clear();
        captureBlock_ = true;
    } else if (isTitleInfoField(element) && inTitleInfo_) {
        textBuffer_.clear();
    }
    return XMLNext::goOn;
}

// A body named "notes", in any case, is a notes body, and so is one that opens while the main body
// is still open. The end of a body clears both flags, so an unnamed body after a closed one is
// main text again.
void FB2ParserDelegate::startBody(const XMLAttributes& attributes) {
    const std::optional<std::string_view> bodyName = attributes.value("name");
    if ((bodyName && text::lowercased(*bodyName) == "notes") || inMainBody_) {
        inNotesBody_ = true;
        inMainBody_ = false;
    } else if (!inNotesBody_) {
        inMainBody_ = true;
    }
}

XMLNext FB2ParserDelegate::charactersFound(std::string_view text) {
    // The buffer gets only what is left of the budget, so one huge paragraph is cut near the
    // limit. Title-info text is held to the same limit but never charged.
    if (captureBlock_ || inTitleInfo_) textBuffer_.append(text, budget_.limit - budget_.used);
    return XMLNext::goOn;
}

XMLNext FB2ParserDelegate::elementEnded(std::string_view name) {
    const std::string element = localName(name);
    const bool inKeptBody = inMainBody_ || inNotesBody_;
    // The depth returns to 0 at the end tag that matches the document's first start tag.
    if (depth_ > 0 && --depth_ == 0) rootEnded_ = true;
    if (element == "section" && sectionDepth_ > 0) --sectionDepth_;
    if (isTitleInfoField(element) || element == "author") {
        endTitleInfoField(element);
    } else if (element == "title-info") {
        inTitleInfo_ = false;
        textBuffer_.clear();
    } else if (element == "body") {
        inMainBody_ = false;
        inNotesBody_ = false;
    } else if (element == "title" && inTitle_ && inKeptBody) {
        // A note's number is a heading of its own; only the notes body's own title opens a chapter.
        return inNotesBody_ && sectionDepth_ > 0 ? finishBlock(true) : finishTitle();
    } else if (element == "p" && inTitle_) {
        // Paragraphs of a title are not stored one by one: "Part" and "One" in two p elements
        // become the single title "Part One" when the title ends.
        textBuffer_.appendSpace();
    } else if ((element == "td" || element == "th") && inKeptBody) {
        textBuffer_.appendSpace();
    } else if ((isFB2Block(element) || element == "tr") && inKeptBody && !inTitle_) {
        return finishBlock(element == "subtitle");
    }
    return XMLNext::goOn;
}

void FB2ParserDelegate::endTitleInfoField(std::string_view element) {
    // The first non-empty title wins, and likewise the first language and author; later ones are
    // ignored.
    if (element == "book-title" && inTitleInfo_ && title_.empty()) title_ = textBuffer_.text();
    if (element == "first-name" && inAuthor_) firstName_ = textBuffer_.text();
    if (element == "last-name" && inAuthor_) lastName_ = textBuffer_.text();
    if (element == "lang" && inTitleInfo_ && lang_.empty()) lang_ = textBuffer_.text();
    if (element != "author") return;
    // The space goes in only between two parts, so a lone first or last name gets none.
    if (inTitleInfo_ && author_.empty())
        author_ = firstName_.empty() || lastName_.empty() ? firstName_ + lastName_ : firstName_ + " " + lastName_;
    inAuthor_ = false;
}

// The count is raised even when the text does not fit; that excess is what fb2() looks for to
// report the book as too large.
bool FB2ParserDelegate::fitsBudget() {
    budget_.used += textBuffer_.utf16Length();
    return budget_.used <= budget_.limit;
}

XMLNext FB2ParserDelegate::finishTitle() {
    const std::string& text = textBuffer_.text();
    if (!text.empty()) {
        if (!fitsBudget()) return XMLNext::stop;
        // Both numbers are taken before the pushes, so the chapter starts at its own heading
        // paragraph: with 2 chapters and 40 paragraphs stored, this is chapter 2 starting at
        // paragraph 40.
        const auto chapter = static_cast<std::int64_t>(chapters_.size());
        chapters_.push_back({chapter, text, static_cast<std::int64_t>(paragraphs_.size()), false});
        paragraphs_.push_back({static_cast<std::int64_t>(paragraphs_.size()), chapter, text, true, false});
    }
    inTitle_ = false;
    captureBlock_ = false;
    textBuffer_.clear();
    return XMLNext::goOn;
}

XMLNext FB2ParserDelegate::finishBlock(bool heading) {
    const std::string& text = textBuffer_.text();
    // A cite whose text sits in p elements ends with an empty buffer, because each p was stored
    // and cleared at its own end, and so adds nothing.
    if (!text.empty()) {
        if (!fitsBudget()) return XMLNext::stop;
        // Text before the first title gets chapter 0, the number the first title will take as
        // well.
        const std::int64_t chapter = chapters_.empty() ? 0 : static_cast<std::int64_t>(chapters_.size()) - 1;
        paragraphs_.push_back({static_cast<std::int64_t>(paragraphs_.size()), chapter, text, heading, false});
    }
    inTitle_ = false;
    captureBlock_ = false;
    // `text` refers into the buffer, so the clear has to come after the paragraph has copied it.
    textBuffer_.clear();
    return XMLNext::goOn;
}

}  // namespace tolvex::BookParsers
