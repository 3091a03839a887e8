#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Books/BookTextBudget.hpp"
#include "Books/BookXMLReader.hpp"

namespace tolvex::BookParsers {

// The receiver of a word-processing document's main part: the trimmed text and the style of each outermost
// paragraph, in document order. Only text elements ("w:t") are collected; a paragraph nested in another (a text
// box) joins the outer one after a space, and tabs and line breaks are spaces. Kept text counts against a budget
// of its own; the paragraph that passes it stops the reading and adds no block.
class DOCXParserDelegate final : public XMLReceiver {
public:
    struct Block {
        std::string text;   // trimmed, never empty
        std::string style;  // the style identifier as written, possibly empty
    };

    XMLNext elementStarted(std::string_view name, const XMLAttributes& attributes) override;
    XMLNext charactersFound(std::string_view text) override;
    XMLNext elementEnded(std::string_view name) override;

    const std::vector<Block>& blocks() const { return blocks_; }
    // True once the kept text has passed the budget.
    bool overBudget() const { return budget_.used > budget_.limit; }
    // The UTF-16 units held for the open paragraph: never more than the budget had left when it opened.
    std::int64_t heldUnits() const { return currentUnits_; }

private:
    void append(std::string_view text);
    XMLNext finishParagraph();
    void clearParagraph();

    std::vector<Block> blocks_;
    TextBudget budget_;
    std::int64_t depth_ = 0;
    bool inTextRun_ = false;
    // The outermost open paragraph's text without its leading white space, and its length in UTF-16 units. It
    // never grows past what the budget has left: white space beyond that is withheld (it may yet be trailing),
    // and anything else beyond it marks the paragraph as passing the budget.
    std::string currentText_;
    std::int64_t currentUnits_ = 0;
    bool spaceWithheld_ = false;
    bool passesBudget_ = false;
    std::string currentStyle_;
};

}  // namespace tolvex::BookParsers
