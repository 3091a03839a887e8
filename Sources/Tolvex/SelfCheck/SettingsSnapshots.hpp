#pragma once

#include <functional>
#include <string>
#include <vector>

class QAbstractScrollArea;
class QWidget;

namespace tolvex {

class MainWindowController;
class WorkspaceRoute;
struct DebugSystem;

// Pictures of the main window's settings sections (TOLVEX_SNAPSHOT_SETTINGS: "1" for all, else the one section of
// exactly that name): "settings-<name>.png" after the section has had its time to load, then, for a section taller
// than its view, further pages "settings-<name>-2.png" up to "-8" a little less than a view apart, the last one at
// the bottom. Main thread; ends the app.
namespace SettingsSnapshots {

inline constexpr double shortWait = 1.5;  // after opening a section
inline constexpr double longWait = 4.0;   // for the sections that load from the network or the system
inline constexpr double pageStep = 0.85;  // of the first visible height
inline constexpr double scrollPause = 0.4;
inline constexpr int pageLimit = 8;

// The scroll areas under the widget, depth first in child order; a scroll area ends the search below it. Hidden
// widgets are left out.
std::vector<QAbstractScrollArea*> scrollAreas(QWidget* widget);

// Pages down through the tallest scroll area in `view` (the first of equal ones), picturing `view` after each step's
// pause, then calls `done`.
void pageThrough(QWidget* view, const std::string& name, const std::string& folder, const DebugSystem& system,
                 std::function<void()> done = {});

void run(WorkspaceRoute& route, MainWindowController& main, const std::string& folder, const DebugSystem& system);

}  // namespace SettingsSnapshots

}  // namespace tolvex
