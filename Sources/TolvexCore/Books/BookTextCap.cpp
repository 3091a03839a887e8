#include "Books/BookTextCap.hpp"

#include <unicode/uchar.h>
#include <unicode/ucnv.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace tolvex::BookParsers {

namespace {

constexpr std::size_t capChunkBytes = 64 * 1024;
// The start and end lines of an electronic library's edition both name it so.
constexpr std::u16string_view libraryName = u"project gutenberg";

const char* converterName(const TextEncoding& encoding) {
    switch (encoding.form) {
        case TextEncoding::Form::utf8:
            return "UTF-8";
        case TextEncoding::Form::utf16le:
            return "UTF-16LE";
        case TextEncoding::Form::utf16be:
            return "UTF-16BE";
        case TextEncoding::Form::codePage:
            break;
    }
    return encoding.codePage.c_str();
}

// Counts the kept units of the pieces it is given and watches for the library's name in any letter case.
class KeptUnitCount {
public:
    void add(std::u16string_view units) {
        for (const char16_t unit : units) {
            const char16_t small = unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit - u'A' + u'a') : unit;
            // The name's first letter occurs in it only there, so a mismatch starts over at that letter or before it.
            matched_ = small == libraryName[matched_] ? matched_ + 1 : small == libraryName[0] ? 1 : 0;
            if (matched_ == libraryName.size()) namesLibrary_ = true, matched_ = 0;
            const bool white = unit < 0x80 ? unit == u' ' || (unit >= u'\t' && unit <= u'\r') : u_isUWhiteSpace(unit);
            kept_ += unit != 0xFFFD && !white;
        }
    }

    std::int64_t kept() const { return kept_; }
    bool namesLibrary() const { return namesLibrary_; }

private:
    std::int64_t kept_ = 0;
    std::size_t matched_ = 0;
    bool namesLibrary_ = false;
};

}  // namespace

bool keptTextSurelyExceeds(std::string_view bytes, const TextEncoding& encoding, std::int64_t limit) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, decltype(&ucnv_close)> converter(ucnv_open(converterName(encoding), &status),
                                                                 &ucnv_close);
    // A sequence the encoding does not map is left out, as the U+FFFD it becomes would be.
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_SKIP, nullptr, nullptr, nullptr, &status);
    if (U_FAILURE(status)) return false;
    std::vector<char16_t> units(capChunkBytes * 2);
    KeptUnitCount count;
    // Read to the end: the library's start line may come late and cut away all that precedes it.
    for (std::size_t at = encoding.from; at < bytes.size() && !count.namesLibrary();) {
        const std::size_t end = std::min(bytes.size(), at + capChunkBytes);
        const char* source = bytes.data() + at;
        char16_t* target = units.data();
        ucnv_toUnicode(converter.get(), &target, units.data() + units.size(), &source, bytes.data() + end, nullptr,
                       end == bytes.size(), &status);
        if (U_FAILURE(status)) return false;
        count.add({units.data(), static_cast<std::size_t>(target - units.data())});
        at = static_cast<std::size_t>(source - bytes.data());
    }
    return count.kept() > limit && !count.namesLibrary();
}

}  // namespace tolvex::BookParsers
