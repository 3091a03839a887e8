/*
 * Holds what the quick panel works on and decides whether a text may be sent to the session.
 * Setters and the hold's flags go through one helper that signals real changes, which is what the
 * result area listens to. For a new text, `setShown()` comes first, then `showing()` to measure it
 * and drop the old confirmation, then `run()`.
 */
#include "Tray/QuickPanelModel.hpp"

#include "Kit/Text/TextCap.hpp"
#include "State/ModelsState.hpp"
#include "State/SettingsState.hpp"
#include "State/SourceLanguage.hpp"
#include "TextEngine/LargeText.hpp"
#include "TextEngine/Translation/Translator.hpp"

namespace tolvex {

std::string_view rawValue(QuickPanelMode mode) { return mode == QuickPanelMode::translate ? "translate" : "grammar"; }

QuickPanelModel::QuickPanelModel(const SettingsState& settings, const ModelsState& models,
                                 std::shared_ptr<MainQueue> queue, Clock& clock)
    : settings_(settings),
      models_(models),
      targetLang_(settings.targetLanguage()),
      style_(settings.activeStyle()),
      grammarStyle_(settings.grammarStyle()),
      session_(models.translator(), std::move(queue), clock) {}

template <class T>
void QuickPanelModel::assign(T& field, T value) {
    // An equal value emits nothing. Each changed field emits on its own, so a listener may run
    // between two assignments of the same method.
    if (field == value) return;
    field = std::move(value);
    Q_EMIT changed();
}

void QuickPanelModel::setMode(QuickPanelMode mode) { assign(mode_, mode); }
void QuickPanelModel::setShown(QuickWindowSource shown) { assign(shown_, std::move(shown)); }
void QuickPanelModel::setTargetLang(std::string code) { assign(targetLang_, std::move(code)); }
void QuickPanelModel::setStyle(TranslationStyle style) { assign(style_, style); }
void QuickPanelModel::setGrammarStyle(TranslationStyle style) { assign(grammarStyle_, style); }

std::optional<std::string> QuickPanelModel::sourceLang() const { return SourceLanguage::fixed(settings_.store()); }

// Reads the stored text, so it must follow `setShown()`. Clearing the confirmation makes each
// large text ask again.
void QuickPanelModel::showing() {
    assign(largeConfirmed_, false);
    assign(heldLarge_, false);
    assign(sourceIsLarge_, LargeText::isLarge(shown_.text));
    // Counted as a kit text's link counts, so that a megabyte is not broken into characters on the main thread.
    assign(sourceLength_, sourceIsLarge_ ? std::size_t(TextCap::characters(shown_.text)) : std::size_t(0));
}

void QuickPanelModel::run(bool confirmed) {
    // The confirmation is stored, not just used: a retry with `run(false)` then still passes for
    // the same text.
    if (confirmed) assign(largeConfirmed_, true);
    if (!LargeText::sendsNow(shown_.text, largeConfirmed_)) {
        // The session is emptied before the hold is announced, so listeners to that signal find no
        // old answer.
        session_.cancel();
        session_.setResult("");
        session_.setError(std::nullopt);
        assign(heldLarge_, true);
        return;
    }
    assign(heldLarge_, false);
    if (mode_ == QuickPanelMode::grammar) {
        session_.fixGrammar(shown_.text, grammarStyle_);
    } else {
        session_.translate(TranslationRequest{
            .text = shown_.text, .targetLang = targetLang_, .sourceLang = sourceLang(), .style = style_});
    }
}

std::size_t QuickPanelModel::requestsNeeded() const {
    const bool translation = mode_ == QuickPanelMode::translate;
    const Translator& translator = models_.translator();
    // Each mode has its own provider, and whether that is "local" affects the chunk size. The same
    // text may therefore need a different number of requests after a change of mode.
    const std::string provider = translation ? translator.mainProvider() : translator.assistProvider();
    return LargeText::requests(shown_.text, LargeText::chunkTokens(translation, provider == "local"));
}

}  // namespace tolvex
