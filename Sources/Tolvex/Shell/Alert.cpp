/*
 * Turns the plain alert value into the kit's modal alert and returns its answer, and prints alerts
 * as one line of text.
 */
#include "Shell/Alert.hpp"

#include <iomanip>
#include <ostream>

#include "Kit/A/AAlert.hpp"

namespace tolvex {

// runModal returns the kit's answer unconverted, so both types must agree on the value for no
// answer.
static_assert(Alert::noAnswer == AAlert::noAnswer);

int Alert::runModal(const Alert& alert) {
    AAlert shown;
    shown.messageText = alert.message;
    shown.informativeText = alert.informative;
    shown.alertStyle = alert.warning ? AAlert::Style::warning : AAlert::Style::informational;
    // The order must be kept, since an answer identifies a button by its position.
    for (const auto& button : alert.buttons) {
        shown.buttons.push_back({button.title, button.destructive, button.enabled});
    }
    return shown.runModal();
}

std::ostream& operator<<(std::ostream& out, const Alert::Button& button) {
    out << std::quoted(button.title);
    if (button.destructive) out << " destructive";
    if (!button.enabled) out << " disabled";
    return out;
}

std::ostream& operator<<(std::ostream& out, const Alert& alert) {
    out << (alert.warning ? "warning " : "") << "alert " << std::quoted(alert.message) << ", "
        << std::quoted(alert.informative) << ", buttons [";
    // Two buttons A and B, the second destructive, print as ["A", "B" destructive].
    for (std::size_t i = 0; i < alert.buttons.size(); ++i) out << (i ? ", " : "") << alert.buttons[i];
    return out << "]";
}

}  // namespace tolvex
