/*
 * Cleans what a recogniser printed, joins and capitalises dictated text, and decides which
 * language a recognition or a live preview is in. cleanTranscript removes noise tags and then
 * hands the trimmed text to dropSubtitleCredits, while trimRepetitions compares words and
 * sentences through key(), so case and punctuation don't hide a loop. The language choosers read a
 * score map sorted by code and replace a candidate only on a strictly greater value, which makes
 * ties predictable. The only state kept between calls is the compiled patterns, built on first use
 * and then just read.
 */
#include "Recognition/DictationText.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>

#include "Text/CJK.hpp"
#include "Text/CaseMapping.hpp"
#include "Text/CodePoints.hpp"
#include "Text/Graphemes.hpp"
#include "Text/JSCompat.hpp"
#include "Text/Regex.hpp"
#include "Text/Trim.hpp"

namespace tolvex {

namespace {

using text::Regex;
using text::RegexOption;

// The public volunteer-subtitling site whose credit lines recognisers invent.
constexpr std::string_view creditSite = R"(amara\.org)";

const Regex& bracketTag() {
    static const Regex pattern(R"(\[[^\]]*\])");
    return pattern;
}

const Regex& soundTag() {
    static const Regex pattern(R"(\((?:music|музыка|applause|аплодисменты|silence|тишина|laughs|смех)\))",
                               RegexOption::caseInsensitive);
    return pattern;
}

// The caption must start the text or follow a sentence mark or line break, and must end in marks,
// a line break or the end of the text. So "продолжение следует завтра" stays, because another word
// follows on the same line.
const Regex& continuationCaption() {
    static const Regex pattern = JSCompat::regex(
        R"((?:^|(?<=[.!?…\r\n]))\s*продолжение\s+следует[\t\p{Zs}]*(?:[.!?…]+(?=\s|$)|(?=[\r\n]|$)))", true);
    return pattern;
}

const Regex& whitespaceRun() {
    static const Regex pattern(R"(\s+)");
    return pattern;
}

// The lookbehind leaves the mark with its sentence, and the required white space keeps "3.5" in
// one piece.
const Regex& sentenceBreak() {
    static const Regex pattern(R"((?<=[.!?…])\s+)");
    return pattern;
}

const Regex& wordNoise() {
    static const Regex pattern(R"([^\p{L}\p{N}]+)");
    return pattern;
}

// One credit phrase anchored in two ways. A credit with other text on both sides matches neither,
// so words in the middle of a dictation survive.
struct Credit {
    Regex atEnd;
    Regex atStart;
};

const std::vector<Credit>& subtitleCredits() {
    static const std::vector<Credit> credits = [] {
        // Each phrase is pasted between anchors below, so alternatives inside one need their own
        // group. The phrase with the site takes the rest of its sentence on both sides but stops
        // at sentence marks, which protects the sentences before it.
        const std::vector<std::string> phrases{
            R"((?:спасибо|благодарю|дякую)\s+за\s+субтитр[ыи](?:\s+\p{Lu}[\p{L}.\-]*){0,3}[.!…]*)",
            R"(субтитр[ыи]\s+(?:сделал[аи]?|сделаны|создавал[аи]?|создал[аи]?|подготовил[аи]?|подготовлены|делал[аи]?|зроби(?:в|ла|ли)|створи(?:в|ла|ли)|by)\s*:?(?:\s+[\p{L}\p{N}.\-_]+){1,3}[.!…]*)",
            R"((?:редактор\s+субтитров|корректор)(?:\s+\p{Lu}\.\s?\p{Lu}[\p{L}\-]*)+[.!…]*)",
            R"((?:subtitles|captions|transcription)\s+by(?:\s+[\p{L}\p{N}.\-_]+){1,4}[.!…]*)",
            R"(napisy\s+(?:stworzone|wykonane|przygotowane|zrobione)\s+przez(?:\s+[\p{L}\p{N}.\-_]+){1,4}[.!…]*)",
            R"([^.!?…]*)" + std::string(creditSite) + R"([^.!?…]*[.!?…]*)",
            R"(ご視聴(?:いただき)?(?:本当に)?ありがとうございました[。！!]*)",
            R"((?:チャンネル登録|高評価)(?:と(?:チャンネル登録|高評価))?(?:を)?(?:よろしく)?お願いします[。！!]*)",
        };
        std::vector<Credit> made;
        // The end form needs the text start, a sentence mark or white space before the phrase; the
        // start form needs white space, the end or a closing mark after it. Neither can therefore
        // begin or stop inside a word.
        for (const auto& phrase : phrases)
            made.push_back(
                {Regex(R"((?:^|(?<=[.!?…。！？])|\s)\s*)" + phrase + R"(\s*$)", RegexOption::caseInsensitive),
                 Regex(R"(^\s*)" + phrase + R"((?=\s|$|(?<=[.!?…。！？!])))", RegexOption::caseInsensitive)});
        return made;
    }();
    return credits;
}

// Lowercased, every run of characters that are neither letters nor numbers a space, spaces trimmed.
std::string key(std::string_view text) {
    // "Hello, World!" becomes "hello world " here and "hello world" after the trim; text of
    // punctuation alone ends as an empty key.
    std::string spaced = wordNoise().replaceAll(text::lowercased(text), " ");
    const auto begin = spaced.find_first_not_of(' ');
    if (begin == std::string::npos) return {};
    return spaced.substr(begin, spaced.find_last_not_of(' ') - begin + 1);
}

// Stops at the first sentence whose key was seen before and drops everything after it too: "Да.
// Нет. Да. Ещё." gives "Да. Нет."
std::string keepUniqueSentences(std::string_view text) {
    std::vector<std::string> kept;
    std::set<std::string> seen;
    for (auto& sentence : sentenceBreak().split(text)) {
        std::string sentenceKey = key(sentence);
        // The empty test comes first, so sentences made only of marks never enter the set and
        // never count as repeats.
        if (!sentenceKey.empty() && !seen.insert(std::move(sentenceKey)).second) break;
        kept.push_back(std::move(sentence));
    }
    return text::joined(kept, " ");
}

bool isLowercase(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_LOWERCASE); }
bool isUppercase(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_UPPERCASE); }
bool isLetterOrNumber(char32_t c) { return text::isLetter(c) || text::isNumber(c); }

bool hasUppercase(std::string_view text) {
    bool found = false;
    text::forEachCodePoint(text, [&](const text::CodePoint& point) { found = found || isUppercase(point.value); });
    return found;
}

bool isOneOf(char32_t c, std::u32string_view set) { return set.find(c) != std::u32string_view::npos; }

// Straight quotes are listed here but not among the closers: text after one is attached to it,
// while text that begins with one still gets a space before it.
constexpr std::u32string_view openers = U"([{«“„‘‚¿¡\"'/-–—";
constexpr std::u32string_view closers = U".,;:!?)]}»”’…%";
constexpr std::u32string_view trailingClosers = U"\"'»”’)]";
constexpr std::u32string_view endMarks = U".!?…。！？।؟:;";

// Byte offset of the first character (grapheme) whose first scalar is a letter or a number; npos when none.
std::size_t firstLetterOrNumber(std::string_view text) {
    // The boundaries include the end of the text, so the loop stops one short of the last. For
    // "«Hi" the result is 2, as the quote takes two bytes.
    const auto bounds = text::graphemeBoundaries(text);
    for (std::size_t k = 0; k + 1 < bounds.size(); ++k)
        if (isLetterOrNumber(text::codePointAt(text, bounds[k]).value)) return bounds[k];
    return std::string_view::npos;
}

}  // namespace

std::string Dictation::cleanTranscript(std::string_view text) {
    // Tags become a space rather than nothing, so "a[noise]b" gives "a b" and not "ab".
    std::string result = bracketTag().replaceAll(text, " ");
    result = soundTag().replaceAll(result, " ");
    // Has to run before white space is collapsed, because the pattern uses line breaks to
    // recognise a caption on its own line.
    result = continuationCaption().replaceAll(result, " ");
    result = whitespaceRun().replaceAll(result, " ");
    return dropSubtitleCredits(text::trimmed(result));
}

std::string Dictation::dropSubtitleCredits(std::string_view text) {
    std::string result(text);
    // Trims after a removal so that the next pattern meets clean edges, and reports whether
    // anything went.
    auto remove = [&](const Regex& pattern) {
        std::string removed = pattern.replaceAll(result, "");
        if (removed == result) return false;
        result = text::trimmed(removed);
        return true;
    };
    // Removing one credit can bring another to the edge, hence the repeated passes. Every pass
    // that changes something shortens the text, so the loop ends.
    for (bool changed = true; changed;) {
        changed = false;
        for (const auto& credit : subtitleCredits()) {
            // The call stands left of the || so that it runs even when an earlier pattern has
            // already changed the text.
            changed = remove(credit.atEnd) || changed;
            changed = remove(credit.atStart) || changed;
        }
    }
    return result;
}

std::string Dictation::trimRepetitions(std::string_view text) {
    const std::vector<std::string> all = text::whitespaceWords(keepUniqueSentences(text));
    std::vector<std::string> keys;
    for (const auto& word : all) keys.push_back(key(word));
    const std::size_t count = all.size();
    for (std::size_t p = 0; p < count; ++p) {
        // The bound keeps all three compared blocks inside the keys; shorter groups are tried
        // first at each position.
        for (std::size_t length = 1; length <= 8 && p + 3 * length <= count; ++length) {
            const auto block = keys.begin() + static_cast<std::ptrdiff_t>(p);
            const auto size = static_cast<std::ptrdiff_t>(length);
            if (std::equal(block, block + size, block + size) && std::equal(block, block + size, block + 2 * size))
                return text::joined({all.begin(), all.begin() + static_cast<std::ptrdiff_t>(p + length)}, " ");
        }
    }
    return text::joined(all, " ");
}

std::string Dictation::dropRepeatedEnd(std::string_view text) {
    std::vector<std::string> sentences = sentenceBreak().split(text);
    if (sentences.size() < 2) return std::string(text);
    const std::string& last = sentences.back();
    if (text::whitespaceWords(last).size() < 3 ||
        text::lowercased(last) != text::lowercased(sentences[sentences.size() - 2]))
        return std::string(text);
    sentences.pop_back();
    return text::joined(sentences, " ");
}

std::string Dictation::capitalStart(std::string_view text, const std::optional<std::string>& language) {
    const std::size_t at = firstLetterOrNumber(text);
    if (at == std::string_view::npos) return std::string(text);
    // Offsets in the substring are relative, so `at` is added back. Taking the whole grapheme
    // keeps combining marks with the letter when it is upper-cased.
    const std::size_t next = text::graphemeBoundaries(text.substr(at))[1] + at;
    if (!isLowercase(text::codePointAt(text, at).value)) return std::string(text);
    // Scans the letters after the first one: "iPhone" is left alone because of its P, while
    // "e-Mail" becomes "E-Mail", as the scan stops at the hyphen.
    std::size_t end = next;
    while (end < text.size()) {
        const auto point = text::codePointAt(text, end);
        if (!text::isLetter(point.value)) break;
        if (isUppercase(point.value)) return std::string(text);
        end += point.length;
    }
    return std::string(text.substr(0, at)) + text::uppercased(text.substr(at, next - at), language.value_or("en")) +
           std::string(text.substr(next));
}

std::string Dictation::glue(const std::optional<std::string>& before, std::string_view text) {
    // Also guards the reads below, which need at least one character on each side.
    if (!before || before->empty() || text.empty()) return "";
    const char32_t a = text::codePointBefore(*before, before->size()).value;
    const char32_t b = text::codePointAt(text, 0).value;
    if (text::isWhitespace(a) || text::isWhitespace(b)) return "";
    if (isOneOf(a, openers) || isOneOf(b, closers)) return "";
    // Both sides must be CJK here; a CJK character next to a Latin letter gets a space, unless the
    // earlier text ends in one of the CJK sentence marks tested next.
    if (CJK::isCJK(a) && CJK::isCJK(b)) return "";
    if (isOneOf(a, CJK::sentenceEnds)) return "";
    return " ";
}

// Two signs are enough on their own: a lowercase start, or an end without a mark. "hello." is true
// for its start, "Done" for its end, and "iPhone works." is false because the capital inside its
// first word excuses the start.
bool Dictation::lacksMarks(std::string_view original) {
    const std::string text = text::trimmed(original);
    const std::size_t at = firstLetterOrNumber(text);
    if (at == std::string::npos) return false;
    if (isLowercase(text::codePointAt(text, at).value)) {
        std::size_t wordEnd = 0;
        while (wordEnd < text.size() && !text::isWhitespace(text::codePointAt(text, wordEnd).value))
            wordEnd += text::codePointAt(text, wordEnd).length;
        const std::size_t firstEnd = text::graphemeBoundaries(text)[1];
        const std::string_view rest =
            std::string_view(text).substr(firstEnd, wordEnd > firstEnd ? wordEnd - firstEnd : 0);
        if (rest.empty() || !hasUppercase(rest)) return true;
    }
    std::size_t end = text.size();
    // Steps back over closing quotes and brackets, so that a quoted sentence is judged by the full
    // stop inside the quotes.
    while (end > 0) {
        const auto point = text::codePointBefore(text, end);
        if (!isOneOf(point.value, trailingClosers)) return !isOneOf(point.value, endMarks);
        end = point.offset;
    }
    return false;
}

std::optional<std::string> Dictation::spokenLanguage(const std::vector<std::optional<std::string>>& languages) {
    if (languages.empty() || !languages.front()) return std::nullopt;
    // Optionals are compared whole, so an absent language differs from the first one and ends the
    // search.
    for (const auto& language : languages)
        if (language != languages.front()) return std::nullopt;
    return languages.front();
}

// Favours the main language. With main "en" at 0.1 and extra "de" at 0.6, "de" leads but is under
// 0.7 and "en" has at least 0.05, so "en" wins; "de" wins at 0.75, or if "en" had only 0.02.
std::string Dictation::pickLanguage(const Scores& scores, const std::string& main,
                                    const std::vector<std::string>& extras) {
    auto score = [&](const std::string& language) -> std::optional<double> {
        const auto found = scores.find(language);
        return found == scores.end() ? std::nullopt : std::optional<double>(found->second);
    };
    if (scores.empty()) return main;
    std::string best = main;
    for (const auto& extra : extras) {
        const double x = score(extra).value_or(0);
        const auto bestScore = score(best);
        // A best language without a score gives way to any positive one. Equal scores keep the
        // earlier choice, so main comes before the extras.
        if (bestScore ? x > *bestScore : x > 0) best = extra;
    }
    if (best == main) return best;
    if (score(best).value_or(0) >= 0.7) return best;
    return score(main).value_or(0) >= 0.05 ? main : best;
}

std::string Dictation::pickAutoLanguage(const Scores& scores, const std::string& guess,
                                        const std::set<std::string>& known, const std::set<std::string>& supported) {
    // The guess joins the pool, so the pool is never empty and the later search in it always finds
    // a language.
    std::set<std::string> pool = known;
    pool.insert(guess);
    Scores kept;
    double total = 0;
    for (const auto& [language, value] : scores) {
        if (supported.count(language) && value > 0) {
            kept[language] = value;
            total += value;
        }
    }
    if (total <= 0) return guess;
    auto share = [&](const std::string& language) {
        const auto found = kept.find(language);
        return found == kept.end() ? 0.0 : found->second / total;
    };
    // Ascending code order; only a strictly greater share replaces, so ties go to the first code.
    auto greatest = [&](const auto& languages) {
        std::optional<std::string> top;
        for (const auto& language : languages)
            if (!top || share(language) > share(*top)) top = language;
        return top;
    };
    std::vector<std::string> keptCodes;
    for (const auto& entry : kept) keptCodes.push_back(entry.first);
    // A positive total means at least one score was kept, so there is a value to dereference.
    const std::string top = *greatest(keptCodes);
    double poolGreatest = 0;
    for (const auto& language : pool) poolGreatest = std::max(poolGreatest, share(language));
    // A language outside the pool needs a share of at least 0.8 while every pool language stays
    // under 0.1.
    if (!pool.count(top) && share(top) >= 0.8 && poolGreatest < 0.1) return top;
    const std::string poolTop = *greatest(pool);
    // To replace the guess, a pool language needs half of the total and a 15 percent lead. Against
    // a guess at 0.45, 0.55 wins (the limit is 0.5175); against 0.48, 0.52 doesn't (0.552).
    if (poolTop != guess && share(poolTop) >= 0.5 && share(poolTop) >= 1.15 * share(guess)) return poolTop;
    return guess;
}

std::optional<std::string> Dictation::draftLanguage(const std::string& main, const std::vector<std::string>& extras,
                                                    const std::optional<std::string>& last) {
    if (main == "auto") return last;
    if (extras.empty()) return main;
    if (!last) return std::nullopt;
    // A last language that is no longer among the user's languages is ignored, and the preview's
    // language is unknown again.
    if (*last == main || std::find(extras.begin(), extras.end(), *last) != extras.end()) return last;
    return std::nullopt;
}

bool Dictation::draftDetects(bool languageKnown, bool several, std::int64_t heard,
                             std::optional<std::int64_t> detectedAt, int rate) {
    // An unknown language always calls for detection; a known one with no alternatives never does.
    if (!(languageKnown && several)) return !languageKnown;
    if (heard < 2LL * rate) return false;
    if (!detectedAt) return true;
    // Detections spread out as the recording grows: at a rate of 16000 the first comes at 32000
    // samples, and one made there is repeated at 48000, then 72000.
    return static_cast<double>(heard) >= 1.5 * static_cast<double>(*detectedAt);
}

// The detection must have heard two seconds and at least half of what is recorded now. At a rate
// of 16000, one made at 48000 samples holds until the recording passes 96000.
bool Dictation::draftLanguageHolds(std::optional<std::int64_t> detectedAt, std::int64_t recorded, int rate) {
    if (!detectedAt || *detectedAt < 2LL * rate) return false;
    return static_cast<double>(*detectedAt) >= 0.5 * static_cast<double>(recorded);
}

std::string Dictation::topLanguage(const Scores& scores) {
    std::string top;
    double best = 0;
    for (const auto& [language, value] : scores) {
        // The first entry is taken whatever its value, so scores that are all zero still give a
        // language.
        if (top.empty() || value > best) {
            top = language;
            best = value;
        }
    }
    return top;
}

std::pair<std::string, std::vector<std::string>> Dictation::languagesFromSystem(
    const std::vector<std::string>& preferred, const std::vector<std::string>& supported) {
    std::vector<std::string> collected;
    for (const auto& identifier : preferred) {
        const std::string lower = text::lowercased(identifier);
        std::string first;
        // Keeps the part before the first separator: "pt-BR" gives "pt". "en-US" and "en-GB" both
        // give "en", which is collected once, at its first place.
        for (char c : lower) {
            if (c == '-' || c == '_') {
                if (!first.empty()) break;
            } else {
                first += c;
            }
        }
        if (std::find(supported.begin(), supported.end(), first) != supported.end() &&
            std::find(collected.begin(), collected.end(), first) == collected.end())
            collected.push_back(first);
    }
    // The return below needs at least one element for front() and begin() + 1.
    if (collected.empty()) return {"en", {}};
    return {collected.front(), {collected.begin() + 1, collected.end()}};
}

std::string Dictation::translationTarget(const std::string& main, const std::vector<std::string>& extras,
                                         const std::string& fallback) {
    // Extras equal to main are skipped: main "de" with extras {"de"} gives "en", and main "en"
    // with extras {"de"} gives "de".
    for (const auto& extra : extras) {
        if (extra != main) return extra;
    }
    return main != "en" ? "en" : fallback;
}

}  // namespace tolvex
