/*
 * Exercises following a widget's window, locating the pointer on the screen and dragging a window
 * by its ground. Mouse events are built from screen points, and the drag test sends them straight
 * to a chosen widget, so no real pointer takes part.
 */
#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "Kit/Base/ScreenMouse.hpp"
#include "Kit/Base/WindowAccessor.hpp"
#include "Kit/Base/WindowDrag.hpp"

namespace tolvex {
namespace {

// The local position depends on where the receiver stands at the time of the call. A release holds
// no buttons, since Qt lists those still down after the event.
QMouseEvent leftEvent(QEvent::Type type, QPointF screenPoint, QWidget& receiver, Qt::MouseButton button) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    return {type, QPointF(receiver.mapFromGlobal(screenPoint)), screenPoint, button, held, Qt::NoModifier};
}

TEST(WindowAccessor, FollowsTheWindowItSitsIn) {
    auto handle = std::make_shared<WindowHandle>();
    auto first = std::make_unique<QWidget>();
    // The accessor sits one level below the window, so the handle must name the top-level widget
    // and not the direct parent.
    auto* accessor = new WindowAccessor(handle, new QWidget(first.get()));
    EXPECT_EQ(handle->window, first.get());

    auto second = std::make_unique<QWidget>();
    accessor->setParent(second.get());
    EXPECT_EQ(handle->window, second.get());
    accessor->setParent(nullptr);
    EXPECT_EQ(handle->window, nullptr) << "out of every window";
    accessor->setParent(second.get());
    // Destroying the parent deletes the accessor too, so only the shared handle may be read from
    // here on.
    second.reset();
    EXPECT_EQ(handle->window, nullptr) << "the window is gone";
}

// A left-button event tells where the pointer is wherever the window stands; anything else goes through the window.
TEST(ScreenMouse, TakesALeftButtonEventsOwnPositionElseMapsThroughTheWindow) {
    QWidget window;
    window.setGeometry(300, 200, 100, 100);
    const QPointF content(10, 20);
    // Far outside the window, so the two answers cannot coincide: content maps to (310, 220).
    const QPointF eventPoint(900, 700);
    struct Case {
        const char* what;
        std::optional<QEvent::Type> type;
        Qt::MouseButton button;
        QPointF location;
    };
    const std::vector<Case> cases{
        {"left press", QEvent::MouseButtonPress, Qt::LeftButton, eventPoint},
        {"left drag", QEvent::MouseMove, Qt::LeftButton, eventPoint},
        {"left release", QEvent::MouseButtonRelease, Qt::LeftButton, eventPoint},
        {"right press", QEvent::MouseButtonPress, Qt::RightButton, window.mapToGlobal(content)},
        {"no event", std::nullopt, Qt::NoButton, window.mapToGlobal(content)},
    };
    for (const auto& c : cases) {
        if (!c.type) {
            EXPECT_EQ(ScreenMouse::location(window, content), c.location) << c.what;
            continue;
        }
        const QMouseEvent event = leftEvent(*c.type, eventPoint, window, c.button);
        EXPECT_EQ(ScreenMouse::location(window, content, &event), c.location) << c.what;
    }
}

TEST(WindowDrag, MovesTheWindowFromItsGroundButNotFromItsControls) {
    QWidget window;
    window.setGeometry(100, 100, 200, 120);
    auto* ground = new QWidget(&window);
    ground->setGeometry(0, 0, 200, 120);
    auto* button = new QPushButton("OK", ground);
    button->setGeometry(10, 10, 60, 30);
    int moves = 0;
    // Adds 1 only when the callback is given this very window.
    new WindowDrag(*ground, [&](QWidget& moved) { moves += &moved == &window; });
    window.show();
    QApplication::processEvents();

    auto drag = [&](QWidget& target, QPointF from, QPointF to) {
        for (auto [type, point] : {std::pair{QEvent::MouseButtonPress, from}, std::pair{QEvent::MouseMove, to},
                                   std::pair{QEvent::MouseButtonRelease, to}}) {
            // Built inside the loop because the move shifts the window: on the ground, the press
            // is at local (150, 80), the move at (180, 60), and the release at (150, 80) again.
            QMouseEvent event = leftEvent(type, point, target, Qt::LeftButton);
            QApplication::sendEvent(&target, &event);
        }
    };
    const QPoint start = window.pos();
    // Clear of the button, which covers x 10 to 69 and y 10 to 39.
    const QPointF onGround = ground->mapToGlobal(QPointF(150, 80));
    drag(*ground, onGround, onGround + QPointF(30, -20));
    EXPECT_EQ(window.pos(), start + QPoint(30, -20));
    EXPECT_EQ(moves, 1);

    const QPointF onButton = button->mapToGlobal(QPointF(30, 15));
    drag(*button, onButton, onButton + QPointF(30, -20));
    // Still the first drag's offset; a second move would have given (60, -40).
    EXPECT_EQ(window.pos(), start + QPoint(30, -20)) << "the button keeps its press";
    EXPECT_EQ(moves, 1);
}

}  // namespace
}  // namespace tolvex
