#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "Onboarding/WelcomeMode.hpp"

class QWidget;

namespace tolvex {

class InterfaceState;
class ModelsState;
class ServiceLinks;
class SettingsState;
class WelcomeView;
class WorkspaceRoute;

// The welcome window of the first start: decides whether the flow is due, builds and shows its window, records that
// the flow is done when it reaches its end, and when the window closes hands the settings keys it changed to
// `onClosed`. Closed before the end, the flow stays due and the window comes back at the next start. One per process;
// main thread only.
class WelcomeWindowController : public QObject {
    Q_OBJECT

public:
    using Mode = WelcomeMode;
    using Step = WelcomeStep;

    // The window's content size where the screen has room for it.
    static constexpr int width = 1200;
    static constexpr int height = 780;

    // The workspace opens the settings from the flow, the links the main window at its end.
    WelcomeWindowController(const InterfaceState& ui, SettingsState& settings, ModelsState& models,
                            WorkspaceRoute& workspace, ServiceLinks& links);
    ~WelcomeWindowController() override;

    virtual QWidget* window() const;
    // The view of the open window; none while it is closed.
    WelcomeView* view() const;
    // Set by the shell: told the setting keys the welcome flow changed, one turn after the window has closed.
    std::function<void(const std::set<std::string>& keys)> onClosed = [](const std::set<std::string>&) {};
    // Keys changed while the window is open; handed over and emptied when it closes.
    std::set<std::string> changed;

    // True unless the setting "welcomeDone" is the boolean true.
    bool isDue() const;
    // Builds the window unless one is open (then it keeps its view), and brings it to the front. It starts at
    // `step` when a mode is given or `firstStepToo`, else at the mode step.
    virtual void show(std::optional<Mode> mode, Step step, bool firstStepToo);
    // The user asked the window manager to close the window: true when it may close now (the flow is done);
    // before the end it asks whether to finish later, and closes the window when the answer is yes.
    bool mayCloseNow();
    // The window has closed, however it was closed.
    void windowWillClose(QWidget* closing);

    // The window's content size on a screen of `available` room when its frame adds `frame`: the full size where it
    // fits, else what the room leaves (the content scrolls), wider by a `scrollBar` where it scrolls up and down.
    static QSize fitted(const QRect& available, const QMargins& frame, int scrollBar);

private:
    WelcomeView* makeView();

    const InterfaceState& ui_;
    SettingsState& settings_;
    ModelsState& models_;
    WorkspaceRoute& workspace_;
    ServiceLinks& links_;

    QPointer<QWidget> window_;
    std::optional<Mode> mode_;
    Step start_ = Step::mode;
    bool asking_ = false;
};

}  // namespace tolvex
