#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "SpeechOutput/SpeechLang.hpp"

// Numbers written with a hyphenated ending ("5-го", "2-х", "1-ша") spoken in the form the ending asks for. Pure
// functions; none fails, and any thread may call them.
namespace tolvex::SpeechText {

// A cardinal in an oblique case asked for by the ending: "х" (genitive: двух), "мя" and "ми" (instrumental: тремя),
// and in Russian "ти" (пяти, пятидесяти). Nothing when the ending does not ask for a counted form of n.
std::optional<std::string> countedForm(int n, std::string_view ending, SpeechLang lang);

// The words of n (1-9999) with a lowercase written ending: a counted form where there is one, else the ordinal
// whose last word takes the ending rebuilt for its stem (пятого, третьего, перша). Nothing when the ending is not
// known, so the caller keeps the text as written.
std::optional<std::string> ordinalForm(int n, std::string_view ending, SpeechLang lang);

}  // namespace tolvex::SpeechText
