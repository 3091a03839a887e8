#pragma once

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Kit/A/AIconButton.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Look.hpp"
#include "Tolvex/Kit/KitFixture.hpp"

namespace tolvex::test {

// Every round icon button shown on `page` is a target of at least 24 × 24 that holds its whole circle, and with the
// keyboard's focus its ring shows on all four sides in the page's picture, in the focus colour.
inline void expectWholeRoundButtons(QWidget& page) {
    constexpr int smallestTarget = 24;
    QApplication::setActiveWindow(&page);
    int checked = 0;
    for (AIconButton* button : page.findChildren<AIconButton*>()) {
        if (!button->isVisible()) continue;
        ++checked;
        const std::string name = button->objectName().toStdString();
        const double side = button->buttonStyle().size;
        EXPECT_GE(std::min(button->width(), button->height()), smallestTarget) << name;
        EXPECT_GE(button->width(), side) << name;
        EXPECT_GE(button->height(), side) << name;

        if (!button->isEnabled()) continue;     // no stop of the keyboard while it cannot act
        QTest::keyClick(&page, Qt::Key_Shift);  // the keyboard is in use: focus shows its ring
        button->setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(button->hasFocus()) << name;
        const QColor ring = kit::resolve(A::accent, button);
        const QImage picture = grabbed(page);
        // The pixels one in from the circle's edge, on its four sides: inside the ring's 2-point stroke.
        const QPointF centre = button->mapTo(&page, QPointF(button->width() / 2.0, button->height() / 2.0));
        const double radius = side / 2;
        const int x = int(std::floor(centre.x()));
        const int y = int(std::floor(centre.y()));
        for (const QPoint spot :
             {QPoint(x, int(std::floor(centre.y() - radius)) + 1), QPoint(x, int(std::ceil(centre.y() + radius)) - 2),
              QPoint(int(std::floor(centre.x() - radius)) + 1, y),
              QPoint(int(std::ceil(centre.x() + radius)) - 2, y)}) {
            const QColor seen = picture.pixelColor(spot);
            EXPECT_TRUE(near(seen, ring, 8)) << name << " at " << spot.x() << "," << spot.y() << ": "
                                             << seen.name().toStdString() << " for " << ring.name().toStdString();
        }
    }
    EXPECT_GT(checked, 0);
}

}  // namespace tolvex::test
