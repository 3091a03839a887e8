/*
 * Translates a whole text with one call to the main provider's client, then cleans and checks the
 * result. The streamed text goes from the client to onDelta directly, so it doesn't pass through
 * the cleaning that the returned answer gets.
 */
#include "TextEngine/Translation/TranslationJob.hpp"

#include "Settings/SettingsStore.hpp"
#include "TextEngine/PromptSettings.hpp"
#include "TextEngine/TextLanguage.hpp"
#include "TextEngine/Translation/JobAnswer.hpp"
#include "TextEngine/Translation/Translator.hpp"

namespace tolvex {

TranslationJob::TranslationJob(Translator& translator) : translator_(translator) {}

std::string TranslationJob::run(TranslationRequest request, const ProgressHandler& onProgress,
                                const DeltaHandler& onDelta, std::stop_token stop) {
    // Only a missing prompt is filled in; one that is set but empty goes out as it is.
    if (!request.systemPrompt)
        request.systemPrompt = PromptSettings::effective(EditablePrompt::forStyle(request.style),
                                                         translator_.settings().all(), translator_.shared());
    const std::string answer =
        JobAnswer::cleaned(translator_.client().translate(request, onProgress, onDelta, stop), request.text);
    // Has to follow the cleaning: an echo still wrapped in a label or added quotation marks would
    // differ from the source and pass as a translation.
    if (JobAnswer::isUntranslated(answer, request, TextLanguage::codesOf(translator_.prompts().languageNames)))
        throw ModelError::keyed("err.untranslated");
    return answer;
}

}  // namespace tolvex
