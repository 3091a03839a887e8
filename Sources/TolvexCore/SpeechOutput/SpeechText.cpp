/*
 * Rewrites Russian or Ukrainian text through a chain of regex replacements, each working on the
 * whole output of the one before. prepareSpeechText fixes the order, which matters because later
 * patterns also match text that earlier ones have to take first. Several callbacks hand the match
 * back unchanged when no reading applies, so a later step may still pick it up. The compiled
 * patterns are the shared state: built once, then only read.
 */
#include "SpeechOutput/SpeechText.hpp"

#include <algorithm>
#include <charconv>

#include "SpeechOutput/SpeechTextLatin.hpp"
#include "SpeechOutput/SpeechTextOrdinalForms.hpp"
#include "Text/CaseMapping.hpp"
#include "Text/JSCompat.hpp"
#include "Text/Utf16.hpp"

namespace tolvex::SpeechText {

namespace {

// The amount pattern: an optional currency sign, a number (grouped by spaces, commas or at least two dots, else
// plain with an optional decimal part), an optional scale word and an optional currency, percent or abbreviation.
std::string amountPattern() {
    const std::string currency = R"([\$€£₴₽¥])";
    // The grouped forms come before the plain one, which would otherwise take just the "1" of "1
    // 500 000". A single dot group is not enough for grouping: "1.500.000" matches as grouped,
    // while "1.500" falls to the last form as a number with a decimal part.
    const std::string number =
        R"(\d{1,3}(?:[ \u00A0\u202F]\d{3})+(?!\d)|\d{1,3}(?:,\d{3})+(?![.,]?\d)|\d{1,3}(?:\.\d{3}){2,}(?![.,]?\d))"
        R"(|\d+(?:[.,]\d+)?)";
    const std::string scale =
        R"(тис\.?|тыс\.?|млн\.?|млрд\.?|трлн\.?|тисяч[аі]?|тысяч[аи]?|мільйон(?:а|и|ів)?|миллион(?:а|ов)?)"
        R"(|мільярд(?:а|и|ів)?|миллиард(?:а|ов)?)";
    // The lookbehind keeps out digits inside a word or a longer number, so the 4 of "A4" is left
    // alone. The scale and the unit must not run on into another letter; when they do, the number
    // matches without them.
    return R"re((?<![\p{L}\d])(?:(?<pre>)re" + currency + R"re()\s?)?(?<num>)re" + number + R"re()(?:\s?(?<scale>)re" +
           scale + R"re()(?![\p{L}]))?(?:\s?(?<post>%|)re" + currency + R"re(|грн\.?|руб\.?|дол\.?)(?![\p{L}]))?)re";
}

struct SpeechTextPatterns {
    // The lookbehind stops a match from starting inside a longer number: in "12345-го" the pattern
    // cannot begin at the 2, so the text stays as it is.
    text::Regex hyphenOrdinal =
        JSCompat::regex(R"((?<![\p{L}\d.,])(\d{1,4})[\-\u2013\u2011])"
                        "(ых|их|іх|ые|ее|ое|ая|ую|ыми|ими|ого|его|ому|ему|ий|ый|ой|ым|им|ім|ом|ем|"
                        "ті|ні|ти|мя|ми|го|му|х|е|м|й|я|ю|і|а|є)"
                        R"((?![\p{L}\d]))");
    text::Regex romanCentury = JSCompat::regex(
        R"((?<![\p{L}\d])([IVXLC]{1,6})(\s+))"
        R"((век|века|веке|веку|веком|столетие|столетия|столетии|століття|столітті|сторіччя|сторіччі)(?![\p{L}]))");
    // Hours run from 0 to 23 and minutes need two digits. The colon checks on both sides leave
    // "12:30:45" alone as a whole, and "25:00" is not read as "5:00".
    text::Regex time = JSCompat::regex(R"((?<![\d:])([01]?\d|2[0-3]):([0-5]\d)(?![\d:]))");
    // Matches any word after the number; datesAndYears then decides whether it is a month or a
    // year word and gives back everything else.
    text::Regex dateOrYear = JSCompat::regex(R"((?<![\p{L}\d.,])(\d{1,4})(\s+)([\p{L}]+\.?))");
    text::Regex monthsGenitive = JSCompat::regex(
        "^(січня|лютого|березня|квітня|травня|червня|липня|серпня|вересня|жовтня|листопада|грудня|января|февраля|"
        "марта|апреля|мая|июня|июля|августа|сентября|октября|ноября|декабря)$",
        true);
    text::Regex abbreviatedYear = JSCompat::regex(R"(^(р|г)\.$)", true);
    text::Regex bareYearLetter = JSCompat::regex("^(р|г)$");
    text::Regex inYear = JSCompat::regex(R"((^|\s)(у|в|во)\s*$)", true);
    text::Regex nextWord = JSCompat::regex(R"(^\s+[\p{L}]+)");
    text::Regex numberSign = JSCompat::regex(R"(№\s?)");
    text::Regex ampersand = JSCompat::regex(R"(\s&\s)");
    text::Regex plus = JSCompat::regex(R"(\s\+\s)");
    text::Regex latinWord = JSCompat::regex(R"([A-Za-z]+(?:[\-'’][A-Za-z]+)*)");
    text::Regex amount = JSCompat::regex(amountPattern());
    // These read `amount`, so they must stay declared after it: members are initialised in
    // declaration order. The names must match the groups in amountPattern.
    std::size_t amountPre = *amount.groupNumber("pre");
    std::size_t amountNum = *amount.groupNumber("num");
    std::size_t amountScale = *amount.groupNumber("scale");
    std::size_t amountPost = *amount.groupNumber("post");
};

const SpeechTextPatterns& speechTextPatterns() {
    // Compiled on the first call; the language makes the initialisation of a local static happen
    // once even when several threads arrive together.
    static const SpeechTextPatterns compiled;
    return compiled;
}

// The value of 1 to 4 ASCII digits.
int digitsValue(std::string_view digits) {
    int value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return value;
}

std::optional<OrdinalCase> caseOfYearWord(std::string_view key) {
    const auto* entry = std::find_if(yearCase.begin(), yearCase.end(), [&](const auto& e) { return e.first == key; });
    if (entry == yearCase.end()) return std::nullopt;
    return entry->second;
}

// "21-го" → "двадцать первого", "2-х" → "двух".
std::string hyphenatedOrdinals(std::string_view text, SpeechLang lang) {
    return JSCompat::replace(text, speechTextPatterns().hyphenOrdinal, true, [&](const JSCompat::Match& match) {
        const auto words = ordinalForm(digitsValue(match.group(1)), match.group(2), lang);
        // An ending for which ordinalForm has no form leaves the number and its hyphen as written.
        return words ? *words : match.group(0);
    });
}

// "XXI веке" → "двадцать первом веке".
std::string romanCenturies(std::string_view text, SpeechLang lang) {
    return JSCompat::replace(text, speechTextPatterns().romanCentury, true, [&](const JSCompat::Match& match) {
        const auto value = romanValue(match.group(1));
        // The pattern also accepts numerals beyond the range of centuries read here: "XXXI" is 31
        // and stays as written.
        if (!value || *value < 1 || *value > 30) return match.group(0);
        const std::string word = match.group(3);
        const auto* entry =
            std::find_if(centuryEnding.begin(), centuryEnding.end(), [&](const auto& e) { return e.first == word; });
        // centuryEnding has to list each word that romanCentury accepts; a word added to the
        // pattern alone would be read with "й", whatever its case.
        const std::string_view ending = entry == centuryEnding.end() ? "й" : entry->second;
        const auto words = ordinalForm(static_cast<int>(*value), ending, lang);
        return words ? *words + match.group(2) + word : match.group(0);
    });
}

// "7:00" → "семь", "7:05" → "семь ноль пять", "12:30" → "двенадцать тридцать".
std::string clockTimes(std::string_view text, SpeechLang lang) {
    return JSCompat::replace(text, speechTextPatterns().time, true, [&](const JSCompat::Match& match) {
        const std::string hours = match.group(1);
        const std::string minutes = match.group(2);
        std::string spoken = numberToWords(jsNumber(hours), lang, Gender::m);
        if (minutes == "00") return spoken;
        spoken += " ";
        // The leading zero is spoken on its own, because the number 5 alone would make "7:05"
        // sound like "seven five".
        if (minutes.starts_with('0')) spoken += unit(lang, Gender::m, 0) + " ";
        return spoken + numberToWords(jsNumber(minutes), lang, Gender::m);
    });
}

// A day before a month in the genitive, or a year before a year word: "1 января" → "первого января",
// "в 2024 г." → "в две тысячи двадцать четвёртом году".
std::string datesAndYears(std::string_view text, SpeechLang lang) {
    const SpeechTextPatterns& re = speechTextPatterns();
    return JSCompat::replace(text, re.dateOrYear, true, [&](const JSCompat::Match& match) {
        const int n = digitsValue(match.group(1));
        const std::string spaces = match.group(2);
        const std::string word = match.group(3);
        const bool abbreviation = re.abbreviatedYear.search(word);
        // The abbreviation keeps its dot, since yearCase lists "г." and "р." with it. Other words
        // lose theirs, so that "января." at the end of a sentence is still found as a month.
        const std::string key = abbreviation ? text::lowercased(word) : withoutTrailingDot(text::lowercased(word));

        // Days are tried before years. The month goes back as written, with its dot if it had one;
        // "32 января" passes on to the year check, finds no entry there and stays unchanged.
        if (n >= 1 && n <= 31 && re.monthsGenitive.search(key))
            return ordinalToWords(n, lang, OrdinalCase::gen) + spaces + word;
        const auto wordCase = caseOfYearWord(key);
        // A lone "г" or "р" without a dot is left alone even though yearCase has it, so "100 г" is
        // not turned into a year.
        if (!wordCase || n < 1 || n > 2999 || re.bareYearLetter.search(word)) return match.group(0);
        // A year word written in full already shows its case: "2024 году" takes the locative from
        // yearCase and keeps its word.
        if (!abbreviation) return ordinalToWords(n, lang, *wordCase) + spaces + word;

        // Only the text before the match is searched, and the preposition must be its last word.
        // "в 2024 г." therefore becomes locative with "году", while "с 2024 г." keeps the genitive
        // of the table and gets "года".
        const bool locative = re.inYear.search(match.text.substr(0, match.result.begin()));
        const bool russian = lang == SpeechLang::ru;
        const std::string_view yearWord = locative ? (russian ? "году" : "році") : (russian ? "года" : "року");
        return ordinalToWords(n, lang, locative ? OrdinalCase::loc : *wordCase) + spaces + std::string(yearWord);
    });
}

// "5%" → "пять процентов", "1,5 млн $" → "одна целая пять десятых миллиона долларов".
std::string amounts(std::string_view text, SpeechLang lang) {
    const SpeechTextPatterns& re = speechTextPatterns();
    return JSCompat::replace(text, re.amount, true, [&](const JSCompat::Match& match) {
        const std::string post = match.group(re.amountPost);
        // A sign before the number wins; the one after it is tried only when the first gives no
        // unit.
        auto key = unitKey(match.group(re.amountPre));
        if (!key) key = unitKey(post);
        // The next word is looked at but not consumed: it goes to speakAmount as context and stays
        // in the text after the replacement.
        const auto next = re.nextWord.firstMatch(match.text.substr(match.result.end()));
        const std::string following = next ? JSCompat::trim(next->text()) : "";
        std::string spoken =
            speakAmount(match.group(re.amountNum), lang, scaleIndex(match.group(re.amountScale)), key, following);
        // The replacement covers the whole match, so a suffix that unitKey does not know has to be
        // put back here or it would vanish.
        if (!post.empty() && !unitKey(post)) spoken += " " + post;
        return spoken;
    });
}

// "Wi-Fi" → "вай-фай" (a known word as a whole), "follow-up" → each piece spoken, joined again with "-".
std::string latinWordsSpoken(std::string_view text, SpeechLang lang) {
    return JSCompat::replace(text, speechTextPatterns().latinWord, true, [&](const JSCompat::Match& match) {
        const std::string word = match.group(0);
        std::string key = word;
        std::erase(key, '-');
        // Table keys have no hyphens, so "Wi-Fi" is looked up as "wifi". This must come before the
        // split, after which "Wi" and "Fi" would be read separately by the letter rules.
        if (const auto reading = latinWordReading(text::lowercased(key), lang)) return std::string(*reading);
        std::string spoken;
        for (std::size_t start = 0;;) {
            const std::size_t dash = word.find('-', start);
            if (start > 0) spoken += '-';
            // On the last piece `dash` is npos, so the length is far too large and substr cuts it
            // at the end of the word.
            spoken += speakLatinWord(std::string_view(word).substr(start, dash - start), lang);
            if (dash == std::string::npos) return spoken;
            start = dash + 1;
        }
    });
}

std::string everyMatchReplacedBy(std::string_view text, const text::Regex& pattern, const std::string& replacement) {
    return JSCompat::replace(text, pattern, true, [&](const JSCompat::Match&) { return replacement; });
}

}  // namespace

std::optional<SpeechLang> speechLangOf(std::optional<std::string_view> code) {
    // A missing code is treated as an empty one, whose prefix equals neither language.
    const std::string prefix = text::utf16Substring(text::lowercased(code.value_or("")), 0, 2);
    if (prefix == "ru") return SpeechLang::ru;
    if (prefix == "uk") return SpeechLang::uk;
    return std::nullopt;
}

// Collects all digits before adding, since the sign of each depends on the one after it.
std::optional<long long> romanValue(std::string_view text) {
    std::vector<int> digits;
    for (const char letter : text::uppercased(text)) {
        switch (letter) {
            case 'I':
                digits.push_back(1);
                break;
            case 'V':
                digits.push_back(5);
                break;
            case 'X':
                digits.push_back(10);
                break;
            case 'L':
                digits.push_back(50);
                break;
            case 'C':
                digits.push_back(100);
                break;
            default:
                return std::nullopt;
        }
    }
    long long value = 0;
    for (std::size_t at = 0; at < digits.size(); ++at) {
        // "XIV" gives 10, then -1 because 5 follows, then 5: 14. The last digit has no successor
        // and is always added.
        const bool subtracted = at + 1 < digits.size() && digits[at] < digits[at + 1];
        value += subtracted ? -digits[at] : digits[at];
    }
    return value;
}

// The first four steps must precede amounts, which would take the bare numbers out of "21-го",
// "7:00" and "1 января" and read them as plain quantities. Latin words come last because "XXI"
// also matches their pattern and would be spelled letter by letter before romanCenturies could see
// it.
std::string prepareSpeechText(std::string_view text, SpeechLang lang) {
    const SpeechTextPatterns& re = speechTextPatterns();
    std::string out = hyphenatedOrdinals(text, lang);
    out = romanCenturies(out, lang);
    out = clockTimes(out, lang);
    out = datesAndYears(out, lang);
    out = amounts(out, lang);
    // The pattern takes one optional space and the replacement ends in one, so "№5" and "№ 5" come
    // out alike.
    out = everyMatchReplacedBy(out, re.numberSign, "номер ");
    // Whitespace is required on both sides, so the sign in "R&D" is not replaced; the same holds
    // for the plus below.
    out = everyMatchReplacedBy(out, re.ampersand, lang == SpeechLang::uk ? " і " : " и ");
    out = everyMatchReplacedBy(out, re.plus, " плюс ");
    return latinWordsSpoken(out, lang);
}

}  // namespace tolvex::SpeechText
