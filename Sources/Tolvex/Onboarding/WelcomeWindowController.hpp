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

class AppState;
class WelcomeView;

// The welcome window of the first start: decides whether the flow is due, builds and shows its window, and when the
// window closes records that the flow is done and hands the settings keys it changed to `onClosed`. One per
// process; main thread only.
class WelcomeWindowController : public QObject {
    Q_OBJECT

public:
    using Mode = WelcomeMode;
    using Step = WelcomeStep;

    // The window's content size where the screen has room for it.
    static constexpr int width = 1200;
    static constexpr int height = 780;

    explicit WelcomeWindowController(AppState& state);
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
    // The end of the flow, however the window was closed.
    void windowWillClose(QWidget* closing);

    // The window's content size on a screen of `available` room when its frame adds `frame`: the full size where it
    // fits, else what the room leaves (the content scrolls), wider by a `scrollBar` where it scrolls up and down.
    static QSize fitted(const QRect& available, const QMargins& frame, int scrollBar);

protected:
    AppState& state_;

private:
    WelcomeView* makeView();

    QPointer<QWidget> window_;
    std::optional<Mode> mode_;
    Step start_ = Step::mode;
};

}  // namespace tolvex
