#pragma once

#include <QObject>

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Concurrency/Clock.hpp"
#include "InlineAssist/AssistField.hpp"
#include "InlineAssist/AssistSurface.hpp"
#include "InlineAssist/AssistWorkers.hpp"
#include "InlineAssist/GhostCompletion.hpp"
#include "InlineAssist/GrammarCheck.hpp"
#include "InlineAssist/OnDemandCheck.hpp"
#include "TextEngine/Assist/AssistStatus.hpp"

class QWidget;

namespace tolvex {

class GhostOverlay;
class GrammarCardOverlay;
class InterfaceState;
class ModelsState;
class SettingsState;
class WatcherProcess;

// The inline writing assistant: keeps fieldwatch running, follows the focused field of any application through
// its context events and hands them to its flows (the ghost completion, the grammar card, the on-demand checks),
// which have fieldwatch type what the user accepts. It owns the three windows and lets its flows reach them only
// through `surface`. Everything runs on the main thread; each slow step runs on one of the workers' slots and
// touches the flows again only on the main thread.
class InlineAssistService : public QObject {
    Q_OBJECT

public:
    // The roles outlive the service.
    InlineAssistService(const InterfaceState& ui, const SettingsState& settings, ModelsState& models,
                        Clock& clock = Clock::real());
    ~InlineAssistService() override;

    // Set by the shell: whether an editor of the app itself has the keyboard focus (its fields are left alone
    // otherwise), and what to do when fieldwatch lacks a permission.
    std::function<bool()> ownEditorFocused = [] { return false; };
    std::function<void()> onPermissionNeeded = [] {};

    // When set, every command goes here instead of to fieldwatch, and counts as a connected helper. For tests.
    std::function<void(const std::string& command)> sendCommand;
    // The windows, as the flows see them; replaceable for tests.
    AssistSurface surface;
    // The pid the service takes for its own process; replaceable for tests.
    pid_t ownPid;

    // A helper was launched and has neither ended nor been stopped.
    bool isRunning() const { return isRunning_; }
    // The overlays' windows, for the demo recordings: none while not made.
    QWidget* ghostPanel() const;
    QWidget* cardPanel() const;
    QWidget* indicatorPanel() const;
    // The assist engine's last reported status.
    const AssistStatus& status() const { return status_; }

    // Launches fieldwatch unless one runs; nothing happens when it is missing or cannot start.
    void start();
    // Stops fieldwatch, drops every pending check and hides every window.
    void stop();
    // stop(), then start() 0.4 s later.
    void restart();
    // Tells fieldwatch whether automatic assistance is wanted, when that changed.
    void syncAutomatic();
    // Asks fieldwatch to inspect the focused field for "proofread" or "complete"; false when no helper runs.
    bool requestOnDemand(const std::string& kind);
    // Types the ghost on screen (Tab).
    void acceptGhost() { ghost_.accept(); }
    // Applies the card with that id (none: whichever shows).
    void applyFix(std::optional<int> id) { grammar_.applyFix(id); }
    // One event as the running fieldwatch writes it.
    void handle(const nlohmann::json& event);

    // What the flows hold, for tests: the field as they know it, their workers, the card's id.
    const AssistField& field() const { return field_; }
    const AssistWorkers& workers() const { return workers_; }
    std::optional<int> cardId() const { return grammar_.issueId(); }

Q_SIGNALS:
    // `status` or `isRunning` changed.
    void changed();

private:
    void send(const std::string& command);
    // Events the helper with serial number `from` wrote; dropped unless that is the running helper.
    void received(std::uint64_t from, const std::vector<nlohmann::json>& events);
    // A context of the field with no request: what it means for the ghost and the card.
    void onContext(const WatcherContext& context);
    // The helper with serial number `from` ended; a notice of a helper already replaced or stopped is ignored.
    void exited(std::uint64_t from);
    void clearAll();  // the clearing sequence
    void dismiss();
    void syncNativeState();
    bool automatic() const;
    // start() after `delay`, unless stopped meanwhile.
    void startLater(Clock::Duration delay);
    void setRunning(bool running);

    const SettingsState& settings_;
    ModelsState& models_;
    Clock& clock_;
    std::shared_ptr<InlineAssistService> life_;  // owns nothing: its weak handles tell callbacks the service lives

    AssistStatus status_;
    bool isRunning_ = false;
    std::unique_ptr<WatcherProcess> process_;
    bool stopping_ = false;
    std::optional<bool> toldAutomatic_;

    std::unique_ptr<GhostOverlay> ghostWindow_;
    std::unique_ptr<GrammarCardOverlay> card_;
    std::unique_ptr<ProofreadIndicator> indicator_;

    AssistField field_;
    AssistWorkers workers_;
    GhostCompletion ghost_;
    GrammarCheck grammar_;
    OnDemandCheck onDemand_;
};

}  // namespace tolvex
