#pragma once

#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "LanguageModels/ModelClient.hpp"

namespace tolvex {

class Translator;

// The text page's grammar correction of a whole text, part by part, by the assistant's provider.
class GrammarJob {
public:
    // The translator must outlive the job.
    explicit GrammarJob(Translator& translator);

    // The correction that Translator::fixGrammar() gives, with the errors it throws.
    std::string run(std::string_view text, const std::optional<TranslationStyle>& style,
                    const ProgressHandler& onProgress, std::stop_token stop);

private:
    // Throws when the local model cannot correct text: it is not installed, or it does not follow instructions.
    void checkLocalCorrects() const;

    Translator& translator_;
};

}  // namespace tolvex
