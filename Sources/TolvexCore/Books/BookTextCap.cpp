#include "Books/BookTextCap.hpp"

#include <unicode/uchar.h>
#include <unicode/ucnv.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "Text/CodePoints.hpp"

namespace tolvex::BookParsers {

namespace {

constexpr std::size_t capChunkBytes = 64 * 1024;
// The start and end lines of an electronic library's edition both name it so.
constexpr std::u16string_view libraryName = u"project gutenberg";

// The converter of UTF-16 and of the code pages.
const char* capConverterName(const TextEncoding& encoding) {
    switch (encoding.form) {
        case TextEncoding::Form::utf16le:
            return "UTF-16LE";
        case TextEncoding::Form::utf16be:
            return "UTF-16BE";
        case TextEncoding::Form::utf8:
        case TextEncoding::Form::codePage:
            break;
    }
    return encoding.codePage.c_str();
}

// Counts the kept units of the characters it is given and watches for the library's name in any letter case.
class KeptUnitCount {
public:
    // One character of `units` UTF-16 units (a lone surrogate unit counts as a character of one).
    void take(char32_t point, std::int64_t units) {
        const char32_t small = point >= U'A' && point <= U'Z' ? point - U'A' + U'a' : point;
        // The name's first letter occurs in it only there, so a mismatch starts over at that letter or before it.
        matched_ = small == libraryName[matched_] ? matched_ + 1 : small == libraryName[0] ? 1 : 0;
        if (matched_ == libraryName.size()) namesLibrary_ = true, matched_ = 0;
        const bool white = point < 0x80 ? point == U' ' || (point >= U'\t' && point <= U'\r')
                                        : u_isUWhiteSpace(static_cast<UChar32>(point));
        if (point != 0xFFFD && !white) kept_ += units;
    }

    std::int64_t kept() const { return kept_; }
    bool namesLibrary() const { return namesLibrary_; }

private:
    std::int64_t kept_ = 0;
    std::size_t matched_ = 0;
    bool namesLibrary_ = false;
};

// UTF-8 is walked as it stands, most of it ASCII; its ill-formed bytes read as U+FFFD, as decodeText reads them.
KeptUnitCount utf8Count(std::string_view bytes) {
    KeptUnitCount count;
    for (std::size_t at = 0; at < bytes.size() && !count.namesLibrary();) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        if (byte < 0x80) {
            count.take(byte, 1);
            ++at;
            continue;
        }
        const text::CodePoint point = text::codePointAt(bytes, at);
        count.take(point.value, point.value > 0xFFFF ? 2 : 1);
        at += point.length;
    }
    return count;
}

// Any other encoding through its converter, a piece at a time. Read to the end: the library's start line may come
// late and cut away all that precedes it.
std::optional<KeptUnitCount> convertedCount(std::string_view bytes, const char* encoding) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, decltype(&ucnv_close)> converter(ucnv_open(encoding, &status), &ucnv_close);
    // A sequence the encoding does not map is left out, as the U+FFFD it becomes would be.
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_SKIP, nullptr, nullptr, nullptr, &status);
    if (U_FAILURE(status)) return std::nullopt;
    std::vector<char16_t> units(capChunkBytes * 2);
    KeptUnitCount count;
    for (std::size_t at = 0; at < bytes.size() && !count.namesLibrary();) {
        const std::size_t end = std::min(bytes.size(), at + capChunkBytes);
        const char* source = bytes.data() + at;
        char16_t* target = units.data();
        ucnv_toUnicode(converter.get(), &target, units.data() + units.size(), &source, bytes.data() + end, nullptr,
                       end == bytes.size(), &status);
        if (U_FAILURE(status)) return std::nullopt;
        for (const char16_t* unit = units.data(); unit < target; ++unit) count.take(*unit, 1);
        at = static_cast<std::size_t>(source - bytes.data());
    }
    return count;
}

}  // namespace

bool keptTextSurelyExceeds(std::string_view bytes, const TextEncoding& encoding, std::int64_t limit) {
    const std::string_view text = bytes.substr(std::min(encoding.from, bytes.size()));
    const std::optional<KeptUnitCount> count =
        encoding.form == TextEncoding::Form::utf8 ? utf8Count(text) : convertedCount(text, capConverterName(encoding));
    return count && count->kept() > limit && !count->namesLibrary();
}

}  // namespace tolvex::BookParsers
