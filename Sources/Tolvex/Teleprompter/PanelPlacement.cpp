/*
 * Chooses the screen the app is being used on and computes where a panel should sit there. The
 * choice and the geometry are plain functions over rectangles, Window records and screen indices;
 * the two overloads taking or returning Qt objects gather that data from the running app and apply
 * the result. Indices refer to the order of QGuiApplication::screens(), so the lists built from it
 * must keep that order.
 */
#include "Teleprompter/PanelPlacement.hpp"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace tolvex::PanelPlacement {

namespace {

// Taken off the whole dimension, not each side: on a target 1920 wide a panel gets at most 1904.
constexpr double inset = 16;
constexpr double raise = 60;

// Rectangles that don't overlap intersect in an empty one, which counts as 0.
double area(const QRectF& rect) { return rect.isEmpty() ? 0 : rect.width() * rect.height(); }

std::optional<int> indexOf(const QList<QScreen*>& screens, QScreen* screen) {
    const auto index = screens.indexOf(screen);
    return index < 0 ? std::nullopt : std::optional(int(index));
}

std::vector<Screen> liveScreens(const QList<QScreen*>& screens) {
    std::vector<Screen> all;
    for (const QScreen* screen : screens) all.push_back({screen->geometry(), screen->availableGeometry()});
    return all;
}

}  // namespace

QRectF moved(const QRectF& frame, const std::optional<QRectF>& source, const QRectF& target) {
    const double w = std::min(target.width() - inset, frame.width());
    const double h = std::min(target.height() - inset, frame.height());
    // The source must be strictly larger in both dimensions, which also keeps the divisions below
    // from dividing by zero.
    if (source && source->width() > frame.width() && source->height() > frame.height()) {
        // The fraction is the share of free space left of the panel. A panel 400 wide at 1140 on a
        // source from 0 to 1920 has 1140 / 1520 = 0.75; on a target starting at 1920 and 1200 wide
        // it lands at 1920 + 0.75 * 800 = 2520. Clamping brings a panel that stuck out of the
        // source fully inside the target.
        const double fx = std::clamp((frame.left() - source->left()) / (source->width() - frame.width()), 0.0, 1.0);
        const double fy = std::clamp((frame.top() - source->top()) / (source->height() - frame.height()), 0.0, 1.0);
        return {target.left() + fx * (target.width() - w), target.top() + fy * (target.height() - h), w, h};
    }
    // For a target from 0 to 1000, a height of 300 gives 640, while a height of 960 would give -20
    // and is held at 0.
    const double y = std::min(target.bottom() - h, std::max(target.top(), target.bottom() - raise - h));
    return {target.center().x() - w / 2, y, w, h};
}

std::optional<QRectF> onAppsScreen(const QRectF& frame, const std::vector<Screen>& screens, std::optional<int> target) {
    if (!target || *target < 0 || *target >= int(screens.size())) return std::nullopt;
    std::optional<int> best;
    // The first screen is taken before areas are compared and ties keep the lower index, so a
    // frame lying on no screen counts as screen 0's.
    for (int index = 0; index < int(screens.size()); ++index)
        if (!best || area(screens[index].frame & frame) > area(screens[*best].frame & frame)) best = index;
    const Screen& goal = screens[*target];
    if (best == target && area(goal.visible & frame) > area(frame) / 2) return std::nullopt;
    return moved(frame, best ? std::optional(screens[*best].visible) : std::nullopt, goal.visible);
}

std::optional<int> appsScreen(const std::vector<Window>& windows, const std::vector<QRectF>& frames, QPointF pointer,
                              std::optional<int> primary) {
    std::vector<const Window*> normal;
    for (const Window& window : windows)
        if (window.visible && !window.tool && !window.onTop) normal.push_back(&window);
    const Window* candidate = nullptr;
    // The active window is sought among all windows, so one kept on top can qualify here though it
    // is not in `normal`; an active panel falls through to the first normal window.
    if (const auto main = std::ranges::find(normal, "MainWindow", &Window::name); main != normal.end())
        candidate = *main;
    else if (const auto active = std::ranges::find_if(windows, &Window::active);
             active != windows.end() && !active->tool)
        candidate = &*active;
    else if (!normal.empty())
        candidate = normal.front();
    // A candidate whose screen is unknown is passed over for the pointer's screen; no other window
    // is tried.
    if (candidate && candidate->screen) return candidate->screen;
    for (int index = 0; index < int(frames.size()); ++index)
        if (frames[index].contains(pointer)) return index;
    return primary;
}

QScreen* appsScreen() {
    // One copy of the list serves the windows, the frames and the final lookup, so an index means
    // the same screen throughout.
    const QList<QScreen*> screens = QGuiApplication::screens();
    std::vector<Window> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        windows.push_back({.name = widget->objectName().toStdString(),
                           .visible = widget->isVisible(),
                           .tool = widget->windowType() == Qt::Tool,
                           .onTop = bool(widget->windowFlags() & Qt::WindowStaysOnTopHint),
                           .active = widget == QApplication::activeWindow(),
                           .screen = indexOf(screens, widget->screen())});
    }
    std::vector<QRectF> frames;
    for (const QScreen* screen : screens) frames.push_back(screen->geometry());
    const auto chosen = appsScreen(windows, frames, QCursor::pos(), indexOf(screens, QGuiApplication::primaryScreen()));
    return chosen ? screens[*chosen] : nullptr;
}

void onAppsScreen(QWidget* panel, QScreen* target) {
    if (!target) return;
    const QList<QScreen*> screens = QGuiApplication::screens();
    // A target no longer in the list has no index, which gives no frame and leaves the panel
    // alone.
    const auto frame = onAppsScreen(panel->frameGeometry(), liveScreens(screens), indexOf(screens, target));
    if (!frame) return;
    // The panel's position counts its frame; its size is its content's.
    const QSize decoration = panel->frameGeometry().size() - panel->size();
    panel->move(frame->topLeft().toPoint());
    // With a 30-high title bar, a new frame 400 by 330 resizes the content to 400 by 300.
    panel->resize(frame->size().toSize() - decoration);
}

}  // namespace tolvex::PanelPlacement
