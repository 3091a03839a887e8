#pragma once

#include <QAccessible>
#include <QImage>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

#include "Tolvex/Kit/KitFixture.hpp"
#include "Tolvex/State/AppStateFixture.hpp"

namespace tolvex::test {

// A row kit widget in a shown window of a given width, over an app state with recording services, in the kit's
// light aurora look with animations off.
class RowKitFixture : public AppStateFixture {
protected:
    RowKitFixture() { resetKit(); }
    ~RowKitFixture() override {
        window.reset();
        state.reset();
        resetKit();
    }

    // Puts `widget` alone in a fresh window `width` wide, laid out and shown; answers the widget.
    template <class Widget>
    Widget* shown(Widget* widget, int width = 420) {
        window = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(widget, 0, Qt::AlignTop);
        column->addStretch(1);
        window->setFixedWidth(width);
        window->show();
        // Wrapped text is as high as the width it has: the window's height is the one for its width.
        window->resize(width,
                       window->hasHeightForWidth() ? window->heightForWidth(width) : window->sizeHint().height());
        QApplication::processEvents();
        return widget;
    }

    // A left click on whatever the pointer would hit at `point` of `widget`: the deepest child there that takes
    // the pointer.
    static void clickAt(QWidget* widget, QPoint point) {
        QWidget* target = widget->childAt(point);
        if (target == nullptr) target = widget;
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(widget, point));
    }

    static QAccessible::Role roleOf(QWidget* widget) { return QAccessible::queryAccessibleInterface(widget)->role(); }
    static QString nameOf(QWidget* widget) {
        return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
    }

    // What the widget paints, without the focus ring that a keyboard stop shows once keys were pressed.
    static QImage look(QWidget& widget) {
        widget.clearFocus();
        return painted(widget);
    }

    // Whether the most opaque pixel in `area` of what the widget paints is in `colour`: a text's or a line's own
    // colour, whose edges are only partly covered. It must cover at least half the pixel.
    static bool strongestIn(QWidget& widget, QRect area, const DynColor& colour) {
        const QImage image = look(widget);
        QColor best(Qt::transparent);
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                if (const QColor seen = image.pixelColor(x, y); seen.alpha() > best.alpha()) best = seen;
            }
        }
        const bool covered = best.alpha() >= 128;
        best.setAlpha(255);
        return covered && near(best, light(colour), 4);
    }

    std::unique_ptr<CountingState> state = make();
    std::unique_ptr<QWidget> window;
};

}  // namespace tolvex::test
