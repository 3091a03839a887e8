/*
 * Turns a Latin-script word into Cyrillic that can be read aloud, going from the most specific
 * source to the most general. speakLatinWord tries the word table, then the acronyms read as
 * words, then letter-by-letter spelling, then a split at inner capitals, and leaves the rest to
 * transliterateLatin. That one walks the lowercased letters with readAt, which at each position
 * returns what to write and how far to move. The rules write Ukrainian-flavoured text, and
 * russified adapts it at the end when the language is Russian.
 */
#include "SpeechOutput/SpeechTextLatin.hpp"

#include <algorithm>
#include <array>

#include "Text/CaseMapping.hpp"
#include "Text/JSCompat.hpp"
#include "Text/Utf16.hpp"

namespace tolvex::SpeechText {

namespace {

// Columns are the key, the Ukrainian reading and the Russian one. Keys must be lowercase and
// without hyphens, because that is how the callers look them up; an entry such as "Wi-Fi" would
// never be found. The array size has to grow with the table.
constexpr std::array<LatinReading, 49> latinWordTable{{
    {"google", "ґуґл", "гугл"},
    {"youtube", "ютуб", "ютуб"},
    {"iphone", "айфон", "айфон"},
    {"ipad", "айпед", "айпэд"},
    {"apple", "еппл", "эппл"},
    {"microsoft", "майкрософт", "майкрософт"},
    {"windows", "віндовс", "виндоус"},
    {"openai", "оупен ей ай", "опен эй ай"},
    {"chatgpt", "чат джі пі ті", "чат джи пи ти"},
    {"chrome", "хром", "хром"},
    {"facebook", "фейсбук", "фейсбук"},
    {"instagram", "інстаграм", "инстаграм"},
    {"telegram", "телеграм", "телеграм"},
    {"whatsapp", "вотсап", "ватсап"},
    {"zoom", "зум", "зум"},
    {"slack", "слек", "слэк"},
    {"amazon", "амазон", "амазон"},
    {"netflix", "нетфлікс", "нетфликс"},
    {"twitter", "твіттер", "твиттер"},
    {"linux", "лінукс", "линукс"},
    {"macos", "мак оу ес", "мак о эс"},
    {"ios", "ай оу ес", "ай о эс"},
    {"android", "андроїд", "андроид"},
    {"github", "ґітхаб", "гитхаб"},
    {"python", "пайтон", "пайтон"},
    {"javascript", "джаваскрипт", "джаваскрипт"},
    {"docker", "докер", "докер"},
    {"nvidia", "енвідіа", "энвидиа"},
    {"samsung", "самсунг", "самсунг"},
    {"covid", "ковід", "ковид"},
    {"wifi", "вай-фай", "вай-фай"},
    {"online", "онлайн", "онлайн"},
    {"offline", "офлайн", "офлайн"},
    {"email", "імейл", "имейл"},
    {"ok", "окей", "окей"},
    {"okay", "окей", "окей"},
    {"startup", "стартап", "стартап"},
    {"feedback", "фідбек", "фидбэк"},
    {"deadline", "дедлайн", "дедлайн"},
    {"meeting", "мітинг", "митинг"},
    {"update", "апдейт", "апдейт"},
    {"deploy", "деплой", "деплой"},
    {"backend", "бекенд", "бэкенд"},
    {"frontend", "фронтенд", "фронтенд"},
    {"feature", "фіча", "фича"},
    {"bug", "баг", "баг"},
    {"the", "зе", "зе"},
    {"and", "енд", "энд"},
    {"of", "оф", "оф"},
}};

// Compared exactly as written, so these match only in capitals: "NATO" is found, "Nato" goes on to
// the later steps.
constexpr std::array<LatinReading, 8> wordAcronymTable{{
    {"NATO", "нато", "нато"},
    {"NASA", "наса", "наса"},
    {"UNESCO", "юнеско", "юнеско"},
    {"UNICEF", "юнісеф", "юнисеф"},
    {"OPEC", "опек", "опек"},
    {"FIFA", "фіфа", "фифа"},
    {"IKEA", "ікеа", "икеа"},
    {"COVID", "ковід", "ковид"},
}};

// Indexed by letter - 'a' in spelled, so both lists must stay in alphabetical order with all 26
// names.
constexpr std::array<std::string_view, 26> ukLetterNames{
    "ей", "бі", "сі", "ді",  "і",  "еф", "джі", "ейч", "ай", "джей",   "кей", "ел",  "ем",
    "ен", "оу", "пі", "к'ю", "ар", "ес", "ті",  "ю",   "ві", "дабл-ю", "екс", "вай", "зед",
};
constexpr std::array<std::string_view, 26> ruLetterNames{
    "эй", "би", "си", "ди",  "и",  "эф", "джи", "эйч", "ай", "джей",   "кей", "эл",  "эм",
    "эн", "оу", "пи", "кью", "ар", "эс", "ти",  "ю",   "ви", "дабл-ю", "экс", "уай", "зед",
};

// Consonants read as one plain letter when no rule takes them.
constexpr std::array<std::pair<char, std::string_view>, 13> latinLetter{{
    {'b', "б"},
    {'d', "д"},
    {'f', "ф"},
    {'k', "к"},
    {'l', "л"},
    {'m', "м"},
    {'n', "н"},
    {'p', "п"},
    {'r', "р"},
    {'s', "с"},
    {'t', "т"},
    {'v', "в"},
    {'z', "з"},
}};

// "y" counts as a vowel, and so "type" has a vowel before its final "e" and loses it: "тіп".
constexpr std::string_view vowels = "aeiouy";
constexpr std::string_view allConsonants = "bcdfghjklmnpqrstvwxz";
// The consonants that close a vowel-consonant-e ending ("make", "cute"): not h, j, q, w or x.
constexpr std::string_view closingConsonants = "bcdfgklmnprstvz";

// Stands in the letter rules for a character outside ASCII: no rule reads it and it writes nothing.
constexpr char unreadable = '\x01';

// A letter group of the rules, tried in table order on the rest of the word.
struct LetterGroup {
    // startsWith fits anywhere, wholeRest only when the group ends the word, and
    // wholeRestAfterVowel also needs a vowel somewhere earlier in it.
    enum class Fit { startsWith, wholeRest, wholeRestAfterVowel };
    std::string_view letters;
    Fit fit;
    std::string_view writes;
};

using Fit = LetterGroup::Fit;
// The first row that fits wins. This matters for "ow" and "ey", which appear twice with the
// end-of-word row first: "snow" gives "сноу" and "town" gives "таун". With the rows swapped, the
// end-of-word reading would never be reached. No other row begins with the letters of another, but
// a new one that does must be placed with care.
constexpr std::array<LetterGroup, 35> letterGroups{{
    {"tion", Fit::startsWith, "шн"},
    {"sion", Fit::startsWith, "жн"},
    {"ture", Fit::startsWith, "чер"},
    {"eigh", Fit::startsWith, "ей"},
    {"igh", Fit::startsWith, "ай"},
    {"tch", Fit::startsWith, "ч"},
    {"sch", Fit::startsWith, "ск"},
    {"ch", Fit::startsWith, "ч"},
    {"sh", Fit::startsWith, "ш"},
    {"th", Fit::startsWith, "т"},
    {"ph", Fit::startsWith, "ф"},
    {"wh", Fit::startsWith, "в"},
    {"ck", Fit::startsWith, "к"},
    {"qu", Fit::startsWith, "кв"},
    {"dg", Fit::startsWith, "дж"},
    {"gh", Fit::startsWith, ""},
    {"ge", Fit::wholeRestAfterVowel, "дж"},
    {"ee", Fit::startsWith, "і"},
    {"ea", Fit::startsWith, "і"},
    {"ie", Fit::startsWith, "і"},
    {"oo", Fit::startsWith, "у"},
    {"ou", Fit::startsWith, "ау"},
    {"ow", Fit::wholeRest, "оу"},
    {"ow", Fit::startsWith, "ау"},
    {"ai", Fit::startsWith, "ей"},
    {"ay", Fit::startsWith, "ей"},
    {"ey", Fit::wholeRest, "і"},
    {"ey", Fit::startsWith, "ей"},
    {"oa", Fit::startsWith, "оу"},
    {"oi", Fit::startsWith, "ой"},
    {"oy", Fit::startsWith, "ой"},
    {"au", Fit::startsWith, "о"},
    {"aw", Fit::startsWith, "о"},
    {"ew", Fit::startsWith, "ю"},
    {"ue", Fit::wholeRest, "ю"},
}};

// Words whose opening "th" is voiced and written "з". The pattern spans the whole word, so "this"
// gives "зіс" while "thin" falls to the "th" group and starts with "т".
const text::Regex& theWords() {
    static const text::Regex pattern = JSCompat::regex("^th(e|is|at|ere|ey|em|en|ose|ese|us)?$");
    return pattern;
}

// Two to five capitals with an optional small plural "s", as in "USB" or "PCs". A single capital
// or a longer run does not match and is left to the later steps.
const text::Regex& acronym() {
    static const text::Regex pattern = JSCompat::regex("^[A-Z]{2,5}s?$");
    return pattern;
}

const text::Regex& pluralS() {
    static const text::Regex pattern = JSCompat::regex("s$");
    return pattern;
}

const text::Regex& apostrophes() {
    static const text::Regex pattern = JSCompat::regex("['’]");
    return pattern;
}

// singleLetter uses '\0' for "no such letter", which belongs to no set.
bool isIn(std::string_view set, char c) { return c != '\0' && set.find(c) != std::string_view::npos; }

// Compares keys exactly, so the caller must bring the key in the letter case of the table.
std::optional<std::string_view> lookUp(std::span<const LatinReading> table, std::string_view key, SpeechLang lang) {
    const auto entry = std::ranges::find(table, key, &LatinReading::key);
    if (entry == table.end()) return std::nullopt;
    return entry->in(lang);
}

// The lowercased word without apostrophes, one character per UTF-16 unit, anything outside ASCII unreadable.
std::string ruleLetters(std::string_view word) {
    const std::string lowered = apostrophes().replaceAll(text::lowercased(word), "");
    std::string letters;
    // An unreadable character keeps its place, so the letters on either side of it are not joined
    // into a group that the word does not have.
    for (const char16_t unit : text::toUtf16(lowered)) letters += unit <= 127 ? static_cast<char>(unit) : unreadable;
    return letters;
}

// Looks at all letters before the position, not just the one next to it.
bool vowelBefore(std::string_view letters, std::size_t position) {
    return std::ranges::any_of(letters.substr(0, position), [](char c) { return isIn(vowels, c); });
}

bool groupFits(const LetterGroup& group, std::string_view letters, std::size_t at) {
    const std::string_view rest = letters.substr(at);
    switch (group.fit) {
        case Fit::startsWith:
            return rest.starts_with(group.letters);
        case Fit::wholeRest:
            return rest == group.letters;
        case Fit::wholeRestAfterVowel:
            return rest == group.letters && vowelBefore(letters, at);
    }
    return false;
}

// The reading of the single letter at `at`.
std::string_view singleLetter(std::string_view letters, std::size_t at) {
    const std::size_t n = letters.size();
    const char c = letters[at];
    const char next = at + 1 < n ? letters[at + 1] : '\0';
    const char afterNext = at + 2 < n ? letters[at + 2] : '\0';
    // A vowel, one closing consonant and a final "e": the vowel says its own name.
    const bool magic = at + 3 == n && isIn(vowels, c) && isIn(closingConsonants, next) && afterNext == 'e';
    switch (c) {
        case 'a':
            return magic ? "ей" : "а";
        case 'e':
            return magic ? "і" : "е";
        case 'i':
            return magic ? "ай" : "і";
        case 'o':
            return magic ? "оу" : "о";
        case 'u':
            // "u" has three readings. In "cute" it is "ю" by the silent-e rule; in "cup" a
            // consonant and then the end follow, so it is "а"; in "music" a vowel comes after the
            // consonant, so it is "у". At the end of a word there is no next consonant and it is
            // "у" as well.
            if (magic) return "ю";
            if (isIn(allConsonants, next) && (afterNext == '\0' || isIn(allConsonants, afterNext))) return "а";
            return "у";
        case 'y':
            return at == 0 ? "й" : "і";
        case 'c':
            // Softens before e, i and y. In "accent" the first "c" is followed by "c" and gives
            // "к", the second by "e" and gives "с": "аксент".
            return next == 'e' || next == 'i' || next == 'y' ? "с" : "к";
        case 'g':
            return "г";
        case 'j':
            return "дж";
        case 'x':
            return at == 0 ? "з" : "кс";
        case 'h':
            return "х";
        case 'w':
            return "в";
        case 'q':
            return "к";
        default:
            break;
    }
    const auto plain = std::ranges::find(latinLetter, c, &std::pair<char, std::string_view>::first);
    // Reached with no entry for an unreadable character, which then writes nothing.
    return plain == latinLetter.end() ? std::string_view() : plain->second;
}

// One step of the rules at `at`: what it writes and how many letters it reads.
std::pair<std::string_view, std::size_t> readAt(std::string_view letters, std::size_t at) {
    // Each return below reads at least one letter, which is what makes the loop in
    // transliterateLatin end; a new rule must keep to that.
    const std::size_t n = letters.size();
    const char c = letters[at];
    // Of a doubled consonant only the second letter is read; "cc" is read twice ("accent").
    if (at + 1 < n && isIn(allConsonants, c) && letters[at + 1] == c && c != 'c') return {"", 1};
    if (at == 0) {
        // Rules for the start of a word, tried before the groups: "know" drops its "k" and gives
        // "ноу".
        if (letters.starts_with("kn")) return {"н", 2};
        if (letters.starts_with("wr")) return {"р", 2};
        if (letters.starts_with("th") && theWords().search(letters)) return {"з", 2};
    }
    for (const LetterGroup& group : letterGroups)
        if (groupFits(group, letters, at)) return {group.writes, group.letters.size()};
    // A final "e" is silent once the word has had a vowel: "make" is "мейк". In "me" there is none
    // before it, so the "e" is read.
    if (c == 'e' && at > 0 && at + 1 == n && vowelBefore(letters, at)) return {"", 1};
    return {singleLetter(letters, at), 1};
}

const text::Regex& ukrainianI() {
    static const text::Regex pattern = JSCompat::regex("і");
    return pattern;
}

// The Ukrainian-flavoured reading made Russian. (The rules never write ґ, so it needs no counterpart here.)
std::string russified(std::string_view ukrainian) {
    std::string reading = ukrainianI().replaceAll(ukrainian, "и");
    // Only at the start of the reading: "edit" is first "едіт", then "едит", then "эдит". The
    // letter takes two bytes in UTF-8, hence the size of the literal and not 1.
    if (reading.starts_with("е")) reading.replace(0, std::string_view("е").size(), "э");
    return reading;
}

std::string spelled(std::string_view capitals, SpeechLang lang) {
    // The plural "s" must go before lowercasing: the pattern sees only a small "s", so "PCs"
    // becomes "pc" but "DNS" keeps its last letter.
    const std::string letters =
        text::lowercased(JSCompat::replace(capitals, pluralS(), false, [](const JSCompat::Match&) { return ""; }));
    const auto names = letterNames(lang);
    std::string out;
    for (std::size_t i = 0; i < letters.size(); ++i) {
        // Hyphens stand between the letter names: "USB" in Ukrainian is "ю-ес-бі".
        if (i > 0) out += '-';
        if (letters[i] >= 'a' && letters[i] <= 'z') out += names[static_cast<std::size_t>(letters[i] - 'a')];
    }
    return out;
}

}  // namespace

std::span<const LatinReading> latinWords() { return latinWordTable; }

std::span<const LatinReading> wordAcronyms() { return wordAcronymTable; }

std::span<const std::string_view> letterNames(SpeechLang lang) {
    return lang == SpeechLang::uk ? std::span(ukLetterNames) : std::span(ruLetterNames);
}

// Expects a key already lowercased and free of hyphens; speakLatinWord does its own lowercasing.
std::optional<std::string_view> latinWordReading(std::string_view key, SpeechLang lang) {
    return lookUp(latinWordTable, key, lang);
}

std::string speakLatinWord(std::string_view word, SpeechLang lang) {
    if (const auto known = lookUp(latinWordTable, text::lowercased(word), lang)) return std::string(*known);
    // Must come before the acronym test, which also matches "NATO" and would spell it out.
    if (const auto known = lookUp(wordAcronymTable, word, lang)) return std::string(*known);
    if (acronym().search(word)) return spelled(word, lang);
    const auto parts = camelParts(word);
    // A word without an inner boundary comes back as a single part equal to itself, so it has to
    // go to the rules here; recursing on it would never end.
    if (parts.size() < 2) return transliterateLatin(word, lang);
    std::string out;
    for (const std::string& part : parts) {
        if (!out.empty()) out += ' ';
        // Each part passes through all the steps again, so tables and spelling work inside a
        // compound: "MyUSB" is "My" by the rules and "USB" letter by letter, "мі ю-ес-бі".
        out += speakLatinWord(part, lang);
    }
    return out;
}

std::string transliterateLatin(std::string_view word, SpeechLang lang) {
    const std::string letters = ruleLetters(word);
    std::string out;
    for (std::size_t at = 0; at < letters.size();) {
        const auto [writes, length] = readAt(letters, at);
        out += writes;
        at += length;
    }
    // Done once on the finished reading, since russified treats the first letter of the word
    // differently from the others.
    return lang == SpeechLang::ru ? russified(out) : out;
}

std::vector<std::string> camelParts(std::string_view word) {
    // Byte by byte: the boundary letters are ASCII, which UTF-8 and UTF-16 both hold as one unit.
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t at = 1; at < word.size(); ++at) {
        // Splits only where a small letter meets a capital: "FeedbackForm" gives "Feedback" and
        // "Form", while a run of capitals such as "USBPort" stays whole.
        const bool boundary = word[at] >= 'A' && word[at] <= 'Z' && word[at - 1] >= 'a' && word[at - 1] <= 'z';
        if (!boundary) continue;
        parts.emplace_back(word.substr(start, at - start));
        start = at;
    }
    // The tail after the last boundary, or the whole word when there was none. An empty word gives
    // no parts.
    if (start < word.size()) parts.emplace_back(word.substr(start));
    return parts;
}

}  // namespace tolvex::SpeechText
