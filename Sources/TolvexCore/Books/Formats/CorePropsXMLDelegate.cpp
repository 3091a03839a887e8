/*
 * Collects title and creator text from a stream of XML events, ignoring name prefixes and case. A
 * matching start tag opens a capture, character pieces fill buffer_, and an end tag trims and
 * files the text and resets the state.
 */
#include "Books/Formats/CorePropsXMLDelegate.hpp"

#include "Books/Formats/BookXMLInput.hpp"
#include "Text/Trim.hpp"
#include "Text/Utf16.hpp"

namespace tolvex::BookParsers {

namespace {

// A capture takes no more pieces once it holds this many UTF-16 units.
constexpr std::size_t longestCapture = 9'999;

}  // namespace

XMLNext CorePropsXMLDelegate::elementStarted(std::string_view name, const XMLAttributes&) {
    const std::string local = localName(name);
    if (local == "title" || local == "creator") {
        capturing_ = true;
        buffer_.clear();
        bufferUnits_ = 0;
    }
    return XMLNext::goOn;
}

XMLNext CorePropsXMLDelegate::charactersFound(std::string_view text) {
    // Tested before appending, so pieces go in whole: 9,990 units plus a piece of 50 makes 10,040,
    // and later pieces are dropped.
    if (capturing_ && bufferUnits_ <= longestCapture) {
        buffer_ += text;
        bufferUnits_ += text::utf16Length(text);
    }
    return XMLNext::goOn;
}

XMLNext CorePropsXMLDelegate::elementEnded(std::string_view name) {
    const std::string local = localName(name);
    std::string value = text::trimmed(buffer_);
    // The first non-blank value wins; a blank one leaves room for a later element.
    if (local == "title" && title_.empty())
        title_ = std::move(value);
    else if (local == "creator" && creator_.empty())
        creator_ = std::move(value);
    capturing_ = false;
    buffer_.clear();
    bufferUnits_ = 0;
    return XMLNext::goOn;
}

}  // namespace tolvex::BookParsers
