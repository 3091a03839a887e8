/*
 * Pure functions that turn sizes, settings and the interpreter's state into a frame or a step,
 * leaving the acting to the caller.
 */
#include "InterpreterWindow/InterpreterWindowRules.hpp"

#include <algorithm>

#include "Settings/SettingsStore.hpp"

namespace tolvex::InterpreterWindowRules {

QSize clamped(QSize proposed) { return proposed.expandedTo(minimumSize); }

QRect placement(const std::optional<QRect>& saved, const QRect& available) {
    if (saved) return {saved->topLeft(), clamped(saved->size())};
    // On a 1920 by 1080 area at the origin this gives 535 by 620 with its top left at 692, 230.
    QRect frame(QPoint(), clamped(contentSize));
    frame.moveCenter(available.center());
    return frame;
}

bool onTop(const SettingsStore& settings) { return settings.flag(SettingsKeys::interpreterAlwaysOnTop); }

Step show(bool opener, WindowState window, InterpreterObserved::Status status, bool offer) {
    // A waiting resume offer holds back the begin even while idle.
    if (opener) return status == InterpreterObserved::Status::idle && !offer ? Step::openerAndBegin : Step::opener;
    return window == WindowState::none ? Step::openAndBegin : Step::present;
}

Step toggle(bool opener, WindowState window, InterpreterObserved::Status status, bool offer) {
    if (!opener && window == WindowState::front) return Step::close;
    return show(opener, window, status, offer);
}

}  // namespace tolvex::InterpreterWindowRules
