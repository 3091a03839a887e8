#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tolvex::BookParsers {

// The characters collected for one element of an FB2 document, kept normalised as they arrive: every run of white
// space is one space and there is none at either end, so the text is never held twice. Once it is longer than the
// caller's limit it takes nothing more until it is cleared, which keeps a hostile paragraph from filling memory.
class FB2TextBuffer {
public:
    // Adds `piece`, taking code points only while the text stays within `limit` UTF-16 units (the one that passes
    // it is kept, so an overlong text is seen to be over).
    void append(std::string_view piece, std::int64_t limit);
    // White space between two texts, as a line break between the paragraphs of a title.
    void appendSpace();
    // Empties the text and lets it take characters again.
    void clear();

    const std::string& text() const { return text_; }
    std::int64_t utf16Length() const { return units_; }

private:
    std::string text_;
    std::int64_t units_ = 0;
    bool spacePending_ = false;  // white space came after the text; written only if more text follows
    bool full_ = false;
};

}  // namespace tolvex::BookParsers
