#pragma once

#include <string>
#include <string_view>

namespace tolvex::text {

// Case mapping by the rules of a locale, given as an identifier such as "tr", "tr_TR" or "tr-TR".
// The empty locale means no locale: the language-independent Unicode mappings ("I" → "i").
// Mappings may change the length: "ß" upper-cases to "SS".

std::string lowercased(std::string_view text, std::string_view locale = {});
std::string uppercased(std::string_view text, std::string_view locale = {});

// Every word begins with its title-case letter and goes on in lower case ("hello wORLD" →
// "Hello World"); words as the locale's word-break rules find them.
std::string capitalized(std::string_view text, std::string_view locale = {});

// The first character (grapheme cluster) upper- or lower-cased by the locale's rules, the rest as it is: what a
// date label needs at the start of a line ("июнь 2026" → "Июнь 2026") or inside one.
std::string withFirstUppercased(std::string_view text, std::string_view locale = {});
std::string withFirstLowercased(std::string_view text, std::string_view locale = {});

// The form for case- and diacritic-insensitive comparison and search: full Unicode case folding,
// then the text decomposed with its nonspacing marks (accents, dots, dakuten) removed, in NFC.
// "Ärger" and "arger" fold alike, and so do "straße" and "STRASSE" (ß folds to "ss").
// With a locale the text is first lower-cased by its rules, so in "tr" "I" folds to "ı".
std::string folded(std::string_view text, std::string_view locale = {});

// The form for comparison and search that ignores letter case only: lower-cased by the locale's rules, fully case
// folded, in NFC. Accents stay: "Été" and "été" fold alike, "ete" does not; "STRASSE" and "straße" fold alike.
std::string caseFolded(std::string_view text, std::string_view locale = {});

}  // namespace tolvex::text
