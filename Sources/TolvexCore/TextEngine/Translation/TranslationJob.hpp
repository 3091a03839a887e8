#pragma once

#include <stop_token>
#include <string>

#include "LanguageModels/ModelClient.hpp"

namespace tolvex {

class Translator;

// The text page's translation of a whole text, by the translator's main provider.
class TranslationJob {
public:
    // The translator must outlive the job.
    explicit TranslationJob(Translator& translator);

    // The translation that Translator::translate() gives, with the errors it throws.
    std::string run(TranslationRequest request, const ProgressHandler& onProgress, const DeltaHandler& onDelta,
                    std::stop_token stop);

private:
    Translator& translator_;
};

}  // namespace tolvex
