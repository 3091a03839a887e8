/*
 * Checks how raw bytes of a book become UTF-8 text. decodeText is driven with byte order marks,
 * unmarked UTF-16, damaged UTF-8 and legacy encodings, and has to work out the encoding from the
 * bytes alone. wideText is tested apart: it answers with text for UTF-16 or UTF-32 input and with
 * nullopt when the bytes do not look like either. Helpers produce the input bytes by hand or
 * through iconv, and the expected side is plain UTF-8.
 */
#include <gtest/gtest.h>

#include <iconv.h>

#include <cerrno>
#include <string>

#include "Books/BookTextDecoding.hpp"

namespace tolvex::BookParsers {
namespace {

using namespace std::string_literals;

// Writes the low byte of each unit first and adds no mark; a case that needs one puts it in front.
// Surrogates go through unchecked, which lets a case hold an unpaired one.
std::string utf16le(std::u16string_view text) {
    std::string bytes;
    for (const char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// The same units with the high byte first.
std::string utf16be(std::u16string_view text) {
    std::string bytes;
    for (const char16_t unit : text) {
        bytes += static_cast<char>(unit >> 8);
        bytes += static_cast<char>(unit & 0xFF);
    }
    return bytes;
}

// "Привет, мир" in windows-1251 and in KOI8-R.
const std::string privet1251 = "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0";
// U+FFFD in UTF-8, the replacement expected for each undecodable sequence.
const std::string fffd = "\xEF\xBF\xBD";

std::string repeated(const std::string& piece, std::size_t times) {
    std::string text;
    for (std::size_t at = 0; at < times; ++at) text += piece;
    return text;
}

TEST(BookTextDecoding, MarksAndUtf16) {
    const std::u16string latin = u"The quick brown fox jumps over the lazy dog, again and again.";  // 61 units
    struct Case {
        const char* what;
        std::string bytes;
        std::string expected;
    };
    // Unmarked UTF-16 is recognised at 64 bytes; the 63-byte case loses its last zero byte and
    // comes back unchanged, zero bytes included. In damaged UTF-8, a sequence cut short, such as
    // E2 82 before x, gives one replacement, while ED A0 80 gives three, because A0 may not follow
    // ED and each byte is then bad by itself.
    const std::vector<Case> cases{
        {"empty data", "", ""},
        {"a UTF-8 mark is dropped", "\xEF\xBB\xBFh\xC3\xA9llo", "h\xC3\xA9llo"},
        {"an invalid byte after a UTF-8 mark",
         "\xEF\xBB\xBF"
         "a\xFF"
         "b",
         "a" + fffd + "b"},
        {"UTF-16LE with a mark", "\xFF\xFE" + utf16le(u"Ёж 🦔"), "Ёж 🦔"},
        {"UTF-16BE with a mark", "\xFE\xFF" + utf16be(u"Ёж 🦔"), "Ёж 🦔"},
        {"UTF-16LE with a mark and an odd byte", "\xFF\xFE" + utf16le(u"ab") + "\x41", "ab"},
        {"UTF-16LE with an unpaired surrogate", "\xFF\xFE" + utf16le(u"a\xD800z"), "a" + fffd + "z"},
        {"UTF-16LE without a mark, 64 bytes", utf16le(latin.substr(0, 32)), "The quick brown fox jumps over t"},
        {"UTF-16BE without a mark, 64 bytes", utf16be(latin.substr(0, 32)), "The quick brown fox jumps over t"},
        {"UTF-16LE without a mark, 63 bytes", utf16le(latin.substr(0, 32)).substr(0, 63),
         utf16le(latin.substr(0, 32)).substr(0, 63)},
        {"valid UTF-8", "Привет, 世界 🌍", "Привет, 世界 🌍"},
        {"windows-1251 Cyrillic", privet1251, "Привет, мир"},
        {"two stray bytes among few letters stay UTF-8", "caf\xC3\xA9 \xFF na\xEFve",
         "café " + fffd + " na" + fffd + "ve"},
        {"a lone continuation byte",
         "a\x80"
         "b",
         "a" + fffd + "b"},
        {"one replacement per maximal invalid subsequence",
         "\xE2\x82"
         "x\xF0\x9F\x98"
         "y",
         fffd + "x" + fffd + "y"},
        {"surrogates encoded in UTF-8 are invalid", "\xED\xA0\x80", fffd + fffd + fffd},
    };
    for (const Case& c : cases) EXPECT_EQ(decodeText(c.bytes), c.expected) << c.what;
}

// Two conditions show in the pairs. Six bad bytes among 1006 characters (0.6 percent) switch to a
// code page, five among 1005 (just under 0.5) do not. Three do not switch even when they are the
// whole non-ASCII content, but four do.
TEST(BookTextDecoding, LeavesUtf8ByTheShareOfReplacements) {
    // N non-ASCII characters ("é", valid UTF-8) and R stray bytes that are letters in single-byte code pages; once
    // the text is read in a code page, the two bytes of "é" are two characters of it.
    const auto bytes = [](std::size_t others, std::size_t replacements) {
        // E0 opens a three-byte sequence, and the space after it breaks that off, so each one
        // counts as exactly one replacement.
        return repeated("\xC3\xA9 ", others) + repeated("\xE0 ", replacements);
    };
    struct Case {
        std::size_t others;
        std::size_t replacements;
        bool switches;
    };
    for (const Case& c : std::vector<Case>{
             {1000, 6, true}, {1000, 5, false}, {599, 4, true}, {599, 3, false}, {0, 4, true}, {0, 3, false}}) {
        const std::string text = decodeText(bytes(c.others, c.replacements));
        // Without any é in the input the search would come up empty in both outcomes and fail the
        // case of 0 and 3.
        if (c.others > 0) {
            EXPECT_EQ(text.find("\xC3\xA9") == std::string::npos, c.switches)
                << "N=" << c.others << " R=" << c.replacements;
        }
        // Replacements remain just when the text stayed UTF-8; a code page turns E0 into a letter.
        EXPECT_EQ(text.find(fffd) != std::string::npos, !c.switches) << "N=" << c.others << " R=" << c.replacements;
    }
}

// The UTF-8 text written in `encoding` by the C library's converter.
std::string inEncoding(std::string utf8, const char* encoding) {
    // The target encoding is the first argument, the source the second.
    const iconv_t converter = iconv_open(encoding, "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1)) return "no converter for " + std::string(encoding);
    // Four bytes of room for each UTF-8 byte; the unused tail is cut off at the end.
    std::string bytes(utf8.size() * 4, '\0');
    // iconv wants a non-const source pointer, which is why the text is taken by value.
    char* source = utf8.data();
    std::size_t sourceLeft = utf8.size();
    char* target = bytes.data();
    std::size_t targetLeft = bytes.size();
    const std::size_t done = iconv(converter, &source, &sourceLeft, &target, &targetLeft);
    // Closed before the result is examined, so the failing path releases the converter too.
    iconv_close(converter);
    // The message takes the place of the bytes, so the comparison in the test fails and prints the
    // reason.
    if (done == static_cast<std::size_t>(-1)) return "cannot write in " + std::string(encoding);
    // iconv lowers targetLeft as it writes. "Привет, мир" is 20 bytes in UTF-8, so the buffer has
    // 80; in windows-1251 it fills 11, and 80 - 69 leaves those.
    bytes.resize(bytes.size() - targetLeft);
    return bytes;
}

// The encoding name serves to write the bytes and to label a failure; decodeText never receives
// it. The same words appear in windows-1251 and KOI8-R, where their bytes differ.
TEST(BookTextDecoding, FindsTheLegacyEncodingOfShortSentences) {
    struct Case {
        const char* encoding;
        std::string text;
    };
    const std::vector<Case> cases{
        {"WINDOWS-1251", "Привет, мир"},
        {"WINDOWS-1251", "Съешь же ещё этих мягких французских булок, да выпей чаю."},
        {"WINDOWS-1251", "Чуєш їх, доцю, га? Кумедна ж ти, прощайся без ґольфів!"},
        {"WINDOWS-1251", "Жълтата дюля беше щастлива."},
        {"WINDOWS-1251", "ГЛАВА ПЕРВАЯ"},
        {"KOI8-R", "Мама мыла раму, а папа читал газету."},
        {"KOI8-R", "Привет, мир"},
        {"KOI8-R", "Программа Tolvex читает книги в форматах EPUB и FB2."},
        {"IBM866", "В чащах юга жил бы цитрус? Да, но фальшивый экземпляр!"},
        {"ISO-8859-5", "Глава первая. Утро было тихим."},
        {"WINDOWS-1252", "„Grüße aus Köln“, sagte er – und lächelte."},
        {"WINDOWS-1252", "It’s the author’s “best” book – isn’t it?"},
        {"ISO-8859-1", "Der Bär läuft über die Straße."},
        {"ISO-8859-1", "Où est passé le garçon qui était à côté de l'hôtel?"},
        {"ISO-8859-2", "Zażółć gęślą jaźń."},
        {"WINDOWS-1250", "Příliš žluťoučký kůň úpěl ďábelské ódy."},
        {"ISO-8859-7", "Η γρήγορη καφέ αλεπού πηδάει πάνω από τον σκύλο."},
        {"ISO-8859-9", "Pijamalı hasta yağız şoföre çabucak güvendi."},
        {"SHIFT_JIS", "私はガラスを食べられます。それは私を傷つけません。"},
        {"EUC-JP", "吾輩は猫である。名前はまだ無い。"},
        {"GB18030", "我能吞下玻璃而不伤身体。"},
        {"BIG5", "我能吞下玻璃而不傷身體。"},
        {"EUC-KR", "나는 유리를 먹을 수 있어요. 그래도 아프지 않아요."},
    };
    for (const Case& c : cases) EXPECT_EQ(decodeText(inEncoding(c.text, c.encoding)), c.text) << c.encoding;
}

TEST(BookTextDecoding, WideText) {
    // FF FE 00 00 also begins with the UTF-16LE mark, so the longer UTF-32LE mark has to win. The
    // three bytes after it do not fill a unit and are dropped. The s suffix keeps the zero bytes,
    // at which a plain literal would end.
    EXPECT_EQ(wideText("\xFF\xFE\0\0abc"s), "");
    EXPECT_EQ(wideText("<\0?\0"s), "<?");
    EXPECT_EQ(wideText("\0<\0?"s), "<?");
    EXPECT_EQ(wideText("<?xml version=\"1.0\"?>"), std::nullopt);
    // One unit without a mark is too little to decide on.
    EXPECT_EQ(wideText("<\0"s), std::nullopt);
    // After the mark, 3D F6 01 00 is read low byte first as U+1F63D.
    EXPECT_EQ(wideText("\xFF\xFE\0\0<\0\0\0\x3D\xF6\x01\0"s), "<😽");
    EXPECT_EQ(wideText("\0\0\xFE\xFF\0\0\0<\0\0\xD8\0"s), "<" + fffd);
    // Unmarked UTF-32LE: FF FF 11 00 is 0x11FFFF, above the last code point 0x10FFFF, so it is
    // replaced, and the lone last byte is dropped.
    EXPECT_EQ(wideText("<\0\0\0?\0\0\0\xFF\xFF\x11\0!"s), "<?" + fffd);
    // Two UTF-32 units that would pair as UTF-16 surrogates stay two bad units.
    EXPECT_EQ(wideText("<\0\0\0\x3D\xD8\0\0\0\xDE\0\0"s), "<" + fffd + fffd);
    // In UTF-16BE the high surrogate D800 is followed by an ordinary character, which survives;
    // the odd zero byte at the end is dropped.
    EXPECT_EQ(wideText("\xFE\xFF\0<\xD8\0\0!\0"s), "<" + fffd + "!");
}

}  // namespace
}  // namespace tolvex::BookParsers
