/*
 * Turns a translation request into the system and user messages for a model, and checks the answer
 * that comes back. Prompts and language names are copied out of the shared JSON once, at
 * construction; building messages afterwards is pure text assembly. The checks combine a measure
 * of how much of the answer is in the target's script with searches for letters and words that do
 * not belong there. An issue found that way can be handed to untranslatedReminder, which words the
 * follow-up request. Language codes are reduced to the same short key for the name, rule and
 * script lookups, so "ru-RU" and "RU" behave like "ru".
 */
#include "LanguageModels/Prompts.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <ostream>
#include <utility>
#include <vector>

#include "Settings/SharedData.hpp"
#include "Text/CaseMapping.hpp"
#include "Text/CodePoints.hpp"
#include "Text/FieldPrinter.hpp"
#include "Text/Graphemes.hpp"
#include "Text/RawValue.hpp"
#include "Text/Regex.hpp"
#include "Text/Trim.hpp"

namespace tolvex {

namespace {

using json = nlohmann::json;

// Both ends are inclusive.
struct ScalarRange {
    char32_t first;
    char32_t last;
};
using Script = std::vector<ScalarRange>;

// A few names or abbreviations would swing the share of a short text too far to judge it.
constexpr std::size_t minimumLetters = 20;

// Built on first use, which the language makes safe across threads, and constant afterwards. A
// language missing here is measured against Latin by scriptShare, so a new one with its own script
// must be added or its correct answers would be reported as wrongLanguage.
const std::map<std::string, Script, std::less<>>& scripts() {
    static const auto table = [] {
        const Script cyrillic{{0x0400, 0x052F}};
        const Script arabic{{0x0600, 0x06FF}, {0x0750, 0x077F}, {0xFB50, 0xFDFF}, {0xFE70, 0xFEFF}};
        const Script devanagari{{0x0900, 0x097F}};
        const Script han{{0x4E00, 0x9FFF}, {0x3400, 0x4DBF}, {0xF900, 0xFAFF}};
        Script japanese{{0x3040, 0x309F}, {0x30A0, 0x30FF}, {0x31F0, 0x31FF}, {0xFF66, 0xFF9F}};
        // Japanese mixes kana with Han characters, so both count. A purely Chinese text therefore
        // has a share of 1 for "ja", while kana lowers the share for "zh".
        japanese.insert(japanese.end(), han.begin(), han.end());
        return std::map<std::string, Script, std::less<>>{
            {"ru", cyrillic},
            {"uk", cyrillic},
            {"bg", cyrillic},
            {"kk", cyrillic},
            {"el", {{0x0370, 0x03FF}, {0x1F00, 0x1FFF}}},
            {"he", {{0x0590, 0x05FF}, {0xFB1D, 0xFB4F}}},
            {"ar", arabic},
            {"fa", arabic},
            {"ur", arabic},
            {"hi", devanagari},
            {"mr", devanagari},
            {"bn", {{0x0980, 0x09FF}}},
            {"te", {{0x0C00, 0x0C7F}}},
            {"ko", {{0xAC00, 0xD7AF}, {0x1100, 0x11FF}, {0x3130, 0x318F}}},
            {"zh", han},
            {"ja", japanese},
        };
    }();
    return table;
}

// The third range also spans the signs × and ÷, which do no harm because scriptShare drops
// non-alphabetic characters before it looks at ranges.
const Script& latin() {
    static const Script ranges{{0x0041, 0x005A}, {0x0061, 0x007A}, {0x00C0, 0x024F}, {0x1E00, 0x1EFF}};
    return ranges;
}

// The lookup key of a language code: lower-cased, at most two characters.
std::string keyOf(std::string_view code) { return text::graphemePrefix(text::lowercased(code), 2); }

// A stored member that is an object whose members are all texts; empty otherwise.
std::map<std::string, std::string> textsOf(const json& object) {
    std::map<std::string, std::string> texts;
    if (!object.is_object()) return texts;
    for (const auto& [name, value] : object.items()) {
        // One value that is not a text discards the whole map, including names already collected.
        if (!value.is_string()) return {};
        texts.emplace(name, value.get<std::string>());
    }
    return texts;
}

// A style that is not an object empties the whole result, whereas a style object without a text
// "systemPrompt" is merely left out and later falls back to "formal".
std::map<std::string, std::string> stylePromptsOf(const json& presets) {
    const auto styles = presets.find("STYLE_PRESETS");
    if (styles == presets.end() || !styles->is_object()) return {};
    std::map<std::string, std::string> prompts;
    for (const auto& [name, style] : styles->items()) {
        if (!style.is_object()) return {};
        const auto prompt = style.find("systemPrompt");
        if (prompt != style.end() && prompt->is_string()) prompts.emplace(name, prompt->get<std::string>());
    }
    return prompts;
}

std::map<std::string, std::string> languageNamesOf(const json& root) {
    const auto interpreter = root.find("interpreter");
    if (interpreter == root.end() || !interpreter->is_object()) return {};
    const auto names = interpreter->find("LANGUAGE_NAMES_EN");
    return names == interpreter->end() ? std::map<std::string, std::string>{} : textsOf(*names);
}

}  // namespace

std::string_view rawValue(TranslationStyle style) {
    switch (style) {
        case TranslationStyle::direct:
            return "direct";
        case TranslationStyle::strict:
            return "strict";
        case TranslationStyle::formal:
            return "formal";
        case TranslationStyle::scientific:
            return "scientific";
        case TranslationStyle::casual:
            return "casual";
    }
    // Reached only by a value outside the enumeration, such as one cast from an integer.
    return "formal";
}

std::optional<TranslationStyle> TranslationStyles::fromRawValue(std::string_view raw) {
    return caseWithRawValue(allCases, raw);
}

Prompts::Prompts(std::map<std::string, std::string> stylePrompts, std::map<std::string, std::string> languageNames)
    : stylePrompts(std::move(stylePrompts)), languageNames(std::move(languageNames)) {}

// Both maps hold copies, so `shared` need not outlive the construction.
Prompts::Prompts(const SharedData& shared)
    : stylePrompts(stylePromptsOf(shared.presets())), languageNames(languageNamesOf(shared.root())) {}

std::string Prompts::languageName(const std::optional<std::string>& code) const {
    if (!code) return {};
    const auto name = languageNames.find(keyOf(*code));
    // An unknown code comes back whole, not as its key: without a name for "xx", "xx-YY" stays
    // "xx-YY".
    return name != languageNames.end() ? name->second : *code;
}

std::string Prompts::targetLanguageRules(std::string_view code) const {
    const auto key = keyOf(code);
    // Looks up the key, not the full code, so an unnamed language appears in these rules cut to
    // two characters.
    const auto name = languageName(key);
    std::string rules = "Translate every word into " + name + ". Use the established " + name +
                        " word for every term instead of keeping the English or source-language word, a "
                        "transliteration or a calque. Keep unchanged only proper names, brand and product names, "
                        "code, URLs, file paths and placeholders.\n"
                        "The answer must contain no untranslated words or sentences in another language.";
    // The letters named here and in the Russian rule are the ones untranslatedIssue rejects; keep
    // the two in step, or the model is judged by a rule it was not told.
    if (key == "uk")
        rules +=
            "\nWrite in Ukrainian, not Russian: Ukrainian words, grammar and spelling (і, ї, є, ґ, апостроф); "
            "Ukrainian has no letters ы, э, ъ, ё. Russian source text must be fully translated into Ukrainian.";
    if (key == "ru")
        rules +=
            "\nWrite in Russian, not Ukrainian: Russian words, grammar and spelling; Russian has no letters "
            "і, ї, є, ґ. Ukrainian source text must be fully translated into Russian.";
    return rules;
}

TranslationPrompts Prompts::translationPrompts(const TranslationRequest& request) const {
    auto style = stylePrompts.find(std::string(rawValue(request.style)));
    // A style without a stored prompt borrows the formal one; if that is missing too, the base is
    // empty and the system message consists of the rules alone.
    if (style == stylePrompts.end()) style = stylePrompts.find("formal");
    // A caller's prompt wins whenever it is set, even when it is an empty text.
    const std::string base = request.systemPrompt          ? *request.systemPrompt
                             : style != stylePrompts.end() ? style->second
                                                           : std::string();
    const auto target = languageName(request.targetLang);
    const bool sourceKnown = request.sourceLang && *request.sourceLang != "auto";
    const auto source = sourceKnown ? languageName(request.sourceLang) : std::string();

    TranslationPrompts prompts;
    // The language rules follow the base, so they also apply to a caller's own prompt.
    prompts.system = base + "\nTarget language: " + target + "\n" + targetLanguageRules(request.targetLang) +
                     "\nOutput ONLY the " + target +
                     " translation. Do NOT add any preamble, explanation, notes, quotation marks, or conversational "
                     "remarks.";
    // An unknown source language drops the "from" part, leaving the model to recognise it.
    prompts.user = "Translate the following text " + (source.empty() ? std::string() : "from " + source + " ") +
                   "into " + target + ":\n\n" + request.text;
    return prompts;
}

std::optional<double> Prompts::scriptShare(std::string_view text, std::string_view targetCode) {
    const auto found = scripts().find(keyOf(targetCode));
    const Script& ranges = found != scripts().end() ? found->second : latin();
    std::size_t letters = 0;
    std::size_t inScript = 0;
    text::forEachCodePoint(text, [&](const text::CodePoint& point) {
        // Digits, spaces and punctuation count neither for nor against the script.
        if (!u_hasBinaryProperty(static_cast<UChar32>(point.value), UCHAR_ALPHABETIC)) return;
        ++letters;
        const auto within = [&](const ScalarRange& range) {
            return point.value >= range.first && point.value <= range.last;
        };
        if (std::ranges::any_of(ranges, within)) ++inScript;
    });
    // This also keeps the division below away from zero. With 30 letters of which 12 are in the
    // script, the result is 0.4.
    if (letters < minimumLetters) return std::nullopt;
    return static_cast<double>(inScript) / static_cast<double>(letters);
}

// Runs from the broadest check to the narrowest, so an answer with several problems reports
// wrongLanguage before latinWords.
std::optional<UntranslatedIssue> Prompts::untranslatedIssue(std::string_view answer, std::string_view targetCode) {
    static const text::Regex ukrainianMisfits("[ыэъёЫЭЪЁ]");
    static const text::Regex russianMisfits("[іїєґІЇЄҐ]");
    // A stand-alone run of three or more lower-case Latin letters: not part of a name, a file name or an address.
    static const text::Regex latinWord(R"((?<![\p{L}\d@./\\_-])[a-z]{3,}(?![\p{L}\d@./\\_-]))");

    const auto key = keyOf(targetCode);
    const auto text = text::trimmed(answer);
    if (text.empty()) return std::nullopt;
    const auto share = scriptShare(text, key);
    // Of 40 letters, 19 in the script give 0.475 and fail, while 20 give exactly 0.5 and go on. A
    // text too short for a share skips this check but still meets the letter checks below, where a
    // single misfit is enough.
    if (share && *share < 0.5) return UntranslatedIssue::wrongLanguage;
    if (key == "uk" && ukrainianMisfits.search(text)) return UntranslatedIssue::wrongLanguage;
    if (key == "ru" && russianMisfits.search(text)) return UntranslatedIssue::wrongLanguage;
    // Bulgarian writes ъ, so it uses the set without that letter instead of the Ukrainian one.
    if (key == "bg" && hasRussianLetters(text)) return UntranslatedIssue::wrongLanguage;
    // Stray Latin words are looked for only in Russian and Ukrainian answers; for a target written
    // in Latin script the search would match ordinary words.
    if (key != "ru" && key != "uk") return std::nullopt;
    // In a Russian answer a lone "and" is reported, while "of" is too short, and "config.json" and
    // "OpenAI" are spared by the characters around their lower-case runs.
    if (latinWord.search(text)) return UntranslatedIssue::latinWords;
    return std::nullopt;
}

bool Prompts::hasRussianLetters(std::string_view text) {
    static const text::Regex russianLetters("[ыэёЫЭЁ]");
    return russianLetters.search(text);
}

std::string Prompts::untranslatedReminder(UntranslatedIssue issue, std::string_view targetCode) const {
    const auto name = languageName(std::string(targetCode));
    switch (issue) {
        case UntranslatedIssue::wrongLanguage:
            return "Your previous answer was not entirely in " + name + ". Answer again, fully in " + name + ".";
        case UntranslatedIssue::latinWords:
            return "Your previous answer left English words untranslated. Answer again and translate every word "
                   "into " +
                   name + ", keeping only proper and brand names.";
    }
    return {};
}

std::ostream& operator<<(std::ostream& out, const ChunkProgress& chunkProgress) {
    return FieldPrinter(out)("currentChunk", chunkProgress.currentChunk)("totalChunks", chunkProgress.totalChunks)(
               "percentage", chunkProgress.percentage)("chunkText", chunkProgress.chunkText)
        .done();
}

std::ostream& operator<<(std::ostream& out, UntranslatedIssue untranslatedIssue) {
    switch (untranslatedIssue) {
        case UntranslatedIssue::wrongLanguage:
            return out << "wrongLanguage";
        case UntranslatedIssue::latinWords:
            return out << "latinWords";
    }
    // A value outside the enumeration prints as its number, so a failing test still shows what it
    // got.
    return out << "UntranslatedIssue " << int(untranslatedIssue);
}

}  // namespace tolvex
