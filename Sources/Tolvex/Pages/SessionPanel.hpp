#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Concurrency/Task.hpp"
#include "Storage/Sessions.hpp"

class QAbstractButton;

namespace tolvex {

class KitContext;
class ModelsState;
class RecordsState;
class ServiceLinks;
class SettingsState;

// The session page's side panel: the facts, the shown language and whole-session translations, copy, export, delete
// and continue. It shows what the page hands it and sends what its controls ask for back to the page; the copy mark
// and the delete prompt are its own. Main thread.
class SessionPanel : public QWidget {
    Q_OBJECT

public:
    // A whole-session translation under way and its last reported percentage.
    struct Translating {
        std::string lang;
        int percent = 0;
        bool operator==(const Translating&) const = default;
    };
    // One language chip of the panel.
    struct Chip {
        std::string lang;
        bool selected = false;
        bool done = false;
        bool operator==(const Chip&) const = default;
    };
    // What the page shows now. `session` is the page's, none until it is read, and stays valid until the next show.
    struct Shown {
        const InterpreterSession* session = nullptr;
        std::vector<SessionRecording> recordings;
        int recordingIndex = 0;
        std::string lang;
        bool showOriginal = true;
        std::optional<Translating> translating;
    };
    // What the controls ask of the page; `rebuilt` after the panel was made anew.
    struct Actions {
        std::function<void(int index)> chooseRecording;
        std::function<void(const std::string& lang)> showLang;
        std::function<void(const std::string& lang)> translate;
        std::function<void(bool show)> setShowOriginal;
        std::function<void(bool withOriginal)> exportShown;
        std::function<void()> remove;
        std::function<void()> continueInInterpreter;
        std::function<void()> rebuilt;
    };

    SessionPanel(const KitContext& kit, const SettingsState& settings, const ModelsState& models,
                 const RecordsState& records, const ServiceLinks& links, Actions actions);
    ~SessionPanel() override;

    // The language chips: the target language, the stored translations by code, the one being translated anew.
    static std::vector<Chip> chips(const InterpreterSession& session, const std::string& shown,
                                   const std::optional<Translating>& translating);

    // Builds the panel anew for what the page shows.
    void show(Shown shown);
    // Copies the shown language's text and marks the copy button for a moment.
    void copyShown();
    bool copied() const { return copied_; }

private:
    void refresh();
    void askDelete();
    QWidget* buildFacts(QWidget* parent);
    QWidget* buildLanguages(QWidget* parent);
    QWidget* buildActions(QWidget* parent);
    QAbstractButton* buildContinue(QWidget* parent);
    bool listening() const;
    void setCopied(bool copied);

    const KitContext& kit_;
    const SettingsState& settings_;
    const ModelsState& models_;
    const RecordsState& records_;
    const ServiceLinks& links_;
    Actions actions_;
    Shown shown_;
    bool confirmDelete_ = false;
    bool copied_ = false;
    std::vector<Task<void>> work_;  // copy marks; each ends with the panel
};

}  // namespace tolvex
