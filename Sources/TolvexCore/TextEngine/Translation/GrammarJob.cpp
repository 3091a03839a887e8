/*
 * Corrects a text one part after another and joins the answers again. The provider id and the base
 * prompt are settled once, before the loop; the language line is worked out for each part. Each
 * part passes from the stop check through progress and the local model check to wholeAnswer(),
 * which asks the model through a callback, and its answer is cleaned before it is stored. An error
 * in any part leaves run() by exception, so corrections already made are not returned.
 */
#include "TextEngine/Translation/GrammarJob.hpp"

#include <cmath>

#include "Concurrency/Errors.hpp"
#include "LanguageModels/CloudClient.hpp"
#include "LanguageModels/SmartChunker.hpp"
#include "Settings/SettingsStore.hpp"
#include "Text/Utf16.hpp"
#include "TextEngine/PromptSettings.hpp"
#include "TextEngine/TextLanguage.hpp"
#include "TextEngine/Translation/JobAnswer.hpp"
#include "TextEngine/Translation/Translator.hpp"

namespace tolvex {

namespace {

constexpr int grammarPartCharacters = 3750;
constexpr int grammarExtraTokens = 512;
constexpr double grammarTemperature = 0.2;

constexpr std::string_view grammarRequest = "Correct this text as the instructions say:\n\n";
constexpr std::string_view styleHeader = "\n\nStyle (it takes precedence over keeping the author's tone): ";

int percentBefore(std::size_t index, std::size_t count) {
    // Counts only the parts already done: with 4 parts the calls give 0, 25, 50 and 75, so
    // progress never reports 100 from here.
    return static_cast<int>(std::lround(100.0 * static_cast<double>(index) / static_cast<double>(count)));
}

}  // namespace

GrammarJob::GrammarJob(Translator& translator) : translator_(translator) {}

void GrammarJob::checkLocalCorrects() const {
    // Installation is tested first, so a missing model is reported as not downloaded rather than
    // as unable to follow instructions.
    if (!translator_.local().isReady()) throw ModelError::keyed("err.localNotDownloaded");
    if (!translator_.local().isInstruct()) throw ModelError::keyed("err.localNotInstruct");
}

std::string GrammarJob::run(std::string_view text, const std::optional<TranslationStyle>& style,
                            const ProgressHandler& onProgress, std::stop_token stop) {
    const std::string provider = translator_.assistProvider();
    const std::vector<SmartChunker::Part> parts = SmartChunker(grammarPartCharacters).parts(text);

    const SharedData& shared = translator_.shared();
    const EditablePrompt grammar{EditablePrompt::Kind::grammar};
    std::string base = PromptSettings::effective(grammar, translator_.settings().all(), shared);
    // Language hints fit the built-in prompt only; a prompt of the user's own is sent as it is.
    const bool builtInPrompt = base == PromptSettings::builtIn(grammar, shared);
    // Must stay after the comparison above: with the style already added, the built-in prompt
    // would no longer equal itself and would lose its language hints.
    if (style) base += std::string(styleHeader) + PromptSettings::grammarStyle(*style, shared);

    std::vector<std::string> corrected;
    for (std::size_t index = 0; index < parts.size(); ++index) {
        const std::string& part = parts[index].text;
        if (stop.stop_requested()) throw CancellationError();
        if (onProgress)
            onProgress({static_cast<int>(index) + 1, static_cast<int>(parts.size()), percentBefore(index, parts.size()),
                        part});
        // Tested again for each part, so a local model that stops being ready midway ends the job
        // here.
        if (provider == "local") checkLocalCorrects();
        ModelClient& chosen = translator_.client(provider);
        // The rule is read from this part alone, so a text with a German part and a French part
        // can name a different language in each prompt.
        const std::string system =
            builtInPrompt ? base + TextLanguage::rule(part, translator_.prompts().languageNames) : base;
        const PartAsker ask = [&](const std::string& piece) {
            // Sized by the piece handed in, not by the whole part: a full piece of 3750 units may
            // use 4262 tokens, a piece of 100 units 612.
            const int tokens = static_cast<int>(text::utf16Length(piece)) + grammarExtraTokens;
            return chosen.chatAnswer(system, std::string(grammarRequest) + piece, tokens, grammarTemperature,
                                     RequestPriority::user, stop);
        };
        // Cleaned against its own part, and stored in part order, since join() gets the answers
        // and the parts side by side.
        corrected.push_back(JobAnswer::cleaned(wholeAnswer(part, 0, ask, stop), part));
    }
    return SmartChunker::join(corrected, parts);
}

}  // namespace tolvex
