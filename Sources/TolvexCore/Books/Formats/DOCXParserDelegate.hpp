#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Books/BookTextBudget.hpp"
#include "Books/Formats/BookXMLReader.hpp"
#include "Books/Formats/DOCXAlternateContent.hpp"

namespace tolvex::BookParsers {

// The receiver of a word-processing document's main part or of its notes parts: the trimmed text, the style and
// the outline level of each outermost paragraph, in document order, with the notes it refers to or the note it
// belongs to. Only text elements ("w:t") are collected; a paragraph nested in another (a text box) joins the outer
// one after a space, tabs and line breaks are spaces, and of alternate content only the first branch is read.
// Kept text counts against a budget of its own; the paragraph that passes it stops the reading and adds no block.
class DOCXParserDelegate final : public XMLReceiver {
public:
    // A footnote or endnote reference in the text.
    struct NoteReference {
        bool endnote = false;
        std::string id;
    };

    struct Block {
        std::string text;                         // trimmed; empty only when the paragraph holds note references
        std::string style;                        // the style identifier as written, possibly empty
        std::optional<int> outlineLevel{};        // the paragraph's own outline level, when it gives one
        std::vector<NoteReference> references{};  // the notes referred to, in order
        std::string note{};                       // in a notes part, the id of the note it belongs to, else empty
    };

    // A reading that goes on from `usedBefore` UTF-16 units already kept (by the parts read before it).
    explicit DOCXParserDelegate(std::int64_t usedBefore = 0) { budget_.used = usedBefore; }

    XMLNext elementStarted(std::string_view name, const XMLAttributes& attributes) override;
    XMLNext charactersFound(std::string_view text) override;
    XMLNext elementEnded(std::string_view name) override;

    const std::vector<Block>& blocks() const { return blocks_; }
    // True once the kept text has passed the budget.
    bool overBudget() const { return budget_.used > budget_.limit; }
    std::int64_t usedUnits() const { return budget_.used; }
    // The UTF-16 units held for the open paragraph: never more than the budget had left when it opened.
    std::int64_t heldUnits() const { return currentUnits_; }
    // True once the part's root element has ended: a reading that fails before then lost the part's end.
    bool rootEnded() const { return rootEnded_; }

private:
    void append(std::string_view text);
    void startElement(const std::string& local, const XMLAttributes& attributes);
    void startNote(const XMLAttributes& attributes);
    XMLNext finishParagraph();
    void clearParagraph();

    std::vector<Block> blocks_;
    TextBudget budget_;
    std::int64_t depth_ = 0;
    std::int64_t openElements_ = 0;
    bool rootEnded_ = false;
    bool inTextRun_ = false;
    // The outermost open paragraph's text without its leading white space, and its length in UTF-16 units. It
    // never grows past what the budget has left: white space beyond that is withheld (it may yet be trailing),
    // and anything else beyond it marks the paragraph as passing the budget.
    std::string currentText_;
    std::int64_t currentUnits_ = 0;
    bool spaceWithheld_ = false;
    bool passesBudget_ = false;
    std::string currentStyle_;
    std::optional<int> currentLevel_;
    std::vector<NoteReference> currentReferences_;
    std::string note_;  // the normal note being read in a notes part; empty outside one and in separators
    DOCXAlternateContent branches_;
};

}  // namespace tolvex::BookParsers
