/*
 * Cleans a model's answer and decides whether it may stand for the user's text. cleanModelText
 * strips the wrapping around an answer; normalizeDictationCleanup then checks the length alone,
 * while normalizeCorrection also undoes additions and alphabet swaps and refuses an answer that
 * changes too much. A second group tells languages apart: scripts() counts letters per writing
 * script, and the tests for a text's script or language build on those counts, on telltale letters
 * and words and on a recognizer passed in. The patterns and word sets are built on first use and
 * shared by later calls.
 */
#include "TextEngine/TextAssist.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <iterator>
#include <ostream>
#include <set>

#include "LanguageModels/ModelClient.hpp"
#include "Text/CaseMapping.hpp"
#include "Text/CodePoints.hpp"
#include "Text/Graphemes.hpp"
#include "Text/JSCompat.hpp"
#include "Text/Regex.hpp"
#include "Text/Trim.hpp"
#include "Text/Utf16.hpp"
#include "TextEngine/TextLanguage.hpp"
#include "TextEngine/TokenPatterns.hpp"
#include "TextEngine/WordDiff.hpp"

namespace tolvex::TextAssist {

namespace {

// Both bounds are inclusive. A range may also span signs, as the first one does "[" and "×"; they
// are never looked up, because scripts() asks only about alphabetic code points.
struct ScriptRange {
    char32_t first;
    char32_t last;
    WritingScript script;
};

// The first range that holds a letter gives its script.
constexpr std::array scriptRanges{
    ScriptRange{0x0041, 0x024F, WritingScript::latin},    ScriptRange{0x1E00, 0x1EFF, WritingScript::latin},
    ScriptRange{0x0400, 0x052F, WritingScript::cyrillic}, ScriptRange{0x0370, 0x03FF, WritingScript::greek},
    ScriptRange{0x0600, 0x06FF, WritingScript::arabic},   ScriptRange{0x1F00, 0x1FFF, WritingScript::greek},
    ScriptRange{0xFE70, 0xFEFF, WritingScript::arabic},   ScriptRange{0xFB50, 0xFDFF, WritingScript::arabic},
    ScriptRange{0x0750, 0x077F, WritingScript::arabic},   ScriptRange{0x0900, 0x097F, WritingScript::devanagari},
    ScriptRange{0xAC00, 0xD7AF, WritingScript::hangul},   ScriptRange{0x3130, 0x318F, WritingScript::hangul},
    ScriptRange{0x1100, 0x11FF, WritingScript::hangul},   ScriptRange{0x3040, 0x30FF, WritingScript::japanese},
    ScriptRange{0x3400, 0x4DBF, WritingScript::japanese}, ScriptRange{0x4E00, 0x9FFF, WritingScript::japanese},
    ScriptRange{0xFF66, 0xFF9F, WritingScript::japanese},
};

bool isAlphabetic(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC); }

std::optional<WritingScript> scriptOf(char32_t letter) {
    for (const ScriptRange& range : scriptRanges)
        if (letter >= range.first && letter <= range.last) return range.script;
    return std::nullopt;
}

// The letter sets passed in are lower case, so callers lower-case the text first.
bool holdsAny(std::string_view text, std::u32string_view letters) {
    bool found = false;
    text::forEachCodePoint(
        text, [&](text::CodePoint point) { found = found || letters.find(point.value) != std::u32string_view::npos; });
    return found;
}

// Lower-case letter sets that tell Ukrainian and Russian apart.
constexpr std::u32string_view ukrainianLetters = U"іїєґ";
constexpr std::u32string_view russianLetters = U"ыэъё";     // for a change of language
constexpr std::u32string_view russianTestLetters = U"ыэё";  // for the language test (Bulgarian has ъ)

// Words that point to Russian even when spelled without a letter of russianLetters, such as "как"
// or "его".
const std::set<std::string>& russianWords() {
    static const std::set<std::string> words{"и", "что", "это", "еще", "ещё", "как", "его", "когда", "только"};
    return words;
}

// The counterpart for Ukrainian: "коли" and "його" hold no letter of ukrainianLetters and are
// caught only here.
const std::set<std::string>& ukrainianWords() {
    static const std::set<std::string> words{"що", "це", "коли", "тільки", "його"};
    return words;
}

// The words of a lower-cased text: the pieces between characters that are not letters.
std::set<std::string> wordSet(std::string_view lower) {
    std::set<std::string> words;
    std::string word;
    text::forEachCodePoint(lower, [&](text::CodePoint point) {
        if (text::isLetter(point.value)) {
            word.append(lower.substr(point.offset, point.length));
        } else if (!word.empty()) {
            words.insert(std::move(word));
            // A moved-from string has unspecified content, so clear() is what makes the next word
            // start empty.
            word.clear();
        }
    });
    // A word that runs up to the end of the text has no separator after it to close it.
    if (!word.empty()) words.insert(std::move(word));
    return words;
}

bool bringsWordOf(const std::set<std::string>& newWords, const std::set<std::string>& language) {
    return std::ranges::any_of(newWords, [&](const std::string& word) { return language.contains(word); });
}

enum class Alphabet { latin, cyrillic, other };

// Only Latin letters, only Cyrillic letters, or neither or both.
Alphabet alphabetOf(std::string_view text) {
    static const text::Regex latin(R"(\p{Script=Latin})");
    static const text::Regex cyrillic(R"(\p{Script=Cyrillic})");
    const bool hasLatin = latin.search(text);
    const bool hasCyrillic = cyrillic.search(text);
    // Equal flags mean both alphabets or neither: "iPhone-ом" and "42" both give other.
    if (hasLatin == hasCyrillic) return Alphabet::other;
    return hasLatin ? Alphabet::latin : Alphabet::cyrillic;
}

bool isOneOf(std::string_view character, std::initializer_list<std::string_view> set) {
    return std::ranges::find(set, character) != set.end();
}

// The first and the last character (grapheme) of a text with at least two.
std::optional<std::pair<std::string_view, std::string_view>> ends(std::string_view text) {
    const auto bounds = text::graphemeBoundaries(text);
    // The boundaries include the start and the end, so two characters give three of them. A lone
    // quotation mark therefore never counts as a pair. The views returned point into the text
    // passed in.
    if (bounds.size() < 3) return std::nullopt;
    return std::pair{text.substr(0, bounds[1]), text.substr(bounds[bounds.size() - 2])};
}

std::string withoutMatches(const std::string& text, const text::Regex& pattern) { return pattern.replaceAll(text, ""); }

// The text without white space other than line breaks at either end.
std::string trimmedWithinLine(std::string_view text) {
    // These start values are crossed on purpose: when nothing but spaces is found, begin stays at
    // or above end and the result is empty. Line breaks count as content here, so " a b\n " gives
    // "a b\n".
    std::size_t begin = text.size();
    std::size_t end = 0;
    text::forEachCodePoint(text, [&](text::CodePoint point) {
        if (text::isWhitespace(point.value) && !text::isNewline(point.value)) return;
        begin = std::min(begin, point.offset);
        end = point.offset + point.length;
    });
    return begin < end ? std::string(text.substr(begin, end - begin)) : std::string();
}

// The trimmed text without `mark` at its very end (ASCII letters of any case). Unlike a pattern that starts with
// \s*, linear however much white space the text holds; the caller trims what stood before the mark.
std::string withoutClosing(std::string text, std::string_view mark) {
    const auto sameLetter = [](char a, char b) { return std::tolower(a) == std::tolower(b); };
    if (text.size() >= mark.size() &&
        std::ranges::equal(std::string_view(text).substr(text.size() - mark.size()), mark, sameLetter))
        text.resize(text.size() - mark.size());
    return text;
}

// Whether the text's first line ends with a colon, as a heading or the lead of a list does.
bool firstLineEndsWithColon(std::string_view text) {
    const std::string trimmed = text::trimmed(text);
    // With no line break find() gives npos and substr takes the whole text, so a single line is
    // judged as it stands.
    return text::trimmed(std::string_view(trimmed).substr(0, trimmed.find('\n'))).ends_with(':');
}

std::size_t wordCount(std::string_view text) { return tokenRegex().allMatches(text).size(); }

// The lower-cased letters and digits of a text with their combining marks, one character each.
std::vector<std::string> letterCharacters(std::string_view text) {
    static const text::Regex others = JSCompat::regex(R"([^\p{L}\p{M}\p{N}]+)");
    const std::string letters = withoutMatches(text::lowercased(text, "en_US_POSIX"), others);
    const std::vector<std::size_t> bounds = text::graphemeBoundaries(letters);
    std::vector<std::string> characters;
    // There is one boundary more than there are characters. Writing the test as k + 1 < size keeps
    // it right for an empty list, where size - 1 would wrap around.
    for (std::size_t k = 0; k + 1 < bounds.size(); ++k)
        characters.push_back(letters.substr(bounds[k], bounds[k + 1] - bounds[k]));
    return characters;
}

// Whether the unit is an emoji Unicode recommends for general use: a single one, a keycap, a flag, a modifier or a
// joiner sequence.
bool isEmoji(std::string_view unit) {
    const std::u16string units = text::toUtf16(unit);
    return u_stringHasBinaryProperty(units.data(), static_cast<std::int32_t>(units.size()), UCHAR_RGI_EMOJI);
}

// Whether a unit of a correction's size is the author's to keep: an emoji (a keycap too, though it starts with a
// digit) or any character outside words but one ASCII punctuation mark, the kind proofreading fixes. Emoji
// sequences, flags, symbols such as © or ≤ and the punctuation of other scripts such as « or 。 are never the
// model's to take away or alter.
bool belongsToAuthor(std::string_view unit) {
    if (isEmoji(unit)) return true;
    const char32_t first = text::codePointAt(unit, 0).value;
    if (U_GET_GC_MASK(first) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) return false;
    // Size is in UTF-8 bytes, so a unit of more than one byte is not a plain ASCII character: "©"
    // is the author's, "," is not. Among single bytes u_ispunct accepts only the punctuation
    // categories, which leaves symbols such as "+" and "$" to the author too.
    return unit.size() > 1 || !u_ispunct(static_cast<UChar32>(first));
}

// Whether a correction changes few enough words and other characters of the original, or else keeps close enough
// to its letters; never when it takes away or alters a unit that belongs to the author.
bool isSmallChange(const std::string& original, const std::string& corrected) {
    std::size_t changed = 0;
    for (const DiffOp& run : diffTokens(original, corrected)) {
        if (run.kind == DiffOp::Kind::same) continue;
        for (const text::RegexMatch& unit : changeUnitRegex().allMatches(run.text)) {
            // Only a deletion can harm the author's units; an emoji or symbol the model adds is
            // merely counted.
            if (run.kind == DiffOp::Kind::del && belongsToAuthor(unit.text())) return false;
            // Deleted and inserted units count separately, so replacing one word by another costs
            // two.
            ++changed;
        }
    }
    // Ten words allow 12 units, about six replaced words; a text of three words allows 4.
    if (changed <= changeAllowance(wordCount(original), 120, 4)) return true;
    // The second chance is for short or badly misspelled texts. Three words all respelled make 6
    // units against an allowance of 4, yet pass if the edits come to at most a quarter of the
    // original's letters, such as 4 edits in 16.
    const std::vector<std::string> letters = letterCharacters(original);
    // Without letters two texts that differ only in signs would pass below with a distance of 0.
    if (letters.empty()) return false;
    return editDistance(letters, letterCharacters(corrected)) * 4 <= letters.size();
}

}  // namespace

namespace WritingScripts {

// Codes not listed here, unknown ones included, count as Latin. The three Cyrillic languages share
// one script and are told apart by their letters in isWritten.
WritingScript of(std::string_view code) {
    if (code == "ru" || code == "uk" || code == "bg") return WritingScript::cyrillic;
    if (code == "el") return WritingScript::greek;
    if (code == "ar") return WritingScript::arabic;
    if (code == "hi") return WritingScript::devanagari;
    if (code == "ko") return WritingScript::hangul;
    if (code == "ja") return WritingScript::japanese;
    return WritingScript::latin;
}

}  // namespace WritingScripts

std::ostream& operator<<(std::ostream& out, WritingScript script) {
    // The names must stand in the order of the enum's values, because the value serves as the
    // index.
    static constexpr std::array names{"latin", "cyrillic", "greek", "arabic", "devanagari", "hangul", "japanese"};
    const auto index = std::size_t(script);
    return index < names.size() ? out << names[index] : out << "script " << index;
}

ScriptCounts scripts(std::string_view text) {
    ScriptCounts found;
    text::forEachCodePoint(text, [&](text::CodePoint point) {
        if (!isAlphabetic(point.value)) return;
        ++found.letters;
        // A letter outside the table, such as a Hebrew one, still raises the total and so weighs
        // against a majority. A script gets an entry only once a letter of it is found;
        // mixesScripts relies on that when it counts the entries.
        if (const auto script = scriptOf(point.value)) ++found.counts[*script];
    });
    return found;
}

std::optional<WritingScript> mainScript(std::string_view text) {
    const ScriptCounts found = scripts(text);
    for (const auto& [script, count] : found.counts)
        if (count * 2 > found.letters) return script;
    return std::nullopt;
}

bool isWritten(std::string_view text, std::string_view code) {
    const WritingScript script = WritingScripts::of(code);
    const ScriptCounts found = scripts(text);
    const auto counted = found.counts.find(script);
    const std::size_t inScript = counted != found.counts.end() ? counted->second : 0;
    // A Latin language needs every letter to be Latin; another needs 60 %, so 6 Greek letters of
    // 10 are enough for "el" and leave room for foreign names. A text without letters gets past
    // this line, since 0 is compared with 0.
    if (script == WritingScript::latin ? inScript != found.letters : inScript * 10 < found.letters * 6) return false;
    const std::string lower = text::lowercased(text);
    const bool ukrainian = holdsAny(lower, ukrainianLetters);
    const bool russian = holdsAny(lower, russianTestLetters);
    // Ukrainian and Russian each need a telltale letter, and Bulgarian the absence of them all.
    // "код" is therefore written in "bg" but in neither "uk" nor "ru", and a text with letters of
    // both sets is not "ru".
    if (code == "uk") return ukrainian;
    if (code == "ru") return russian && !ukrainian;
    if (code == "bg") return !ukrainian && !russian;
    return true;
}

std::optional<std::string> languageOfScript(std::string_view text) {
    // A text with no main script is handled like a Latin one. Latin and Cyrillic end in no code
    // because each serves several languages.
    switch (mainScript(text).value_or(WritingScript::latin)) {
        case WritingScript::greek:
            return "el";
        case WritingScript::arabic:
            return "ar";
        case WritingScript::devanagari:
            return "hi";
        case WritingScript::hangul:
            return "ko";
        case WritingScript::japanese:
            return "ja";
        case WritingScript::latin:
        case WritingScript::cyrillic:
            break;
    }
    return std::nullopt;
}

bool mixesScripts(std::string_view text) { return scripts(text).counts.size() > 1; }

bool changesScript(std::string_view original, std::string_view corrected) {
    const auto before = mainScript(original);
    if (!before) return false;
    const auto after = mainScript(corrected);
    // Without a main script on either side there is nothing to compare, and the answer is false.
    return after && *after != *before;
}

bool changesLanguage(std::string_view original, std::string_view corrected, const std::vector<std::string>& among,
                     const LanguageRecognizer& recognizer) {
    const std::string before = text::lowercased(original);
    const std::string after = text::lowercased(corrected);
    // Each flag requires the other language's letters to be absent, so an original that mixes both
    // sets skips the letter and word tests and is left to the recognizer.
    const bool ukrainianBefore = holdsAny(before, ukrainianLetters) && !holdsAny(before, russianLetters);
    const bool russianBefore = holdsAny(before, russianLetters) && !holdsAny(before, ukrainianLetters);
    if (ukrainianBefore && holdsAny(after, russianLetters)) return true;
    if (russianBefore && holdsAny(after, ukrainianLetters)) return true;

    const std::set<std::string> oldWords = wordSet(before);
    std::set<std::string> newWords;
    // Only words the answer brings in are tested, so a Russian word the author already quoted in a
    // Ukrainian text is not held against the answer. set_difference needs sorted input, which
    // std::set provides.
    std::ranges::set_difference(wordSet(after), oldWords, std::inserter(newWords, newWords.end()));
    if (ukrainianBefore && bringsWordOf(newWords, russianWords())) return true;
    if (russianBefore && bringsWordOf(newWords, ukrainianWords())) return true;

    // The recognizer comes last and must be sure of both texts; doubt about either counts as no
    // change.
    const auto languageBefore = TextLanguage::sureCode(original, among, recognizer);
    if (!languageBefore) return false;
    const auto languageAfter = TextLanguage::sureCode(corrected, among, recognizer);
    return languageAfter && *languageAfter != *languageBefore;
}

std::string revertScriptSwaps(std::string_view original, std::string_view corrected) {
    const std::vector<DiffOp> runs = diffTokens(original, corrected);
    std::string result;
    for (std::size_t k = 0; k < runs.size(); ++k) {
        const DiffOp& run = runs[k];
        if (run.kind != DiffOp::Kind::del) {
            result += run.text;
            continue;
        }
        // A deletion not followed by an insertion stays deleted.
        if (k + 1 == runs.size() || runs[k + 1].kind != DiffOp::Kind::ins) continue;
        const Alphabet deleted = alphabetOf(run.text);
        const Alphabet inserted = alphabetOf(runs[k + 1].text);
        // Just a whole swap is undone: "мир" answered as "mir" comes back as "мир". A word with
        // one stray Latin letter among Cyrillic ones is `other`, so its repair stands. Without a
        // swap the insertion is added on the next turn of the loop.
        if (deleted != Alphabet::other && inserted != Alphabet::other && deleted != inserted) {
            result += run.text;  // the original spelling wins
            // Steps over the insertion, which would otherwise be added after the word it was meant
            // to replace.
            ++k;
        }
    }
    return result;
}

std::optional<std::string> normalizeDictationCleanup(std::string_view original, std::string_view answer) {
    const std::string cleaned = text::trimmed(cleanModelText(answer, original));
    const std::string dictated = text::trimmed(original);
    // An empty dictation must leave here, as its length is the divisor below.
    if (cleaned.empty() || dictated.empty()) return std::nullopt;
    const auto dictatedLength = static_cast<double>(text::graphemeCount(dictated));
    const double ratio = static_cast<double>(text::graphemeCount(cleaned)) / dictatedLength;
    // The upper bound amounts to 1.4 times the dictated length plus 20 characters, which gives
    // short texts more room: 10 characters may become 4 to 34, 100 may become 35 to 160.
    if (ratio < 0.35 || ratio > 20.0 / dictatedLength + 1.4) return std::nullopt;
    return cleaned;
}

ProofreadVerdict normalizeCorrection(std::string_view original, std::string_view answer) {
    static const text::Regex lineBreaks = JSCompat::regex(R"([\r\n]+)");
    static const text::Regex finalPunctuation = JSCompat::regex("[.!?…]$");
    static const text::Regex quotationMarks = JSCompat::regex("[\"«»“”„]");
    static const text::Regex spaceRuns = JSCompat::regex(" {2,}");

    const std::string checked = text::trimmed(original);
    if (checked.empty()) return ProofreadVerdict::unchanged();
    // Each run of line breaks in the answer becomes one space. The comparison with collapsed white
    // space below then keeps an answer that differs only in its breaks from counting as a
    // correction.
    const std::string reply = lineBreaks.replaceAll(cleanModelText(answer, original), " ");
    if (reply.empty()) return ProofreadVerdict::refused("the answer held no text");
    // All checks run on trimmed texts, and these edges go back at the end: for "  teh cat\n" the
    // lead is two spaces and the trail the line break.
    const std::string lead(original.substr(0, original.size() - text::trimmedStart(original).size()));
    const std::string trail(original.substr(text::trimmedEnd(original).size()));
    std::string corrected = text::trimmed(reply);
    if (corrected == checked) return ProofreadVerdict::unchanged();
    if (whitespaceRunRegex().replaceAll(corrected, " ") == whitespaceRunRegex().replaceAll(checked, " "))
        return ProofreadVerdict::unchanged();
    // A message still being written has no final period, so one the model adds is no correction.
    if (!finalPunctuation.search(checked) && corrected.ends_with('.') && !corrected.ends_with(".."))
        corrected.pop_back();
    // When the original has no quotation marks, those the model adds are removed and the double
    // spaces this may leave are closed: he said "hi" becomes he said hi.
    if (!quotationMarks.search(checked))
        corrected = trimmedWithinLine(spaceRuns.replaceAll(withoutMatches(corrected, quotationMarks), " "));
    // Kept to tell apart two ways of arriving back at the original: only a period or quotation
    // marks had been added, which is unchanged, or words had been swapped to the other alphabet,
    // which is refused.
    const std::string answered = corrected;
    corrected = revertScriptSwaps(checked, corrected);
    // What the model changed besides moving words to the other alphabet is lost with them: the text went unchecked.
    if (corrected == checked)
        return answered == checked ? ProofreadVerdict::unchanged()
                                   : ProofreadVerdict::refused("the answer moved words to the other alphabet");
    const double ratio =
        static_cast<double>(text::utf16Length(corrected)) / static_cast<double>(text::utf16Length(checked));
    // An original of 10 UTF-16 units accepts 6 to 16. The reason names only the percentage, in
    // keeping with the rule that it never holds the user's text.
    if (ratio < 0.6 || ratio > 1.6)
        return ProofreadVerdict::refused("the answer is " + std::to_string(static_cast<int>(ratio * 100)) +
                                         " % of the text's length");
    if (!isSmallChange(checked, corrected)) return ProofreadVerdict::refused("the answer changes too much of the text");
    return ProofreadVerdict::corrected(lead + corrected + trail);
}

std::size_t changeAllowance(std::size_t words, std::size_t percent, std::size_t least) {
    // Adding 99 rounds the share up: 5 words at 120 percent give 6, 3 words give 4 rather than 3.
    // One word gives 2, which `least` then raises.
    return std::max(least, (words * percent + 99) / 100);
}

std::string cleanModelText(std::string_view reply, std::optional<std::string_view> original) {
    using text::Regex;
    using text::RegexOption;
    // The lookahead demands text after the heading line, so "Here it is:\nHello" becomes "Hello"
    // while an answer that is only such a line stays whole.
    static const Regex preface(R"(^[^\n]{1,160}:[ \t]*\r?\n\s*(?=\S))");
    static const Regex openingFence(R"(^```[a-z]*\s*)", RegexOption::caseInsensitive);
    static const Regex openingTag(R"(^<text>\s*)", RegexOption::caseInsensitive);
    static const Regex answerLabel(R"(^(corrected|исправлено|исправленный текст|ответ|answer|output)\s*:\s*)",
                                   RegexOption::caseInsensitive);

    std::string cleaned = withoutReasoning(reply, original.value_or(std::string_view()));
    // The order of the steps matters: the patterns are anchored to the start, so each layer must
    // be gone, and the text trimmed, before the next can match. The original is consulted so that
    // a heading, fence or quotation marks the user wrote are not taken for the model's wrapping.
    // Without an original the preface step is skipped.
    if (original && !firstLineEndsWithColon(*original)) cleaned = withoutMatches(cleaned, preface);
    if (!original || !text::trimmed(*original).starts_with("```"))
        cleaned = text::trimmed(withoutClosing(withoutMatches(cleaned, openingFence), "```"));
    cleaned = text::trimmed(withoutClosing(withoutMatches(cleaned, openingTag), "</text>"));
    // The label goes before the quotation marks are examined, so Answer: "Hi" ends as Hi.
    cleaned = withoutMatches(cleaned, answerLabel);
    const auto quotes = ends(cleaned);
    // The two ends are tested separately, so an opening “ closed by a straight mark is stripped as
    // well.
    if (quotes && !isQuoted(original) && isOneOf(quotes->first, {"\"", "«", "“", "'", "`"}) &&
        isOneOf(quotes->second, {"\"", "»", "”", "'", "`"})) {
        // Marks differ in length, one byte for a straight quote and two for «, so the sizes come
        // from the marks found. Their views point into `cleaned` and must not be used once it is
        // assigned.
        const std::size_t inner = cleaned.size() - quotes->first.size() - quotes->second.size();
        cleaned = cleaned.substr(quotes->first.size(), inner);
    }
    return text::trimmed(cleaned);
}

bool isQuoted(std::optional<std::string_view> candidate) {
    // No original means nothing to preserve, so cleanModelText is free to strip the marks.
    if (!candidate) return false;
    const std::string trimmed = text::trimmed(*candidate);
    const auto quotes = ends(trimmed);
    // Both lists are wider than the ones in cleanModelText, so an original written as „…“ or ‚…‘
    // also counts as quoted.
    return quotes && isOneOf(quotes->first, {"\"", "«", "“", "„", "'", "`", "‚"}) &&
           isOneOf(quotes->second, {"\"", "»", "”", "“", "'", "`", "‘", "’"});
}

}  // namespace tolvex::TextAssist
