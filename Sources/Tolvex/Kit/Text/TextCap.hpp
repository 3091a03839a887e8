#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <string_view>

namespace tolvex {

class Localizer;

// How much of a text one kit text view lays out: a paragraph is laid out whole whenever it changes, its width
// changes or it is first painted, so a text of any length would hold the main thread as long as it takes. Past the
// cap a view shows the start of the text and a link that opens the whole of it.
class TextCap {
public:
    // UTF-16 units laid out at most; a paragraph this long lays out in a few milliseconds (bench_spoken_words).
    static constexpr int limit = 2000;

    // Where a text longer than `limit` is cut: at most `limit` units in, at the start of a character, after the last
    // white space of the last tenth when there is one there. The text's length when it is no longer.
    static int cut(const QString& text, int limit = TextCap::limit);

    // How many characters the link names: the text's characters (grapheme clusters) up to `countedWhole` bytes;
    // past that its code points, which differ only where marks or emoji join, since counting characters takes
    // some 60 ms a megabyte.
    static std::int64_t characters(std::string_view text);
    static constexpr std::size_t countedWhole = 64 * 1024;

    // The link's words: "Show all (60,000 characters)" for a text of that many characters, by the interface
    // language's plural rules.
    static QString showAll(std::int64_t characters);
    // The interface texts the link's words come from; the app sets them once. Without them the
    // keys stand in.
    static void setTexts(const Localizer* texts);
    // Unsets them when they are these, as the texts' owner goes.
    static void forgetTexts(const Localizer* texts);
    // The words of the viewer of a whole text: its title and its copy button, before and after copying.
    static QString text(const std::string& key);
};

}  // namespace tolvex
