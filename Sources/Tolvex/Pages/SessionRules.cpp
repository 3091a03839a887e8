/*
 * Turns stored sessions into what the page shows and exports: grouped sentences, a clock reading,
 * plain text and a file name. The functions keep no state and work from their arguments alone, so
 * they can be called in any order.
 */
#include "Pages/SessionRules.hpp"

#include <cmath>
#include <cstdio>

#include "Settings/SettingsNumber.hpp"
#include "Storage/InterpreterSessionStore.hpp"
#include "Text/CodePoints.hpp"
#include "Text/Graphemes.hpp"

namespace tolvex {

namespace {

// Counted in graphemes, not bytes, and without the ".txt" added afterwards.
constexpr std::size_t longestExportName = 120;

bool sameStart(const SessionRecording& a, const SessionRecording& b) {
    return InterpreterSessionStore::recordingStart(a.url) == InterpreterSessionStore::recordingStart(b.url);
}

}  // namespace

std::vector<std::vector<SessionSentence>> SessionRules::lines(const std::vector<SessionSentence>& sentences) {
    std::vector<std::vector<SessionSentence>> lines;
    for (const SessionSentence& sentence : sentences) {
        // A skipped sentence does not end the line: one that continues after it still joins the
        // line before.
        if (sentence.source.empty() && sentence.translation.empty() && !sentence.lost) continue;
        // A line is created with one sentence in it, so back().back() is valid once lines is not
        // empty. The lost check keeps a continuing sentence from being joined to a lost phrase.
        if (!lines.empty() && !lines.back().back().lost && sentence.continuesPrevious())
            lines.back().push_back(sentence);
        else
            lines.push_back({sentence});
    }
    return lines;
}

std::string SessionRules::clock(double seconds) {
    const std::int64_t whole =
        SettingsNumber::integer(std::floor(seconds), 0, {0, 999'999'999});  // NaN and below zero give 0
    // 3725.9 s is floored to 3725 and reads "1:02:05"; 599 s reads "9:59". The upper bound gives
    // "277777:46:39", which fits the buffer and keeps the int casts in range.
    char text[32];
    if (whole < 3600)
        std::snprintf(text, sizeof text, "%d:%02d", int(whole / 60), int(whole % 60));
    else
        std::snprintf(text, sizeof text, "%d:%02d:%02d", int(whole / 3600), int(whole / 60 % 60), int(whole % 60));
    return text;
}

// The target language is put together from the session's sentences, any other comes from the
// stored translations. A language that is not stored gives empty text; with the original, the
// source and the blank line still come out.
std::string SessionRules::text(const InterpreterSession& session, const std::string& lang, bool withOriginal) {
    std::string shown;
    if (lang == session.targetLang) {
        shown = Sessions::sessionText(session, Sessions::Side::translation);
    } else if (session.translations) {
        if (const auto found = session.translations->find(lang); found != session.translations->end())
            shown = found->second.text;
    }
    if (!withOriginal) return shown;
    return Sessions::sessionText(session, Sessions::Side::source) + "\n\n" + shown;
}

std::optional<SessionRecording> SessionRules::voiceTrack(const SessionRecording& heard,
                                                         const std::vector<SessionRecording>& voice) {
    for (const SessionRecording& recording : voice)
        if (sameStart(heard, recording)) return recording;
    return std::nullopt;
}

std::string SessionRules::exportName(std::string_view title) {
    // The title was typed or recognised: it must not reach another folder or hide the file.
    std::string safe;
    // Slashes and control characters become dashes and other characters keep their own bytes:
    // "a/b" gives "a-b".
    text::forEachCodePoint(title, [&](const text::CodePoint& point) {
        const char32_t c = point.value;
        if (c == U'/' || c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F))
            safe += '-';
        else
            safe.append(title.substr(point.offset, point.length));
    });
    // Leading dots go, so "../a", by now "..-a", becomes "-a"; a title of dots alone becomes empty
    // and takes the fallback name below.
    safe.erase(0, safe.find_first_not_of('.') == std::string::npos ? safe.size() : safe.find_first_not_of('.'));
    // Cut before the trailing dots and spaces are trimmed, because the cut itself can leave one at
    // the end.
    safe = text::graphemePrefix(safe, longestExportName);
    while (!safe.empty() && (safe.back() == '.' || safe.back() == ' ')) safe.pop_back();
    return (safe.empty() ? std::string("Tolvex") : safe) + ".txt";
}

}  // namespace tolvex
