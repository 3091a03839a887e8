#pragma once

#include <QPointer>
#include <QWidget>

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Concurrency/Clock.hpp"
#include "Concurrency/Task.hpp"
#include "Kit/A/CapsuleLabel.hpp"
#include "TextEngine/ReplaceEdges.hpp"

class QScrollArea;

namespace tolvex {

class AButton;
class AChip;
class AccountState;
class AChipMenuBase;
class InterfaceState;
class KitLabel;
class ModelsState;
class QuickPanelModel;
class QuickPanelResult;
class RecordsState;
class ServiceLinks;
class SettingsState;
class WorkspaceRoute;

// The quick panel's content: the mode switch, the model-source chip, the activity spinner, open-main and close;
// the source label with the target and style pickers; the result area; and the footer with the time taken, the
// Stop of a running job, run, copy and replace. A change of mode, target or style runs the job again and stores
// the choice; a run that ends with a result goes into the history with the place "quick". The view never hides the
// panel: `close` does. A terminal, where Replace only types the result after the line, gets it without line breaks,
// which the footer then says.
class QuickPanelView : public QWidget {
    Q_OBJECT

public:
    struct Actions {
        std::function<void()> close = [] {};
        std::function<void()> openMain = [] {};
        std::function<void()> openSettings = [] {};
        // Pastes the text into the application in front before the panel opened; the default does it on a worker.
        std::function<void(const std::string& text, bool replaceAll)> paste;
    };

    // The records keep the results; the workspace, the links and the account start the sign-in the cloud may need.
    QuickPanelView(const InterfaceState& ui, SettingsState& settings, const ModelsState& models, RecordsState& records,
                   WorkspaceRoute& workspace, ServiceLinks& links, AccountState& account, QuickPanelModel& model,
                   Actions actions, Clock& clock = Clock::real(), QWidget* parent = nullptr);
    ~QuickPanelView() override;

    // The hint for an empty source as it reads, naming the hotkey of the panel's job.
    std::string emptySource() const;
    // The source's language, when one of the app's is read there.
    std::optional<std::string> detected() const;

    static constexpr double radius = 22;
    static constexpr double copiedSeconds = 1.5;

    // --- What the tests look at ---
    QuickPanelResult& result() const { return *result_; }
    AButton* runButton() const { return run_; }
    AButton* stopButton() const { return stop_; }
    AButton& copyButton() const { return *copy_; }
    AButton& replaceButton() const { return *replace_; }
    KitLabel& sourceLabel() const { return *sourceLabel_; }
    KitLabel& tookLabel() const { return *took_; }
    KitLabel& spacesNote() const { return *spacesNote_; }
    // The process whose window's kind was read last.
    std::optional<pid_t> targetReadFor() const { return target_ ? std::optional(target_->pid) : std::nullopt; }
    QWidget* spinner() const { return spinner_; }
    bool copied() const { return copied_; }
    void copyResult();
    void replaceSource();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* makeHeader();
    std::string providerId() const;
    CapsuleLabel providerLabel() const;
    QWidget* makeOptions();
    QWidget* makeFooter();
    void rebuildOptions();
    void relabel();
    void refresh();
    // The options row's label in translate mode: the fixed source language, else what is detected.
    void showSource();
    void modelChanged();
    void sessionChanged();
    void setCopied(bool copied);
    void readTarget();
    std::optional<bool> targetIsTerminal() const;
    ReplaceEdges::Receiver receiver() const;

    const InterfaceState& ui_;
    SettingsState& settings_;
    const ModelsState& models_;
    RecordsState& records_;
    WorkspaceRoute& workspace_;
    ServiceLinks& links_;
    AccountState& account_;
    QuickPanelModel& model_;
    Actions actions_;
    Clock& clock_;
    QWidget* header_ = nullptr;
    QWidget* spinner_ = nullptr;
    AChip* sourceChip_ = nullptr;
    AChipMenuBase* targetChip_ = nullptr;
    AChipMenuBase* styleChip_ = nullptr;
    QWidget* options_ = nullptr;
    KitLabel* sourceLabel_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* hairline_ = nullptr;
    QuickPanelResult* result_ = nullptr;
    KitLabel* took_ = nullptr;
    KitLabel* spacesNote_ = nullptr;
    AButton* stop_ = nullptr;
    AButton* run_ = nullptr;
    AButton* copy_ = nullptr;
    AButton* replace_ = nullptr;
    bool copied_ = false;
    std::vector<Task<void>> copyTimers_;
    std::vector<Task<void>> pastes_;
    // The application Replace pastes into, and whether it is a terminal: read on a worker as each job starts.
    struct Target {
        pid_t pid = 0;
        bool terminal = false;
    };
    std::optional<Target> target_;
    std::vector<Task<void>> targetReads_;
    // What the change handlers compare with: the values as they were when last seen.
    std::string seenTarget_;
    int seenStyle_;
    int seenGrammarStyle_;
    int seenMode_;
    bool seenRunning_ = false;
};

}  // namespace tolvex
