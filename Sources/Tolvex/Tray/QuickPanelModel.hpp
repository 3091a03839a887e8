#pragma once

#include <QObject>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Concurrency/Clock.hpp"
#include "Concurrency/MainQueue.hpp"
#include "LanguageModels/Prompts.hpp"
#include "State/TranslationSession.hpp"
#include "Text/RawValue.hpp"
#include "TextEngine/GrammarSource.hpp"

namespace tolvex {

class ModelsState;
class SettingsState;

// The quick panel's job; the raw values also build text keys ("hud.translate.busy").
enum class QuickPanelMode { translate, grammar };
std::string_view rawValue(QuickPanelMode mode);

// The state behind the quick panel: its job, the text worked on, the target and both styles, the session that
// produces the answer, and the hold that keeps a large text back until the user confirms it. Every setter tells
// `changed` only for a new value. Main thread only.
class QuickPanelModel : public QObject {
    Q_OBJECT

public:
    QuickPanelModel(const SettingsState& settings, const ModelsState& models,
                    std::shared_ptr<MainQueue> queue = MainQueue::shared(), Clock& clock = Clock::real());

    QuickPanelMode mode() const { return mode_; }
    void setMode(QuickPanelMode mode);
    const QuickWindowSource& shown() const { return shown_; }
    void setShown(QuickWindowSource shown);
    const std::string& targetLang() const { return targetLang_; }
    void setTargetLang(std::string code);
    TranslationStyle style() const { return style_; }
    void setStyle(TranslationStyle style);
    TranslationStyle grammarStyle() const { return grammarStyle_; }
    void setGrammarStyle(TranslationStyle style);
    // The language translations name as their source: the one fixed in the settings, none while it is detected.
    std::optional<std::string> sourceLang() const;

    TranslationSession& session() { return session_; }
    const TranslationSession& session() const { return session_; }
    bool largeConfirmed() const { return largeConfirmed_; }
    bool heldLarge() const { return heldLarge_; }
    bool sourceIsLarge() const { return sourceIsLarge_; }
    // In characters, for a large text; 0 otherwise.
    std::size_t sourceLength() const { return sourceLength_; }

    // Resets the hold for a newly shown text.
    void showing();
    // Starts the job of the mode on the shown text, unless it is large and not confirmed: then nothing is sent and
    // the session is emptied. A confirmation holds for later runs until the next `showing()`.
    void run(bool confirmed);
    // The model requests the shown text takes in this mode.
    std::size_t requestsNeeded() const;

Q_SIGNALS:
    void changed();

private:
    template <class T>
    void assign(T& field, T value);

    const SettingsState& settings_;
    const ModelsState& models_;
    QuickPanelMode mode_ = QuickPanelMode::translate;
    QuickWindowSource shown_;
    std::string targetLang_;
    TranslationStyle style_;
    TranslationStyle grammarStyle_;
    TranslationSession session_;
    bool largeConfirmed_ = false;
    bool heldLarge_ = false;
    bool sourceIsLarge_ = false;
    std::size_t sourceLength_ = 0;
};

}  // namespace tolvex
