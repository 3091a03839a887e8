#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvex {

// One language a recogniser reads in a text.
struct LanguageHypothesis {
    std::string code;  // such as "ru", "he" or "zh"; never "un"
    double probability = 0;

    friend bool operator==(const LanguageHypothesis&, const LanguageHypothesis&) = default;
};

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, const LanguageHypothesis& languageHypothesis);

// Reads the language a text is written in. Implementations may be used from any thread at the same time.
class LanguageRecognizer {
public:
    virtual ~LanguageRecognizer() = default;

    // The most likely language of the text among `codes` (any language when the list is empty); none when no
    // language among them can be read.
    virtual std::optional<LanguageHypothesis> bestHypothesis(std::string_view text,
                                                             const std::vector<std::string>& codes) const = 0;

    // Every language the recogniser reads in the text, most likely first, each with its share of the text.
    virtual std::vector<LanguageHypothesis> hypotheses(std::string_view text) const = 0;
};

// The recogniser the app uses: CLD2.
const LanguageRecognizer& defaultLanguageRecognizer();

// The two-letter code of the text's language when the recogniser gives it a probability of at least 0.5.
std::optional<std::string> detectLanguage(std::string_view text,
                                          const LanguageRecognizer& recognizer = defaultLanguageRecognizer());

}  // namespace tolvex
