#pragma once

#include <QObject>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "Concurrency/Clock.hpp"
#include "MainWindow/CorrectionsDiff.hpp"
#include "State/TranslationSession.hpp"
#include "Storage/HistoryStore.hpp"
#include "TextEngine/CorrectionList.hpp"

class QWidget;

namespace tolvex {

class KitContext;
class Localizer;
class ModelsState;
class RecordsState;
class SettingsState;
class SettingsStore;
class WorkspaceRoute;

// The correct page's state behind the main view: the text to check, the checked text and its correction job, the
// style, and the user's decisions over the corrections (accepted, skipped, the focused one). It records finished
// checks in the history, keeps the texts in the records' draft, loads correction entries and takes dictated text.
// The changes of a long text are found off the main thread. Widgets read and drive it; tests drive it alone. Main
// thread only.
class CorrectDesk : public QObject {
    Q_OBJECT

public:
    // A link click within this long before a plain click keeps the click from starting an edit.
    static constexpr auto linkGrace = std::chrono::milliseconds(500);

    // Restores the draft; `initialGrammar`, when given, is the text to check instead.
    CorrectDesk(const KitContext& kit, SettingsState& settings, const ModelsState& models, RecordsState& records,
                WorkspaceRoute& workspace, const std::string& initialGrammar,
                std::shared_ptr<MainQueue> queue = MainQueue::shared(), Clock& clock = Clock::real());

    TranslationSession& grammar() { return grammar_; }
    const TranslationSession& grammar() const { return grammar_; }
    Clock& clock() const { return clock_; }

    const std::string& grammarSource() const { return grammarSource_; }
    // Typing: only the text changes.
    void setGrammarSource(std::string text);
    const std::string& checkedText() const { return checkedText_; }
    TranslationStyle grammarStyle() const { return grammarStyle_; }
    // A change saves "grammarStyle" and checks again while a result is shown or a check runs, unless the page took
    // the style over from the settings.
    void setGrammarStyle(TranslationStyle style);
    bool showChanges() const { return showChanges_; }
    void setShowChanges(bool shown);
    const std::set<int>& skipped() const { return skipped_; }
    const std::set<int>& decided() const { return decided_; }
    std::optional<int> focusedFix() const { return focusedFix_; }
    bool editingCorrected() const { return editingCorrected_; }
    std::optional<double> grammarTook() const { return grammarTook_; }

    // A result is there with its changes found, nothing runs, nothing failed, and the user is not editing.
    bool showResult() const;
    // The changes of a long result are still being found.
    bool diffPending() const { return diff_.pending(); }
    // The corrections of the last check; none while a check runs, before the first, or while they are being found.
    const std::vector<Correction>& corrections() const;
    // The segments of the diff the corrections are of; none while it is being found.
    std::shared_ptr<const std::vector<CorrectionList::Segment>> segments() const;
    // Changes whenever another diff is found.
    int diffVersion() const { return diff_.version(); }
    // The accepted corrections: decided and not skipped.
    std::set<int> accepted() const;
    // The result with every skipped correction keeping its old wording; kept while the diff and the skips stay.
    const std::string& correctedText() const;
    // The chosen correction while it is undecided, else the first undecided one of the list.
    std::optional<int> focused() const;
    bool canCheck() const;

    // Checks the text; the decisions stay only for the same, unedited text.
    void checkGrammar();
    // Empties the page and stops the check.
    void clearGrammar();
    void accept(int id);
    void skip(int id);
    // A decided row becomes undecided; either way it is focused.
    void rowClicked(int id);
    // The list header's: every listed correction accepted, the focus kept.
    void acceptAllListed();
    // The card bar's: every listed correction accepted as well, the focus cleared.
    void acceptAll();
    // A link of the corrected text: an accept link decides its correction and is handled; any other is not.
    bool linkActivated(const std::string& address);
    // A plain click on the corrected text: unless a link was clicked just before, the corrected text becomes the
    // text to edit. True when it did.
    bool editCorrected();
    // A pasted text replaces the text to check, as one to edit.
    void paste(const std::string& text);
    // Loads a correction entry undecided; other entries are the translate page's.
    void open(const std::optional<HistoryEntry>& entry);
    // Puts dictated text at the caret of `focus` when it is the editor showing the text, else at the end; over a
    // result the corrected text becomes the text first.
    void insertDictated(const std::string& text, QWidget* focus);

    // "ws.detected" with the checked (else the typed) text's language, when it is one of the app's.
    std::optional<std::string> subtitle() const;

    // The hint's template key for the inline assistant's two switches.
    static std::string assistHintKey(const SettingsStore& settings);
    // The key caps of the on-demand proofreading hotkey; none when it is missing or not text.
    static std::vector<std::string> assistHintKeycaps(const SettingsStore& settings, const Localizer& t);

Q_SIGNALS:
    void changed();

private:
    // Asks for the changes between the checked text and a finished result.
    void followDiff();
    void sessionChanged();
    void settingsChanged();
    void jobEnded();
    void setEditing(std::string text);
    void resetDecisions();

    const KitContext& kit_;
    SettingsState& settings_;
    RecordsState& records_;
    WorkspaceRoute& workspace_;
    Clock& clock_;
    std::shared_ptr<MainQueue> queue_;
    TranslationSession grammar_;
    std::string grammarSource_;
    std::string checkedText_;
    TranslationStyle grammarStyle_;
    bool showChanges_ = true;
    std::set<int> skipped_;
    std::set<int> decided_;
    std::optional<int> focusedFix_;
    std::optional<Clock::Instant> fixClicked_;  // none: the distant past
    bool editingCorrected_ = false;
    std::optional<Clock::Instant> grammarStarted_;
    std::optional<double> grammarTook_;
    CorrectionsDiff diff_;
    // The corrected text of a diff version and the skips it was made with.
    mutable std::optional<std::tuple<int, std::set<int>, std::string>> corrected_;
    bool synced_ = false;  // the style was just taken over from the settings
    bool wasRunning_ = false;
};

}  // namespace tolvex
