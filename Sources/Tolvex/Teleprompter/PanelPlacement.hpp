#pragma once

#include <QPointF>
#include <QRectF>

#include <optional>
#include <string>
#include <vector>

class QScreen;
class QWidget;

// Floating panels (the teleprompter) appear on the screen the user works on with this app and fit inside its usable
// area. Screen coordinates grow downwards; a screen's usable area is its available geometry. Main thread only.
namespace tolvex::PanelPlacement {

// A screen as placement sees it: its whole frame and the part that windows may use.
struct Screen {
    QRectF frame;
    QRectF visible;
};

// One of the app's top-level windows, as the choice of the app's screen sees it.
struct Window {
    std::string name;  // its object name
    bool visible = false;
    bool tool = false;   // a panel (a Qt::Tool window)
    bool onTop = false;  // kept above the normal level
    bool active = false;
    std::optional<int> screen;  // its index in the screen list
};

// The new frame of a panel `frame` moved from the area `source` (none: unknown) to the area `target`: at most 16
// smaller than the target in each dimension; where it was, relatively, when the source is larger than the panel in
// both dimensions; else centred across, its bottom 60 above the target's bottom, or as low as keeps its top inside.
QRectF moved(const QRectF& frame, const std::optional<QRectF>& source, const QRectF& target);

// The frame a panel at `frame` is given to be on `screens[target]`; none to leave it where it is (it lies mostly,
// more than half its area, inside that screen's usable area and overlaps that screen most), or without a target.
std::optional<QRectF> onAppsScreen(const QRectF& frame, const std::vector<Screen>& screens, std::optional<int> target);

// The index of the app's screen: that of the first visible normal window named "MainWindow", else of the active
// window when it is not a panel, else of the first visible normal window; without one, the screen whose frame holds
// the pointer, else `primary`.
std::optional<int> appsScreen(const std::vector<Window>& windows, const std::vector<QRectF>& frames, QPointF pointer,
                              std::optional<int> primary);

// The same over the running app's windows, screens and pointer.
QScreen* appsScreen();
// Moves `panel` onto `target` when it is not already there; nothing without a target.
void onAppsScreen(QWidget* panel, QScreen* target);

}  // namespace tolvex::PanelPlacement
