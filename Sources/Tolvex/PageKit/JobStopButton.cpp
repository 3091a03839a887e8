/*
 * Ties a button to a session: a click cancels the job, and each change of the session shows or
 * hides the button by whether it is running.
 */
#include "PageKit/JobStopButton.hpp"

#include "Kit/Base/UIAnchor.hpp"
#include "State/InterfaceState.hpp"
#include "State/TranslationSession.hpp"

namespace tolvex {

JobStopButton::JobStopButton(const InterfaceState& ui, TranslationSession& session, AButtonStyle::Size size,
                             QWidget* parent)
    : AButton(CapsuleLabel{"stop", ui.t()("ws.stop")}, {AButtonStyle::Kind::secondary, size}, parent),
      session_(session) {
    uiAnchor(this, "ws.stop");
    connect(this, &QAbstractButton::clicked, this, [this] { session_.cancel(); });
    connect(&session, &TranslationSession::changed, this, &JobStopButton::follow);
    ui.texts.onChange(this, [this, &ui] { setLabel(CapsuleLabel{"stop", ui.t()("ws.stop")}); });
    // The signal tells only of later changes, so a session already running or idle is read once
    // here.
    follow();
}

void JobStopButton::follow() { setVisible(session_.isRunning()); }

}  // namespace tolvex
