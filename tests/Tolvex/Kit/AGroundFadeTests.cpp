#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "Kit/A/ABackground.hpp"
#include "Kit/A/AGroundFade.hpp"
#include "support/qt/KitFixture.hpp"

namespace tolvex {
namespace {

// A widget that fills itself with one colour, as content under the fade.
QWidget* filled(QWidget* parent, QColor colour) {
    auto* widget = new QWidget(parent);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
    return widget;
}

// How far `seen` lies from `ground` towards `content`, 0 to 1, by the channel that differs most.
double towardsContent(QColor seen, QColor ground, QColor content) {
    double best = -1, spread = 0;
    for (const auto channel : {&QColor::red, &QColor::green, &QColor::blue}) {
        const double span = (content.*channel)() - (ground.*channel)();
        if (std::abs(span) > spread) {
            spread = std::abs(span);
            best = ((seen.*channel)() - (ground.*channel)()) / span;
        }
    }
    return best;
}

class AGroundFadeTest : public test::KitFixture {};

// Over a backdrop, the content shows fully at the fade's bottom edge, not at all at its top, and halfway between.
TEST_F(AGroundFadeTest, TheContentFadesIntoTheBackdropBehindIt) {
    QWidget window;
    window.resize(300, 400);
    auto* backdrop = new ABackground(&window);
    backdrop->setGeometry(window.rect());
    // The content sits inside a plain column, as a page's transcript sits inside its screen.
    auto* column = new QWidget(&window);
    column->setGeometry(20, 40, 260, 300);
    const QColor red(220, 30, 30);
    filled(column, red)->setGeometry(column->rect());
    auto* fade = new AGroundFade(column);
    fade->setGeometry(0, 0, 260, 100);
    window.show();

    const QImage ground = test::grabbed(*backdrop);
    const QImage seen = test::grabbed(window);
    struct Row {
        int y;  // in the column
        double least, most;
    };
    for (const Row& row : std::vector<Row>{{0, 0, 0.03}, {50, 0.4, 0.6}, {99, 0.95, 1.0}, {150, 1.0, 1.0}}) {
        for (const int x : {0, 130, 259}) {
            const QPoint at(20 + x, 40 + row.y);
            const double share = towardsContent(seen.pixelColor(at), ground.pixelColor(at), red);
            EXPECT_GE(share, row.least) << row.y << "," << x;
            EXPECT_LE(share, row.most) << row.y << "," << x;
        }
    }
}

// Faded towards its top, the fade shows the ground at its top; towards its bottom, at its bottom.
TEST_F(AGroundFadeTest, WithoutABackdropTheNearestFilledAncestorIsTheGround) {
    for (const auto edge : {AGroundFade::Edge::top, AGroundFade::Edge::bottom}) {
        SCOPED_TRACE(edge == AGroundFade::Edge::top ? "top" : "bottom");
        QWidget window;
        window.resize(200, 200);
        const QColor blue(20, 40, 200), green(20, 180, 40);
        QWidget* page = filled(&window, blue);
        page->setGeometry(window.rect());
        auto* column = new QWidget(page);
        column->setGeometry(page->rect());
        filled(column, green)->setGeometry(column->rect());
        auto* fade = new AGroundFade(column, edge);
        fade->setGeometry(0, 0, 200, 80);
        window.show();

        const QImage seen = test::grabbed(window);
        const int groundRow = edge == AGroundFade::Edge::top ? 0 : 79;
        const int contentRow = edge == AGroundFade::Edge::top ? 79 : 0;
        EXPECT_LT(towardsContent(seen.pixelColor(100, groundRow), blue, green), 0.03);
        EXPECT_GT(towardsContent(seen.pixelColor(100, contentRow), blue, green), 0.95);
        EXPECT_EQ(seen.pixelColor(100, 120), green);
    }
}

}  // namespace
}  // namespace tolvex
