#include "InlineAssist/CaretRect.hpp"

#include <QGuiApplication>
#include <QScreen>

namespace tolvex {

namespace {

// Qt's screens with the primary first, as X lists them.
std::vector<QScreen*> qtScreens() {
    std::vector<QScreen*> screens;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary) screens.push_back(primary);
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen != primary) screens.push_back(screen);
    }
    return screens;
}

std::vector<CaretRect::Screen> described(const std::vector<QScreen*>& screens) {
    std::vector<CaretRect::Screen> areas;
    for (const QScreen* screen : screens) areas.push_back({screen->geometry(), screen->devicePixelRatio()});
    return areas;
}

}  // namespace

bool CaretRect::precise() const { return source == "char" || source == "insertion" || source == "marker"; }

std::optional<std::size_t> CaretRect::screenIn(const std::vector<Screen>& screens) const {
    if (screens.empty()) return std::nullopt;
    for (std::size_t index = 0; index < screens.size(); ++index) {
        const QRectF& geometry = screens[index].geometry;
        // The screen's extent in device pixels, from the same origin.
        const QRectF pixels(geometry.topLeft(), geometry.size() * screens[index].ratio);
        if (x >= pixels.left() && x < pixels.right() && y >= pixels.top() && y < pixels.bottom()) return index;
    }
    return 0;
}

CaretRect CaretRect::scaledFor(const Screen& screen) const {
    const QPointF origin = screen.geometry.topLeft();
    CaretRect scaled = *this;
    scaled.x = origin.x() + (x - origin.x()) / screen.ratio;
    scaled.y = origin.y() + (y - origin.y()) / screen.ratio;
    scaled.h = h / screen.ratio;
    return scaled;
}

QScreen* CaretRect::screen() const {
    const auto screens = qtScreens();
    const auto index = screenIn(described(screens));
    return index ? screens[*index] : nullptr;
}

CaretRect CaretRect::inQtCoordinates() const {
    const auto screens = described(qtScreens());
    const auto index = screenIn(screens);
    return index ? scaledFor(screens[*index]) : *this;
}

}  // namespace tolvex
