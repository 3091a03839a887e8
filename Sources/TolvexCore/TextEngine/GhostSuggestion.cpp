#include "TextEngine/GhostSuggestion.hpp"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <vector>

#include "Text/CaseMapping.hpp"
#include "Text/CodePoints.hpp"
#include "Text/FieldPrinter.hpp"
#include "Text/Graphemes.hpp"
#include "Text/JSCompat.hpp"
#include "Text/Normalization.hpp"
#include "Text/RawValue.hpp"
#include "Text/Utf16.hpp"
#include "TextEngine/TextAssist.hpp"
#include "TextEngine/TokenPatterns.hpp"

namespace tolvex {

std::string_view rawValue(GhostKind kind) {
    switch (kind) {
        case GhostKind::completion:
            return "completion";
        case GhostKind::correction:
            return "correction";
        case GhostKind::next:
            return "next";
    }
    return "completion";
}

std::optional<GhostKind> GhostKinds::fromRawValue(std::string_view raw) { return caseWithRawValue(allCases, raw); }

namespace TextAssist {

namespace {

using Words = std::vector<std::string>;

// A context longer than this many words is not compared with the start of a reply.
constexpr std::size_t echoWindow = 12;
// Next-words ghosts show at most this many words.
constexpr std::size_t nextWordsShown = 3;

constexpr std::string_view posix = "en_US_POSIX";

// Composed as well, so a word typed with a decomposed accent matches the reply's precomposed letter.
std::string lower(std::string_view text) { return text::composed(text::lowercased(text, posix)); }

Words lowered(Words words) {
    for (std::string& word : words) word = lower(word);
    return words;
}

// The UTF-16 code unit that a code point begins with: itself, or its high surrogate.
char16_t unitOf(char32_t point) {
    return point <= 0xFFFF ? static_cast<char16_t>(point) : static_cast<char16_t>(0xD7C0 + (point >> 10));
}

// The last code unit: the code point itself, or its low surrogate.
char16_t lastUnitOf(char32_t point) {
    return point <= 0xFFFF ? static_cast<char16_t>(point) : static_cast<char16_t>(0xDC00 + (point & 0x3FF));
}

bool startsWithWordUnit(std::string_view text) {
    return !text.empty() && isWordUnit(unitOf(text::codePointAt(text, 0).value));
}

bool endsWithWhitespace(std::string_view text) {
    return !text.empty() && JSCompat::isWhitespace(lastUnitOf(text::codePointBefore(text, text.size()).value));
}

const text::Regex& trailingWord() {
    static const text::Regex pattern = JSCompat::regex(R"([\p{L}\p{N}][\p{L}\p{M}\p{N}'’-]*$)");
    return pattern;
}

Words tokens(std::string_view text) {
    Words found;
    for (const text::RegexMatch& match : tokenRegex().allMatches(text)) found.push_back(match.text());
    return found;
}

// The last `count` words (fewer when there are fewer).
Words lastOf(const Words& words, std::size_t count) {
    return Words(words.end() - static_cast<std::ptrdiff_t>(std::min(count, words.size())), words.end());
}

// Whether the first k words of `head` equal the last k of `tail`; both lower-cased already.
bool sameRun(const Words& head, const Words& tail, std::size_t k) {
    return std::equal(head.begin(), head.begin() + static_cast<std::ptrdiff_t>(k),
                      tail.end() - static_cast<std::ptrdiff_t>(k));
}

const std::map<std::string, std::string, std::less<>>& commonTypos() {
    static const std::map<std::string, std::string, std::less<>> typos{
        {"пажалуста", "пожалуйста"},
        {"пажалуйста", "пожалуйста"},
        {"пожалуста", "пожалуйста"},
        {"пожалсто", "пожалуйста"},
        {"щас", "сейчас"},
        {"севодня", "сегодня"},
        {"сегодя", "сегодня"},
        {"вообщем", "в общем"},
        {"вобщем", "в общем"},
        {"здраствуй", "здравствуй"},
        {"здраствуйте", "здравствуйте"},
        {"зделал", "сделал"},
        {"зделать", "сделать"},
        {"зделаю", "сделаю"},
        {"лудше", "лучше"},
        {"лутше", "лучше"},
        {"извени", "извини"},
        {"извените", "извините"},
        {"спосиба", "спасибо"},
        {"спасиба", "спасибо"},
        {"превет", "привет"},
        {"пашол", "пошёл"},
        {"пришол", "пришёл"},
        {"сабираемся", "собираемся"},
        {"сабираюсь", "собираюсь"},
        {"черезчур", "чересчур"},
        {"вкрации", "вкратце"},
        {"симпотичный", "симпатичный"},
        {"ихний", "их"},
        {"оперделяет", "определяет"},
        {"оперделение", "определение"},
        {"поетому", "поэтому"},
        {"почиму", "почему"},
        {"пачему", "почему"},
        {"рботает", "работает"},
        {"челвек", "человек"},
        {"definately", "definitely"},
        {"seperate", "separate"},
        {"recieve", "receive"},
        {"untill", "until"},
        {"beleive", "believe"},
        {"occured", "occurred"},
        {"teh", "the"},
        {"adn", "and"},
        {"becuase", "because"},
    };
    return typos;
}

// Whether accepting a ghost should type a space after it: not when the text after the caret already begins with
// white space or with punctuation that closes a word.
bool needsTrailingSpace(std::string_view after) {
    if (after.empty()) return true;
    const char16_t first = unitOf(text::codePointAt(after, 0).value);
    if (JSCompat::isWhitespace(first)) return false;
    return std::u16string_view(u"!\"'),.:;?\u00BB\u201D").find(first) == std::u16string_view::npos;
}

std::string spaceIf(bool wanted) { return wanted ? " " : ""; }

GhostSuggestion correction(const std::string& fixed, std::string_view typed, std::string_view after) {
    return {GhostKind::correction, "→ " + fixed, fixed + spaceIf(needsTrailingSpace(after)), text::graphemeCount(typed),
            fixed};
}

// How many words at the start of the reply repeat the end of the text before the caret.
std::size_t echoedTail(const Words& replyTokens, std::string_view before) {
    const Words context = lowered(lastOf(tokens(before), echoWindow));
    const Words reply = lowered(replyTokens);
    for (std::size_t k = std::min(context.size(), reply.size()); k >= 1; --k)
        if (sameRun(reply, context, k)) return k;
    return 0;
}

struct Unechoed {
    std::string text;
    Words tokens;
};

// The reply without the words at its start that repeat the text before the word being typed; one reply word
// always stays, and an echoed word equal to the typed one stays unless the next reply word completes it.
Unechoed withoutEcho(std::string_view reply, std::string_view before, std::string_view word) {
    const std::vector<text::RegexMatch> matches = tokenRegex().allMatches(reply);
    Words replyWords;
    for (const text::RegexMatch& match : matches) replyWords.push_back(match.text());
    const std::string_view head =
        word.size() < before.size() ? before.substr(0, before.size() - word.size()) : std::string_view();
    const Words context = lowered(tokens(head));
    const Words replyLower = lowered(replyWords);
    std::size_t k = replyLower.empty() ? 0 : std::min(context.size(), replyLower.size() - 1);
    while (k >= 1 && !sameRun(replyLower, context, k)) --k;

    std::size_t cut = k;
    const std::string typed = lower(word);
    if (k >= 1 && replyLower[k - 1] == typed) cut = replyLower[k].starts_with(typed) ? k : k - 1;
    if (cut == 0) return {std::string(reply), std::move(replyWords)};
    return {std::string(reply.substr(matches[cut].begin())), Words(replyWords.begin() + cut, replyWords.end())};
}

// At most three of the reply's remaining words, as the text writes them between the first and the last.
std::optional<GhostSuggestion> nextWordsGhost(std::string_view text, const Words& words, std::string_view after,
                                              bool needsLeadingSpace) {
    if (words.empty()) return std::nullopt;
    const std::size_t shown = std::min(nextWordsShown, words.size());
    const std::vector<text::RegexMatch> matches = tokenRegex().allMatches(text);
    if (matches.size() < words.size()) return std::nullopt;
    const std::size_t first = matches.size() - words.size();
    const text::RegexMatch& last = matches[first + shown - 1];
    if (matches[first].text() != words.front() || last.text() != words[shown - 1]) return std::nullopt;
    const std::string_view span = text.substr(matches[first].begin(), last.end() - matches[first].begin());
    const std::string result = JSCompat::trim(whitespaceRunRegex().replaceAll(span, " "));
    if (result.empty()) return std::nullopt;
    const std::string display = spaceIf(needsLeadingSpace) + result;
    return GhostSuggestion{GhostKind::next, display, display + spaceIf(needsTrailingSpace(after)), 0, result};
}

// The first line of the reply to a completion of `before`, cleaned and trimmed.
std::string replyLine(std::string_view reply, std::string_view before) {
    const std::string cleaned = cleanModelText(reply, before);
    return JSCompat::trim(std::string_view(cleaned).substr(0, cleaned.find('\n')));
}

std::size_t editDistance16(std::string_view a, std::string_view b) {
    return editDistance(text::toUtf16(a), text::toUtf16(b));
}

// The next-words ghost after a caret that follows white space.
std::optional<GhostSuggestion> ghostAfterSpace(std::string_view before, std::string_view after,
                                               const std::string& line) {
    if (!endsWithWhitespace(before)) return std::nullopt;
    const Words replyWords = tokens(line);
    if (replyWords.empty()) return std::nullopt;
    std::size_t start = echoedTail(replyWords, before);
    const Words recent = lowered(lastOf(tokens(before), 3));
    while (start < recent.size() && start < replyWords.size() &&
           std::ranges::find(recent, lower(replyWords[start])) != recent.end())
        ++start;
    return nextWordsGhost(line, Words(replyWords.begin() + static_cast<std::ptrdiff_t>(start), replyWords.end()), after,
                          false);
}

// The ghost for a word being typed: next words after it, its completion, or its correction.
std::optional<GhostSuggestion> ghostForWord(std::string_view before, std::string_view after, const std::string& word,
                                            const std::string& line) {
    const Unechoed rest = withoutEcho(line, before, word);
    if (rest.tokens.empty()) return std::nullopt;
    const std::string typed = lower(word);
    const std::size_t typedUnits = text::utf16Length(text::composed(word));
    if (lower(rest.tokens.front()) == typed) {
        if (rest.tokens.size() < 2) return std::nullopt;
        return nextWordsGhost(rest.text, Words(rest.tokens.begin() + 1, rest.tokens.end()), after, true);
    }
    for (const std::string& token : rest.tokens) {
        const std::string whole = text::composed(token);
        if (!lower(whole).starts_with(typed) || text::utf16Length(whole) <= typedUnits) continue;
        const std::string ending = text::utf16Suffix(whole, typedUnits);
        if (ending.empty()) return std::nullopt;
        return GhostSuggestion{GhostKind::completion, ending, ending + spaceIf(needsTrailingSpace(after)), 0,
                               word + ending};
    }
    if (std::ranges::any_of(rest.tokens, [&](const std::string& token) { return lower(token) == typed; }))
        return std::nullopt;

    const std::string& fixed = rest.tokens.front();
    const std::string fixedLower = lower(fixed);
    const std::u16string fixedUnits = text::toUtf16(fixedLower);
    const std::size_t w = typedUnits;
    const std::size_t wholeDistance = editDistance16(typed, fixedLower);
    const std::size_t prefixDistance = editDistance(text::toUtf16(typed), fixedUnits.substr(0, w));
    const bool close = wholeDistance <= (w + 1) / 2 || prefixDistance <= w / 3;
    if (w < 3 || text::utf16Length(fixed) + 1 < w || !close) return std::nullopt;
    return correction(matchCase(word, fixed), word, after);
}

}  // namespace

bool isWordUnit(char16_t unit) {
    if (U16_IS_SURROGATE(unit)) return false;
    if (unit == u'\'' || unit == u'-' || unit == u'\u2019') return true;
    switch (u_charType(unit)) {
        case U_UPPERCASE_LETTER:
        case U_LOWERCASE_LETTER:
        case U_TITLECASE_LETTER:
        case U_MODIFIER_LETTER:
        case U_OTHER_LETTER:
        case U_NON_SPACING_MARK:
        case U_COMBINING_SPACING_MARK:
        case U_ENCLOSING_MARK:
        case U_DECIMAL_DIGIT_NUMBER:
        case U_LETTER_NUMBER:
        case U_OTHER_NUMBER:
            return true;
        default:
            return false;
    }
}

CursorWord wordAtCursor(std::string_view before, std::string_view after) {
    CursorWord found;
    if (const auto match = trailingWord().firstMatch(before)) found.word = match->text();
    found.afterSpace = found.word.empty() && endsWithWhitespace(before);
    found.insideWord = startsWithWordUnit(after);
    return found;
}

std::string matchCase(std::string_view source, std::string_view target) {
    if (source.empty() || target.empty()) return std::string(target);
    const std::string upperSource = text::uppercased(source, posix);
    if (text::utf16Length(source) > 1 && upperSource == source && lower(source) != source)
        return text::uppercased(target, posix);
    const text::CodePoint first = text::codePointAt(source, 0);
    const std::string_view letter = source.substr(0, first.length);
    const bool capital = text::uppercased(letter, posix) == letter && lower(letter) != letter;
    if (first.value > 0xFFFF || !capital) return std::string(target);
    const text::CodePoint targetFirst = text::codePointAt(target, 0);
    if (targetFirst.value > 0xFFFF) return std::string(target);
    return text::uppercased(target.substr(0, targetFirst.length), posix) +
           std::string(target.substr(targetFirst.length));
}

std::optional<GhostSuggestion> localTypoGhost(std::string_view before, std::string_view after) {
    const CursorWord cursor = wordAtCursor(before, after);
    if (cursor.word.empty() || cursor.insideWord) return std::nullopt;
    const auto typo = commonTypos().find(lower(cursor.word));
    if (typo == commonTypos().end()) return std::nullopt;
    return correction(matchCase(cursor.word, typo->second), cursor.word, after);
}

std::optional<GhostSuggestion> buildGhostSuggestion(std::string_view before, std::string_view after,
                                                    std::string_view reply) {
    const std::string line = replyLine(reply, before);
    if (line.empty() || line.find_first_of("`{}") != std::string::npos) return std::nullopt;
    const CursorWord cursor = wordAtCursor(before, after);
    if (cursor.insideWord) return std::nullopt;
    if (cursor.word.empty()) return ghostAfterSpace(before, after, line);
    return ghostForWord(before, after, cursor.word, line);
}

bool replyOnlyEchoes(std::string_view before, std::string_view reply) {
    const Words replyWords = tokens(replyLine(reply, before));
    return !replyWords.empty() && echoedTail(replyWords, before) == replyWords.size();
}

bool replyRepeatsWord(std::string_view before, std::string_view reply) {
    const std::string word = wordAtCursor(before, "").word;
    if (word.empty()) return false;
    const Unechoed rest = withoutEcho(replyLine(reply, before), before, word);
    return rest.tokens.size() == 1 && lower(rest.tokens.front()) == lower(word);
}

std::optional<GhostSuggestion> afterWholeWord(const GhostSuggestion& ghost) {
    if (ghost.kind != GhostKind::next) return std::nullopt;
    return GhostSuggestion{GhostKind::next, " " + ghost.display, " " + ghost.insertText, 0, ghost.target};
}

PartialWordSplit splitTrailingPartialWord(std::string_view before, std::string_view after) {
    const CursorWord cursor = wordAtCursor(before, after);
    if (cursor.word.empty() || cursor.insideWord) return {std::string(before), ""};
    return {std::string(before.substr(0, before.size() - cursor.word.size())), cursor.word};
}

bool endsWithWord(std::string_view text, std::string_view word) {
    const Words words = tokens(text);
    return !words.empty() && lower(words.back()) == lower(word);
}

std::size_t graphemeLength(std::string_view text) { return text::graphemeCount(text); }

}  // namespace TextAssist

std::ostream& operator<<(std::ostream& out, const CursorWord& cursorWord) {
    return FieldPrinter(out)("word", cursorWord.word)("afterSpace", cursorWord.afterSpace)("insideWord",
                                                                                           cursorWord.insideWord)
        .done();
}

std::ostream& operator<<(std::ostream& out, const GhostSuggestion& ghostSuggestion) {
    return FieldPrinter(out)("kind", ghostSuggestion.kind)("display", ghostSuggestion.display)(
               "insertText", ghostSuggestion.insertText)("deleteCount", ghostSuggestion.deleteCount)(
               "target", ghostSuggestion.target)
        .done();
}

std::ostream& operator<<(std::ostream& out, const PartialWordSplit& partialWordSplit) {
    return FieldPrinter(out)("checkText", partialWordSplit.checkText)("partial", partialWordSplit.partial).done();
}

}  // namespace tolvex
