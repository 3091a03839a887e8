/*
 * Tidies a finished model answer with its source at hand, and detects a translation that merely
 * echoes the source. Both functions compare against the source, so what the author wrote is not
 * mistaken for the model's doing.
 */
#include "TextEngine/Translation/JobAnswer.hpp"

#include "LanguageModels/LocalPrompts.hpp"
#include "Text/Trim.hpp"
#include "TextEngine/TextAssist.hpp"
#include "TextEngine/TextLanguage.hpp"
#include "TextEngine/TokenPatterns.hpp"

namespace tolvex::JobAnswer {

std::string cleaned(std::string_view answer, std::string_view source) {
    std::string unwrapped = TextAssist::cleanModelText(answer, source);
    // An answer with nothing to take away keeps its own white space.
    if (unwrapped == text::trimmed(answer)) unwrapped = answer;
    // A change in size means the source itself ends in a repeated run, so a repeated ending in the
    // answer may be a faithful one.
    const bool sourceRepeats = LocalPrompts::withoutRepeatedTail(source, loopCopies).size() != source.size();
    return sourceRepeats ? unwrapped : LocalPrompts::withoutRepeatedTail(unwrapped, loopCopies);
}

bool isUntranslated(std::string_view answer, const TranslationRequest& request, const std::vector<std::string>& codes) {
    const auto evened = [](std::string_view text) { return whitespaceRunRegex().replaceAll(text::trimmed(text), " "); };
    // The comparison comes first, so the recogniser runs only for an echo.
    if (evened(answer) != evened(request.text)) return false;
    const auto source = TextLanguage::sureCode(request.text, codes);
    // Only the first two characters of the target count: German text for "de-AT" is no failure.
    // Without a sure source language the echo is accepted.
    return source && *source != request.targetLang.substr(0, 2);
}

}  // namespace tolvex::JobAnswer
