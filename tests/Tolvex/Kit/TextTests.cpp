#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <cmath>

#include "Kit/Fonts.hpp"
#include "Kit/KitLabel.hpp"
#include "Kit/ToolTip.hpp"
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
                             "语音识别設定", "日本語の入力", "Ready ✅🎉", "🙂", "Mixed Ω Ж 中 🚀 text", "i", "…"}) {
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
