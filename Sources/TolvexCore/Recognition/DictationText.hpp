#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The text and language side of the dictation helpers: cleaning what a recogniser printed, joining and
// capitalising dictated text, and choosing the language of a recognition. Languages are lowercase codes.
namespace tolvex::Dictation {

using Scores = std::map<std::string, double>;

// Drops noise tags, continuation captions and subtitle credits, collapses white space and trims.
std::string cleanTranscript(std::string_view text);

// Removes subtitle credits that a recogniser invents at the start or end, until nothing changes.
std::string dropSubtitleCredits(std::string_view text);

// Cuts a recogniser's loops: everything from the first repeated sentence, and everything after the first copy
// of a group of up to eight words said three times in a row. White space comes back collapsed.
std::string trimRepetitions(std::string_view text);

// Drops a last sentence of three or more words that repeats the one before it.
std::string dropRepeatedEnd(std::string_view text);

// Upper-cases the first letter by the language's rules ("en" when absent), unless it starts a word with a capital
// inside it or is not lowercase.
std::string capitalStart(std::string_view text, const std::optional<std::string>& language);

// The separator between text already present and new text: "" or " ".
std::string glue(const std::optional<std::string>& before, std::string_view text);

// Whether a text looks unpunctuated.
bool lacksMarks(std::string_view text);

// The one language all pieces were recognised in; nothing when any is absent or they differ.
std::optional<std::string> spokenLanguage(const std::vector<std::optional<std::string>>& languages);

// The language of a recognition among the user's main and extra languages.
std::string pickLanguage(const Scores& scores, const std::string& main, const std::vector<std::string>& extras);

// The language of a recognition in automatic mode.
std::string pickAutoLanguage(const Scores& scores, const std::string& guess, const std::set<std::string>& known,
                             const std::set<std::string>& supported);

// The language of the live preview; nothing when it is not known yet.
std::optional<std::string> draftLanguage(const std::string& main, const std::vector<std::string>& extras,
                                         const std::optional<std::string>& last);

// Whether the live preview runs language detection now.
bool draftDetects(bool languageKnown, bool several, std::int64_t heard, std::optional<std::int64_t> detectedAt,
                  int rate);

// Whether the language detected for the preview still holds.
bool draftLanguageHolds(std::optional<std::int64_t> detectedAt, std::int64_t recorded, int rate);

// The language with the greatest score (the first in code order among equals); "" for no scores.
std::string topLanguage(const Scores& scores);

// The main language and the extra ones from the system's preferred identifiers; ("en", none) when no identifier
// is supported.
std::pair<std::string, std::vector<std::string>> languagesFromSystem(const std::vector<std::string>& preferred,
                                                                     const std::vector<std::string>& supported);

// The language to translate into by default for someone who speaks `main` and `extras`: never the one they speak
// when they speak another (the first extra that differs), else English, else (they speak English alone) `fallback`.
std::string translationTarget(const std::string& main, const std::vector<std::string>& extras,
                              const std::string& fallback);

}  // namespace tolvex::Dictation
