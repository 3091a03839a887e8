#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "SpeechOutput/SpeechLang.hpp"

// How a Latin-script word inside Russian or Ukrainian text is spoken: the voice reads only Cyrillic, so brand
// names, acronyms and English words are rewritten in Cyrillic letters the way they are usually said. Pure
// functions over fixed tables; none fails, and any thread may call them.
namespace tolvex::SpeechText {

// A word's reading in each language with speech rules.
struct LatinReading {
    std::string_view key;
    std::string_view uk;
    std::string_view ru;

    std::string_view in(SpeechLang lang) const { return lang == SpeechLang::uk ? uk : ru; }
};

// Brands, technical terms and English function words with a fixed reading, keyed by the lowercased word.
std::span<const LatinReading> latinWords();
// Acronyms read as words, keyed by the acronym exactly as written in capitals.
std::span<const LatinReading> wordAcronyms();
// The names of the letters a to z, in order, as they are said when a word is spelled.
std::span<const std::string_view> letterNames(SpeechLang lang);

// The reading of the entry whose key is exactly `key`; nothing when there is none.
std::optional<std::string_view> latinWordReading(std::string_view key, SpeechLang lang);

// The Cyrillic reading of a word of Latin letters (it may hold apostrophes): a fixed reading for a known word
// (whatever its case) or acronym, an acronym of two to five capitals (with an optional small "s") spelled letter by
// letter and joined with "-", a camel-case word spoken part by part and joined with spaces, any other word by
// English-like letter rules.
std::string speakLatinWord(std::string_view word, SpeechLang lang);

// The reading by letter rules alone: lowercased, apostrophes dropped, letter groups and single letters read left
// to right; the Russian reading writes и for і and starts with э where the Ukrainian one starts with е.
std::string transliterateLatin(std::string_view word, SpeechLang lang);

// The word cut before every capital A-Z that follows a small a-z ("macOS" → "mac", "OS"); never an empty part.
std::vector<std::string> camelParts(std::string_view word);

}  // namespace tolvex::SpeechText
