#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Books/BookModel.hpp"
#include "Books/BookTextBudget.hpp"
#include "Books/Formats/BookXMLReader.hpp"
#include "Books/Formats/FB2TextBuffer.hpp"

namespace tolvex::BookParsers {

// Reads one FB2 document's events into a book: title, first author and language from the title-info block, a
// chapter per title of the main body and per notes body, a paragraph per title, p, subtitle, cite, v, text-author
// and table row there (a row's cells joined by spaces), a note's title a heading that opens no chapter. Stops the
// reading as soon as the kept text passes its budget. One instance reads one document.
class FB2ParserDelegate final : public XMLReceiver {
public:
    XMLNext elementStarted(std::string_view name, const XMLAttributes& attributes) override;
    XMLNext charactersFound(std::string_view text) override;
    XMLNext elementEnded(std::string_view name) override;

    const std::string& title() const { return title_; }
    const std::string& author() const { return author_; }
    const std::string& lang() const { return lang_; }
    std::vector<BookChapter>& chapters() { return chapters_; }
    std::vector<BookParagraph>& paragraphs() { return paragraphs_; }
    const TextBudget& budget() const { return budget_; }
    // The document's root element has ended: whatever breaks after it cut nothing off.
    bool rootEnded() const { return rootEnded_; }

private:
    void startBody(const XMLAttributes& attributes);
    void endTitleInfoField(std::string_view element);
    XMLNext finishTitle();
    XMLNext finishBlock(bool heading);
    // Counts the collected text as kept; false when that takes the budget past its limit.
    bool fitsBudget();

    std::string title_;
    std::string author_;
    std::string lang_;
    std::vector<BookChapter> chapters_;
    std::vector<BookParagraph> paragraphs_;
    TextBudget budget_;
    bool inTitleInfo_ = false;
    bool inAuthor_ = false;
    std::string firstName_;
    std::string lastName_;
    bool inMainBody_ = false;
    bool inNotesBody_ = false;
    bool inTitle_ = false;
    FB2TextBuffer textBuffer_;
    bool captureBlock_ = false;
    std::int64_t depth_ = 0;         // elements open
    std::int64_t sectionDepth_ = 0;  // sections open
    bool rootEnded_ = false;
};

}  // namespace tolvex::BookParsers
