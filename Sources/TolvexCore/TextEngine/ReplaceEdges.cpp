/*
 * Fits a new text into the white space that stood around the old one. keep() measures the old
 * edges by comparing the old text's size with its trimmed forms, then sets the trimmed replacement
 * between them. For a terminal it also passes the edges through withoutLineBreaks and the
 * replacement through linesJoined.
 */
#include "TextEngine/ReplaceEdges.hpp"

#include "Text/CodePoints.hpp"
#include "Text/Trim.hpp"

namespace tolvex::ReplaceEdges {

namespace {

std::string withoutLineBreaks(std::string_view text) {
    std::string kept;
    text::forEachCodePoint(text, [&](const text::CodePoint& point) {
        if (!text::isNewline(point.value)) kept.append(text.substr(point.offset, point.length));
    });
    return kept;
}

// Each run of white space that holds a line break as one space; other runs as they are.
std::string linesJoined(std::string_view text) {
    std::string joined;
    std::string run;
    bool breaks = false;
    // Closes the current run, an empty one included: "a \n b  c" becomes "a b  c", as only the
    // first run holds a break.
    const auto endRun = [&] {
        joined += breaks ? std::string(" ") : run;
        run.clear();
        breaks = false;
    };
    text::forEachCodePoint(text, [&](const text::CodePoint& point) {
        if (!text::isWhitespace(point.value)) {
            endRun();
            joined.append(text.substr(point.offset, point.length));
            return;
        }
        breaks = breaks || text::isNewline(point.value);
        run.append(text.substr(point.offset, point.length));
    });
    // Without this last call white space at the end of the text would be lost.
    endRun();
    return joined;
}

}  // namespace

std::string keep(std::string_view old, std::string_view replacement, Receiver receiver) {
    const bool terminal = receiver == Receiver::terminal;
    // In a blank old text the same white space would count as both leading and trailing and go in
    // twice.
    if (text::isBlank(replacement) || text::isBlank(old))
        return terminal ? linesJoined(replacement) : std::string(replacement);
    // For old "  hi\n" and replacement "yes " this gives leading 2 and trailing 1, so an editor
    // gets "  yes\n" and a terminal "  yes".
    const std::size_t leading = old.size() - text::trimmedStart(old).size();
    const std::size_t trailing = old.size() - text::trimmedEnd(old).size();
    const std::string_view before = old.substr(0, leading);
    const std::string_view after = old.substr(old.size() - trailing);
    if (!terminal) return std::string(before) + text::trimmed(replacement) + std::string(after);
    return withoutLineBreaks(before) + linesJoined(text::trimmed(replacement)) + withoutLineBreaks(after);
}

// One walk without copies, which ends at the first line break between two words.
bool joinsLines(std::string_view replacement) {
    bool word = false;
    bool lineBreak = false;
    for (std::size_t at = 0; at < replacement.size();) {
        const text::CodePoint point = text::codePointAt(replacement, at);
        at += point.length;
        if (!text::isWhitespace(point.value)) {
            // Breaks at the edges do not count: "\na b\n" gives false, "a\nb" true.
            if (word && lineBreak) return true;
            word = true;
        } else if (word && text::isNewline(point.value)) {
            lineBreak = true;
        }
    }
    return false;
}

}  // namespace tolvex::ReplaceEdges
