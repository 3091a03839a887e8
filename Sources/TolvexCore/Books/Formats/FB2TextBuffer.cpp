/*
 * Normalises white space one code point at a time, with the pending space kept between calls, so a
 * run split over two pieces still becomes one space.
 */
#include "Books/Formats/FB2TextBuffer.hpp"

#include "Text/CodePoints.hpp"

namespace tolvex::BookParsers {

void FB2TextBuffer::append(std::string_view piece, std::int64_t limit) {
    for (std::size_t at = 0; at < piece.size() && !full_;) {
        const text::CodePoint point = text::codePointAt(piece, at);
        at += point.length;
        if (text::isWhitespace(point.value)) {
            appendSpace();
            continue;
        }
        if (spacePending_) {
            text_ += ' ';
            ++units_;
            spacePending_ = false;
        }
        text_.append(piece.substr(point.offset, point.length));
        // Four bytes of UTF-8 are a surrogate pair in UTF-16, hence two units.
        units_ += point.length == 4 ? 2 : 1;
        full_ = units_ > limit;
    }
}

void FB2TextBuffer::appendSpace() {
    if (!text_.empty()) spacePending_ = true;
}

void FB2TextBuffer::clear() {
    text_.clear();
    units_ = 0;
    spacePending_ = false;
    full_ = false;
}

}  // namespace tolvex::BookParsers
