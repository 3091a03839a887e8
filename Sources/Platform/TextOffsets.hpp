#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

// The one place where AT-SPI character offsets and the protocol's positions (UTF-16 units) meet.
// AT-SPI counts characters as Unicode code points, but Qt's bridge counts them in UTF-16 units, so a text
// with characters outside the Basic Multilingual Plane has different offsets depending on the toolkit.
namespace tolvex::platform {

enum class OffsetUnit { codePoint, utf16 };

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, OffsetUnit offsetUnit);

// How the application with this AT-SPI toolkit name counts its text offsets.
OffsetUnit offsetUnitOfToolkit(std::string_view toolkitName);

// A stretch of a field's text, as read through AT-SPI, with conversions between offsets and positions
// counted from the start of the stretch. Values outside the stretch are clamped to it; a position inside a
// surrogate pair belongs to the character that the pair makes.
class TextOffsets {
public:
    TextOffsets(OffsetUnit unit, std::u16string text);

    const std::u16string& text() const { return text_; }
    OffsetUnit unit() const { return unit_; }

    // The stretch's length in AT-SPI characters.
    long offsetCount() const;

    // The UTF-16 position of an AT-SPI offset.
    long position(long offset) const;

    // The AT-SPI offset of the character at a UTF-16 position.
    long offset(long position) const;

private:
    OffsetUnit unit_;
    std::u16string text_;
};

// The length in AT-SPI characters of UTF-8 text.
long offsetLength(OffsetUnit unit, std::string_view utf8);

}  // namespace tolvex::platform
