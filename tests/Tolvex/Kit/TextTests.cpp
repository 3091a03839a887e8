#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "Kit/Popups/ToolTip.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Text/ContentDirection.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Tolvex/Kit/KitFixture.hpp"

namespace tolvex {
namespace {

using test::painted;

TEST(KitFont, InterAtTheWeightAndPixelSizeAsked) {
    struct Case {
        double points;
        kit::FontWeight weight;
        int pixels;
        int qtWeight;
    };
    const Case cases[] = {
        {13, kit::FontWeight::medium, 13, QFont::Medium},
        {15, kit::FontWeight::semibold, 15, QFont::DemiBold},
        {11.5, kit::FontWeight::regular, 12, QFont::Normal},  // whole pixels, rounded
        {12.4, kit::FontWeight::bold, 12, QFont::Bold},
    };
    for (const auto& entry : cases) {
        const QFontInfo info(kit::font(entry.points, entry.weight));
        EXPECT_EQ(info.family(), "Inter") << entry.points;
        EXPECT_EQ(info.pixelSize(), entry.pixels) << entry.points;
        EXPECT_EQ(info.weight(), entry.qtWeight) << entry.points;
    }
    const QFontInfo mono(kit::font(10, kit::FontWeight::regular, kit::FontDesign::monospaced));
    EXPECT_EQ(mono.family(), "DejaVu Sans Mono");
    EXPECT_TRUE(mono.fixedPitch());
}

class Label : public test::KitFixture {};

TEST_F(Label, ShowsMarkupAsTheCharactersWritten) {
    const std::string text = "<b>x</b><img src=\"/tmp/none.png\"> & Привет 漢字 🙂";
    KitLabel label(text);
    const QFontMetrics metrics(label.font());
    EXPECT_EQ(label.sizeHint().width(),
              int(std::ceil(QFontMetricsF(label.font()).horizontalAdvance(QString::fromStdString(text)))));
    EXPECT_GT(label.sizeHint().width(), metrics.horizontalAdvance("x") * 20);
    label.resize(label.sizeHint());
    const auto image = painted(label);
    // Ink reaches the end of the written characters: nothing was taken as a tag.
    bool inkNearEnd = false;
    for (int x = label.width() * 9 / 10; x < label.width(); ++x) {
        for (int y = 0; y < label.height(); ++y) inkNearEnd |= image.pixelColor(x, y).alpha() > 0;
    }
    EXPECT_TRUE(inkNearEnd);
}

// A label at its size hint shows its whole text: the hint is never narrower than the text, so nothing elides.
TEST_F(Label, ItsSizeHintHoldsTheWholeText) {
    for (const char* text : {"Wolf", "Illumination", "Save changes", "Распознавание речи", "Щёлкните «Готово»",
                             "语音识别設定", "日本語の入力", "Ready ✅🎉", "🙂", "Mixed Ω Ж 中 🚀 text", "i", "…",
                             "Only here · ", "שלום (עולם)", "مرحبا بالعالم!", "a\tb"}) {
        SCOPED_TRACE(text);
        KitLabel label(text);
        const QString shown = QString::fromUtf8(text);
        const double exact = QFontMetricsF(label.font()).horizontalAdvance(shown);
        const int hint = label.sizeHint().width();
        EXPECT_GE(hint, exact);
        EXPECT_LT(hint, exact + 1);
        EXPECT_EQ(QFontMetrics(label.font()).elidedText(shown, Qt::ElideRight, hint), shown);
        EXPECT_GE(label.minimumSizeHint().width(), QFontMetricsF(label.font()).horizontalAdvance("…"));
    }
}

TEST_F(Label, OneLineElidesAtTheTailWrappedTextGrowsDown) {
    KitLabel label("The quick brown fox jumps over the lazy dog, twice over");
    const int full = label.sizeHint().width();
    label.resize(full / 3, label.sizeHint().height());
    const auto image = painted(label);
    int lastInk = 0;
    for (int x = 0; x < label.width(); ++x) {
        for (int y = 0; y < label.height(); ++y) {
            if (image.pixelColor(x, y).alpha() > 0) lastInk = x;
        }
    }
    EXPECT_LT(lastInk, label.width());
    EXPECT_GT(lastInk, label.width() / 2);

    label.setWrapping(true);
    EXPECT_TRUE(label.hasHeightForWidth());
    EXPECT_GT(label.heightForWidth(full / 3), 2 * label.sizeHint().height());
}

// A line is elided once for its text, width and font: painted again as it is, as a list's rows are at each change
// around them, it is not cut and measured anew; a new text, width or font is, and shows its own cut.
TEST_F(Label, OneLineIsElidedOnceForEachTextWidthAndFont) {
    KitLabel label("The quick brown fox jumps over the lazy dog, twice over");
    label.resize(label.sizeHint().width() / 3, label.sizeHint().height());
    const QImage narrow = painted(label);
    painted(label);
    EXPECT_EQ(label.elisionsForTesting(), 1);
    label.resize(label.width() * 2, label.height());
    EXPECT_NE(painted(label), narrow);
    painted(label);
    EXPECT_EQ(label.elisionsForTesting(), 2);
    label.setText("Pack my box with five dozen liquor jugs, and then some more");
    painted(label);
    EXPECT_EQ(label.elisionsForTesting(), 3);
    const QImage before = painted(label);
    label.setFont(kit::font(9));
    EXPECT_NE(painted(label), before);
    EXPECT_EQ(label.elisionsForTesting(), 4);
}

// What drawText paints of `text` in `font` and `colour`, over the rectangle of a widget of `size`, as a kit label
// with `alignment` in `direction` asks it to.
QImage drawnText(const QString& text, const QFont& font, QColor colour, QSize size, Qt::Alignment alignment,
                 Qt::LayoutDirection direction) {
    QWidget widget;
    widget.setLayoutDirection(direction);
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(QRect(QPoint(), size), textFlags(widget, alignment, text) | Qt::TextSingleLine,
                     QFontMetrics(font).horizontalAdvance(text) <= size.width()
                         ? text
                         : QFontMetrics(font).elidedText(text, Qt::ElideRight, size.width()));
    return image;
}

// One line paints, from the layout it keeps, the very pixels drawText paints: in every script and direction, at
// either edge or the middle, whole or cut, in a line higher than the text or lower.
TEST_F(Label, OneLinePaintsAsDrawTextPaints) {
    const QColor colour(20, 30, 200);
    for (const char* text :
         {"Save changes", "Распознавание речи", "语音识别設定", "Ready ✅🎉", "שלום עולם", "مرحبا بالعالم",
          "Mixed Ω Ж 中 🚀 text", "Only here · ", "a\tb\nc", "The quick brown fox jumps over the lazy dog"}) {
        for (const Qt::Alignment alignment : {Qt::AlignLeading | Qt::AlignVCenter, Qt::AlignTrailing | Qt::AlignVCenter,
                                              Qt::AlignHCenter | Qt::AlignTop, Qt::AlignLeft | Qt::AlignBottom}) {
            for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
                KitLabel label(text);
                label.setColour(DynColor::srgb(colour.rgb() & 0xFFFFFF));
                label.setAlignment(alignment);
                label.setLayoutDirection(direction);
                for (const QSize size : {QSize(label.sizeHint().width() + 30, label.sizeHint().height() + 7),
                                         QSize(label.sizeHint().width() / 2, label.sizeHint().height() - 2)}) {
                    SCOPED_TRACE(testing::Message() << text << " alignment " << int(alignment) << " direction "
                                                    << int(direction) << " width " << size.width());
                    label.resize(size);
                    const QImage shown = test::paintedOver(label, Qt::white);
                    EXPECT_EQ(shown,
                              drawnText(QString::fromUtf8(text), label.font(), colour, size, alignment, direction));
                }
            }
        }
    }
}

// A line is shaped once for what it shows, its font and its direction, for its measure and its paints alike: painted
// again, as a panel's footer is each time the panel's height moves it, or at another width that shows it whole too,
// as a row's is when a scroll bar comes or goes, it is drawn from the line kept.
TEST_F(Label, OneLineIsShapedOnceForItsMeasureAndPaints) {
    KitLabel label("Only here · ");
    label.resize(label.sizeHint());
    const QImage first = painted(label);
    EXPECT_EQ(painted(label), first);
    label.resize(label.width() + 20, label.height());
    painted(label);
    EXPECT_EQ(label.shapingsForTesting(), 1);
    label.setText("Close");
    painted(label);
    EXPECT_EQ(label.shapingsForTesting(), 2);
    label.setLayoutDirection(Qt::RightToLeft);
    painted(label);
    painted(label);
    EXPECT_EQ(label.shapingsForTesting(), 3);
    label.setFont(kit::font(20));
    painted(label);
    EXPECT_EQ(label.shapingsForTesting(), 4);
}

// A line keeps its measure until its text or font changes: a label that showed a short text whole measures and
// cuts a longer text, or a larger font, as a label made with it would.
TEST_F(Label, ALineIsMeasuredAnewForANewTextOrFont) {
    const std::vector<std::pair<const char*, std::function<void(KitLabel&)>>> changes{
        {"text", [](KitLabel& label) { label.setText("Sphinx of black quartz, judge my vow, and judge it well"); }},
        {"font", [](KitLabel& label) { label.setFont(kit::font(20)); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        const auto made = [] {
            auto label = std::make_unique<KitLabel>("Sphinx of black quartz");
            label->resize(label->sizeHint().width() + 4, 40);
            return label;
        };
        const auto kept = made();
        const int shortWidth = kept->sizeHint().width();
        painted(*kept);
        change(*kept);
        const auto fresh = made();
        change(*fresh);
        EXPECT_GT(kept->sizeHint().width(), shortWidth);
        EXPECT_EQ(kept->sizeHint(), fresh->sizeHint());
        EXPECT_EQ(painted(*kept), painted(*fresh));
        EXPECT_TRUE(kept->isElided());
    }
}

// Which columns of `image` hold ink above its middle row (letters) and which hold ink only below it (full stops).
struct Ink {
    std::vector<bool> tall, low;
};

Ink inkOf(const QImage& image) {
    Ink ink{std::vector<bool>(image.width()), std::vector<bool>(image.width())};
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (image.pixelColor(x, y).alpha() < 64) continue;
            (y < image.height() / 2 ? ink.tall : ink.low)[x] = true;
        }
    }
    return ink;
}

// A label reads its text in the text's own direction: a run of full stops at the end of a Hebrew or Arabic text
// stands left of the word, at the end of a Latin one right of it, whatever the window's direction. The label keeps
// to the window's leading edge: the left one left to right, the right one right to left.
TEST_F(Label, TextReadsInItsOwnDirectionAndKeepsToTheWindowsLeadingEdge) {
    struct Case {
        const char* text;
        Qt::LayoutDirection window;
        bool stopsOnTheLeft;
    };
    const Case cases[] = {{"שלום......", Qt::LeftToRight, true},
                          {"مرحبا......", Qt::LeftToRight, true},
                          {"שלום......", Qt::RightToLeft, true},
                          {"Hello......", Qt::RightToLeft, false},
                          {"Hello......", Qt::LeftToRight, false}};
    for (const auto& entry : cases) {
        const bool rightToLeft = entry.window == Qt::RightToLeft;
        SCOPED_TRACE(std::string(entry.text) + (rightToLeft ? " in a right-to-left window"
                                                            : " in a left-to-right"
                                                              " window"));
        KitLabel label(entry.text);
        label.setLayoutDirection(entry.window);
        label.resize(label.sizeHint().width() + 80, label.sizeHint().height());
        const auto ink = inkOf(painted(label));
        int first = label.width(), last = -1;
        for (int x = 0; x < label.width(); ++x) {
            if (!ink.tall[x] && !ink.low[x]) continue;
            first = std::min(first, x);
            last = x;
        }
        if (rightToLeft) {
            EXPECT_GE(last, label.width() - 3);
            EXPECT_GE(first, 70);
        } else {
            EXPECT_LE(first, 2);
        }
        // The stops take most of their own advance; the word is at least that wide too.
        const int stops = int(QFontMetricsF(label.font()).horizontalAdvance("......") * 0.8);
        ASSERT_GT(last - first, 2 * stops);
        const int from = entry.stopsOnTheLeft ? first : last + 1 - stops;
        bool low = false, tall = false;
        for (int x = from; x < from + stops; ++x) {
            low |= ink.low[x];
            tall |= ink.tall[x];
        }
        EXPECT_TRUE(low);
        EXPECT_FALSE(tall);
    }
}

TEST(KitToolTip, ShowsTheTextAsWritten) {
    QWidget widget;
    for (const std::string text : {"a & b", "<b>bold</b> &amp; 🙂", "Привет\nмир"}) {
        kit::setToolTip(&widget, text);
        ASSERT_TRUE(Qt::mightBeRichText(widget.toolTip())) << text;
        QTextDocument document;
        document.setHtml(widget.toolTip());
        EXPECT_EQ(document.toPlainText().toStdString(), text);
    }
    kit::setToolTip(&widget, "");
    EXPECT_TRUE(widget.toolTip().isEmpty());
}

}  // namespace
}  // namespace tolvex
