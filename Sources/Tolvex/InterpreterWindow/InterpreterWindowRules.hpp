#pragma once

#include <QRect>
#include <QSize>

#include <optional>

#include "InterpreterService/InterpreterObserved.hpp"

namespace tolvex {

class SettingsStore;

// The rules of the interpreter's own window, apart from the window: its size, where it opens, whether it stays on
// top, and what showing or toggling it does.
namespace InterpreterWindowRules {

// The content asked for; the minimum wins where it is larger.
inline constexpr QSize contentSize{520, 620};
inline constexpr QSize minimumSize{535, 600};

// A proposed size raised to the minimum; larger sizes pass unchanged.
QSize clamped(QSize proposed);
// The new window's content frame: a saved frame keeps its origin and grows to the minimum; without one the content
// size, raised to the minimum, is centred in `available`.
QRect placement(const std::optional<QRect>& saved, const QRect& available);
// Above other windows and on every desktop, unless "interpreterAlwaysOnTop" is the Boolean false.
bool onTop(const SettingsStore& settings);

// What a request to show the interpreter does.
enum class Step {
    opener,          // the opener alone
    openerAndBegin,  // the opener, then the service's begin
    present,         // the window to the front
    close,           // the window closes
    openAndBegin,    // a new window, then the service's begin
};
enum class WindowState { none, background, front };

// `show`: the opener when set (beginning only while idle without an offer), else the window brought forward, else
// a new one that begins.
Step show(bool opener, WindowState window, InterpreterObserved::Status status, bool offer);
// `toggle`: as `show`, but a window in front closes.
Step toggle(bool opener, WindowState window, InterpreterObserved::Status status, bool offer);

}  // namespace InterpreterWindowRules

}  // namespace tolvex
