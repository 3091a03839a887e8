/*
 * Turns the raw bytes of a book's text into UTF-8. Whole files go through textEncoding, which
 * picks an encoding by marks, then zero bytes, then a UTF-8 check, and decodeText, which decodes
 * by that choice. The UTF-16, UTF-32 and code page paths build UTF-16 units first and leave the
 * last step to text::fromUtf16. codePageText and wideText stand apart from that choice and return
 * none when the bytes do not fit. Nothing here keeps state between calls.
 */
#include "Books/BookTextDecoding.hpp"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

#include <cstdint>
#include <memory>

#include "Books/BookCodePageGuess.hpp"
#include "Text/CodePoints.hpp"
#include "Text/LossyUtf8.hpp"
#include "Text/Utf16.hpp"

namespace tolvex::BookParsers {

namespace {

enum class ByteOrder { little, big };

constexpr std::size_t sampleBytes = 4096;
constexpr std::size_t leastSampleForZeros = 64;
constexpr char32_t replacement = 0xFFFD;

// UTF-16 from byte `from`: a final odd byte is ignored and an unpaired surrogate becomes U+FFFD, so one bad unit
// never spoils the rest.
std::string utf16Text(std::string_view bytes, std::size_t from, ByteOrder order) {
    std::u16string units;
    // `from` must not lie past the end of `bytes`, or this unsigned subtraction wraps round to a
    // huge size.
    units.reserve((bytes.size() - from) / 2);
    for (std::size_t at = from; at + 1 < bytes.size(); at += 2) {
        const auto first = static_cast<unsigned char>(bytes[at]);
        const auto second = static_cast<unsigned char>(bytes[at + 1]);
        // Going through unsigned char keeps a byte of 0x80 or more from sign-extending into the
        // other half. In little order the bytes 1F 04 give 0x1F | 0x0400 = 0x041F.
        units.push_back(static_cast<char16_t>(order == ByteOrder::little ? first | second << 8 : first << 8 | second));
    }
    return text::fromUtf16(units);
}

std::string utf32Text(std::string_view bytes, std::size_t from, ByteOrder order) {
    std::u32string characters;
    // One to three bytes left over at the end are ignored.
    for (std::size_t at = from; at + 3 < bytes.size(); at += 4) {
        std::uint32_t unit = 0;
        for (std::size_t byte = 0; byte < 4; ++byte) {
            const std::size_t shift = order == ByteOrder::little ? byte * 8 : (3 - byte) * 8;
            unit |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + byte])) << shift;
        }
        // Surrogate values are refused here as well as values past U+10FFFF; let through, two in a
        // row could join into a character in the UTF-16 built below.
        const bool scalar = unit < 0x110000 && (unit < 0xD800 || unit > 0xDFFF);
        characters.push_back(scalar ? static_cast<char32_t>(unit) : replacement);
    }
    std::u16string units;
    for (const char32_t character : characters) {
        if (character > 0xFFFF) {
            // U+1F600 less 0x10000 is 0xF600: its upper bits, 0x3D, give 0xD83D and its lower ten,
            // 0x200, give 0xDE00.
            units.push_back(static_cast<char16_t>(0xD800 + ((character - 0x10000) >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + ((character - 0x10000) & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(character));
        }
    }
    return text::fromUtf16(units);
}

// The byte order that the zero bytes of the first bytes show; none when they show no UTF-16.
std::optional<ByteOrder> orderByZeros(std::string_view bytes) {
    const std::string_view sample = bytes.substr(0, sampleBytes);
    // With fewer than 40 bytes `few` would be 0, and no count is below that, so a short sample
    // could not pass anyway.
    if (sample.size() < leastSampleForZeros) return std::nullopt;
    std::size_t evenZeros = 0;
    std::size_t oddZeros = 0;
    for (std::size_t at = 0; at < sample.size(); ++at)
        if (sample[at] == '\0') ++(at % 2 == 0 ? evenZeros : oddZeros);
    // A full sample of 4096 bytes needs more than 614 zeros on one side and fewer than 102 on the
    // other; one of 64 bytes needs at least 10 and none. ASCII characters in little order have
    // their zero byte second, at the odd offsets.
    const std::size_t many = sample.size() / 2 * 3 / 10;
    const std::size_t few = sample.size() / 40;
    if (oddZeros > many && evenZeros < few) return ByteOrder::little;
    if (evenZeros > many && oddZeros < few) return ByteOrder::big;
    return std::nullopt;
}

// Whether the bytes, read as UTF-8 with repair, show that they are plainly not UTF-8: more than 3 replacements
// among fewer than 600 other non-ASCII characters, or more than one in 200 of them. Valid UTF-8 never does.
bool looksLikeSingleByteText(std::string_view bytes) {
    std::size_t replacements = 0;
    std::size_t others = 0;
    bool invalid = false;
    for (std::size_t at = 0; at < bytes.size();) {
        // ASCII, most of almost any text, needs no decoding.
        if (static_cast<unsigned char>(bytes[at]) < 0x80) {
            ++at;
            continue;
        }
        // The position moves on by point.length, so the loop ends only because that is at least 1
        // for a bad byte too.
        const text::CodePoint point = text::codePointAt(bytes, at);
        at += point.length;
        if (point.value == replacement) {
            ++replacements;
            // A U+FFFD properly written in the file counts as a replacement but is valid UTF-8, so
            // a file holding many of them and no bad byte is still taken as UTF-8.
            invalid = invalid || bytes.substr(point.offset, point.length) != "\xEF\xBF\xBD";
        } else {
            ++others;
        }
    }
    // The two limits meet at 600, where 600 / 200 is also 3. With 1000 other characters, five
    // replacements are tolerated and six are not.
    return invalid && (others < 600 ? replacements > 3 : replacements > others / 200);
}

// A byte sequence the code page does not map becomes U+FFFD (ICU's own substitute is U+001A for some).
void replaceUnmapped(const void*, UConverterToUnicodeArgs* args, const char*, std::int32_t,
                     UConverterCallbackReason reason, UErrorCode* status) {
    // The later reasons are ICU's reset, close and clone notices, which concern no input bytes and
    // must write nothing.
    if (reason > UCNV_IRREGULAR) return;
    static constexpr UChar fffd = 0xFFFD;
    *status = U_ZERO_ERROR;
    // ICU calls in with the error already in `status`; clearing it first is what lets the
    // conversion go on after the substitute is written.
    ucnv_cbToUWriteUChars(args, &fffd, 1, 0, status);
}

}  // namespace

TextEncoding textEncoding(std::string_view bytes) {
    using Form = TextEncoding::Form;
    if (bytes.starts_with("\xEF\xBB\xBF")) return {Form::utf8, 3, {}};
    if (bytes.starts_with("\xFF\xFE")) return {Form::utf16le, 2, {}};
    if (bytes.starts_with("\xFE\xFF")) return {Form::utf16be, 2, {}};
    // This must come before the UTF-8 check: ASCII text stored as UTF-16 is also valid UTF-8, only
    // full of zero characters, and would pass as such.
    if (const auto order = orderByZeros(bytes))
        return {order == ByteOrder::little ? Form::utf16le : Form::utf16be, 0, {}};
    if (looksLikeSingleByteText(bytes)) return {Form::codePage, 0, likelyCodePage(bytes)};
    return {};
}

std::string decodeText(std::string_view bytes) { return decodeText(bytes, textEncoding(bytes)); }

std::string decodeText(std::string_view bytes, const TextEncoding& encoding) {
    switch (encoding.form) {
        case TextEncoding::Form::utf8:
            return lossyUtf8(bytes.substr(encoding.from));
        case TextEncoding::Form::utf16le:
            return utf16Text(bytes, encoding.from, ByteOrder::little);
        case TextEncoding::Form::utf16be:
            return utf16Text(bytes, encoding.from, ByteOrder::big);
        case TextEncoding::Form::codePage:
            break;
    }
    // Only Form::codePage leaves the switch; the code page name then has to be one ICU knows, or
    // the result is empty.
    return text::fromUtf16(lossyCodePageUnits(bytes, encoding.codePage.c_str()));
}

std::u16string lossyCodePageUnits(std::string_view bytes, const char* codePage) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, decltype(&ucnv_close)> converter(ucnv_open(codePage, &status), &ucnv_close);
    // When the name is unknown the converter is null and `status` already holds the failure; ICU
    // calls return at once on a failed status, so one check after both calls is enough.
    ucnv_setToUCallBack(converter.get(), replaceUnmapped, nullptr, nullptr, nullptr, &status);
    if (U_FAILURE(status)) return {};
    // Every byte of these code pages gives at most two units.
    std::u16string units(bytes.size() * 2, u'\0');
    const char* source = bytes.data();
    char16_t* target = units.data();
    // Passing true for flush marks the end of the input, so a multi-byte sequence cut off there
    // reaches the callback instead of being held back for more bytes.
    ucnv_toUnicode(converter.get(), &target, units.data() + units.size(), &source, bytes.data() + bytes.size(), nullptr,
                   true, &status);
    units.resize(U_FAILURE(status) ? 0 : static_cast<std::size_t>(target - units.data()));
    return units;
}

std::optional<std::string> codePageText(std::string_view bytes, const char* codePage) {
    // ICU fills the five holes of windows-1252 as published with C1 controls; such a byte is not text.
    if (std::string_view(codePage) == "windows-1252" &&
        bytes.find_first_of("\x81\x8D\x8F\x90\x9D") != std::string_view::npos)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, decltype(&ucnv_close)> converter(ucnv_open(codePage, &status), &ucnv_close);
    if (U_FAILURE(status)) return std::nullopt;
    // Stopping at the first unmapped byte turns it into a failed status, and so into none, where
    // lossyCodePageUnits would write U+FFFD.
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    // One unit per byte is enough for a single-byte code page; a conversion needing more would
    // overflow the buffer and also end as none.
    std::u16string units(bytes.size(), u'\0');
    const char* source = bytes.data();
    char16_t* target = units.data();
    ucnv_toUnicode(converter.get(), &target, units.data() + units.size(), &source, bytes.data() + bytes.size(), nullptr,
                   true, &status);
    if (U_FAILURE(status)) return std::nullopt;
    units.resize(static_cast<std::size_t>(target - units.data()));
    return text::fromUtf16(units);
}

std::optional<std::string> wideText(std::string_view bytes) {
    if (bytes.size() < 4) return std::nullopt;
    using namespace std::string_view_literals;
    // The UTF-32 tests must precede the UTF-16 ones: FF FE 00 00 also begins with the UTF-16 mark
    // FF FE, and "<" with three zeros also begins with "<" and one. The sv suffix keeps the zeros
    // in the literals; as a plain C string "\0\0\xFE\xFF" would be empty and match everything.
    // Marks are skipped, but a leading "<" is part of the text and is kept.
    if (bytes.starts_with("\xFF\xFE\0\0"sv)) return utf32Text(bytes, 4, ByteOrder::little);
    if (bytes.starts_with("\0\0\xFE\xFF"sv)) return utf32Text(bytes, 4, ByteOrder::big);
    if (bytes.starts_with("<\0\0\0"sv)) return utf32Text(bytes, 0, ByteOrder::little);
    if (bytes.starts_with("\0\0\0<"sv)) return utf32Text(bytes, 0, ByteOrder::big);
    if (bytes.starts_with("\xFF\xFE"sv)) return utf16Text(bytes, 2, ByteOrder::little);
    if (bytes.starts_with("\xFE\xFF"sv)) return utf16Text(bytes, 2, ByteOrder::big);
    if (bytes.starts_with("<\0"sv)) return utf16Text(bytes, 0, ByteOrder::little);
    if (bytes.starts_with("\0<"sv)) return utf16Text(bytes, 0, ByteOrder::big);
    return std::nullopt;
}

}  // namespace tolvex::BookParsers
