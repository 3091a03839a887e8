#include "Shell/Alert.hpp"

#include "Kit/A/AAlert.hpp"

namespace tolvex {

static_assert(Alert::noAnswer == AAlert::noAnswer);

int Alert::runModal(const Alert& alert) {
    AAlert shown;
    shown.messageText = alert.message;
    shown.informativeText = alert.informative;
    shown.alertStyle = alert.warning ? AAlert::Style::warning : AAlert::Style::informational;
    for (const auto& button : alert.buttons) {
        shown.buttons.push_back({button.title, button.destructive, button.enabled});
    }
    return shown.runModal();
}

}  // namespace tolvex
