#pragma once

#include <array>
#include <string>

namespace tolvex {

class ServiceLinks;
class SettingsState;
class WorkspaceRoute;

// Which view shows a running interpreter, as the setting "interpreterView" keeps it: the main window's interpreter
// page or the floating teleprompter. Main thread only.
namespace InterpreterViews {

enum class Kind { window, teleprompter };
inline constexpr std::array<Kind, 2> allKinds{Kind::window, Kind::teleprompter};

// "window" or "teleprompter".
std::string rawValue(Kind kind);
// "ws.view." and the raw value.
std::string titleKey(Kind kind);
// The icon of the kind in the view menu.
std::string menuIcon(Kind kind);

// The view the user chose: the teleprompter for "teleprompter" and the older "subtitles", else the window.
Kind current(const SettingsState& settings);
// Saves the choice and shows the interpreter that way: the teleprompter hides the main window; the window discards
// the teleprompter's panel and brings the main window forward on the interpreter page. While no teleprompter can
// show its panel, the teleprompter choice shows the interpreter as the window does.
void show(Kind kind, SettingsState& settings, ServiceLinks& links, WorkspaceRoute& workspace);
// Hides the visible main window and lets the taskbar rule look at the windows left.
void hideMainWindow();

}  // namespace InterpreterViews

}  // namespace tolvex
