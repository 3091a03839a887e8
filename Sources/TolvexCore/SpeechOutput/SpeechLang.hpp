#pragma once

#include <array>
#include <string_view>

namespace tolvex {

// A language whose text is rewritten into speakable words before synthesis; the key of every speech-word table.
enum class SpeechLang { ru, uk };

// "ru", "uk".
constexpr std::string_view rawValue(SpeechLang lang) { return lang == SpeechLang::ru ? "ru" : "uk"; }

namespace SpeechLangs {

inline constexpr std::array<SpeechLang, 2> allCases{SpeechLang::ru, SpeechLang::uk};

}  // namespace SpeechLangs

}  // namespace tolvex
