#pragma once

#include <array>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "Text/RawValue.hpp"

namespace tolvex {

class SharedData;

// How a translation should sound; the raw values are the keys of the style prompts.
enum class TranslationStyle { direct, strict, formal, scientific, casual };

// "direct", "strict", "formal", "scientific", "casual".
std::string_view rawValue(TranslationStyle style);

namespace TranslationStyles {

// In the order the settings list them.
inline constexpr std::array<TranslationStyle, 5> allCases{TranslationStyle::direct, TranslationStyle::strict,
                                                          TranslationStyle::formal, TranslationStyle::scientific,
                                                          TranslationStyle::casual};

// Exactly one of the five raw values; anything else gives none.
std::optional<TranslationStyle> fromRawValue(std::string_view raw);

}  // namespace TranslationStyles

// One translation job as every translating caller hands it to a model client.
struct TranslationRequest {
    std::string text{};
    std::string targetLang{};                 // a language code such as "ru"; longer tags are tolerated
    std::optional<std::string> sourceLang{};  // none or "auto": not known
    TranslationStyle style = TranslationStyle::direct;
    std::optional<std::string> systemPrompt{};  // the caller's own, in place of the style's

    friend bool operator==(const TranslationRequest&, const TranslationRequest&) = default;
};

// Where a translation cut into parts stands.
struct ChunkProgress {
    int currentChunk = 0;  // 1-based
    int totalChunks = 0;
    int percentage = 0;  // 0 to 100
    std::string chunkText;

    friend bool operator==(const ChunkProgress&, const ChunkProgress&) = default;
};

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, const ChunkProgress& chunkProgress);

// What is wrong with a model's translation.
enum class UntranslatedIssue { wrongLanguage, latinWords };

std::ostream& operator<<(std::ostream& out, UntranslatedIssue untranslatedIssue);

// The system and user messages of one translation call.
struct TranslationPrompts {
    std::string system;
    std::string user;
};

// Builds translation prompts from the style prompts and the English language names, and judges whether an
// answer is really in the target language. Language codes are looked up by their key: lower-cased and cut to two
// characters ("pt-BR" → "pt"). A plain value; any thread may use it.
struct Prompts {
    std::map<std::string, std::string> stylePrompts;   // style raw value → system prompt
    std::map<std::string, std::string> languageNames;  // two-letter code → English name

    Prompts() = default;
    Prompts(std::map<std::string, std::string> stylePrompts, std::map<std::string, std::string> languageNames);
    // The "systemPrompt" of each style under the presets' "STYLE_PRESETS", and the names under "interpreter" /
    // "LANGUAGE_NAMES_EN"; a map whose source is missing or of another shape is empty.
    explicit Prompts(const SharedData& shared);

    // The name stored for the code's key; else the code as given; the empty text for none.
    std::string languageName(const std::optional<std::string>& code) const;

    // The rule lines that every translation prompt into `code` carries, joined by line feeds.
    std::string targetLanguageRules(std::string_view code) const;

    TranslationPrompts translationPrompts(const TranslationRequest& request) const;

    // Whether `answer` fails the target-language checks; none when it passes or is blank.
    static std::optional<UntranslatedIssue> untranslatedIssue(std::string_view answer, std::string_view targetCode);

    // The follow-up user message that asks the model to answer again.
    std::string untranslatedReminder(UntranslatedIssue issue, std::string_view targetCode) const;

    // The share of the text's alphabetic scalars that lie in the target's script (Latin for codes without a
    // script of their own); none below 20 letters.
    static std::optional<double> scriptShare(std::string_view text, std::string_view targetCode);

    // Whether the text holds one of ы, э, ё (either case): letters that Russian has and Ukrainian and Bulgarian lack.
    static bool hasRussianLetters(std::string_view text);
};

}  // namespace tolvex
