#include <gtest/gtest.h>

#include <string>

#include "State/PairingState.hpp"
#include "support/qt/QRReading.hpp"

namespace tolvex::test {
namespace {

// Every printable ASCII character in a scrambled order, `length` long.
std::string printableText(int length) {
    std::string text;
    for (int i = 0; i < length; ++i) text += char('!' + (i * 37) % 94);
    return text;
}

bool isDarkModule(const QImage& image, int x, int y) { return image.pixelColor(x, y) == QColor(Qt::black); }

TEST(PairCodeImage, ReadsBackExactlyWithARealReader) {
    // The smallest symbol that holds the bytes at correction level M: 39 bytes take version 3 (29 modules across),
    // 1,000 bytes version 26 (121 modules; version 25 holds only 952 bytes at M, while L would fit them in 22).
    const struct {
        std::string text;
        int modules;
    } cases[] = {{"https://tolvex.example/pair?c=AB12-CD34", 29}, {printableText(1000), 121}};
    for (const auto& [text, modules] : cases) {
        SCOPED_TRACE(text.size());
        const QImage image = PairCode::image(text);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(readQRCode(image), text);
        EXPECT_EQ(image.width(), modules * 8);
    }
}

TEST(PairCodeImage, EachModuleIsEightPixelsAndFourPoints) {
    const QImage image = PairCode::image("https://tolvex.example/pair?c=AB12-CD34");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.devicePixelRatio(), 2);
    EXPECT_EQ(image.deviceIndependentSize(), QSizeF(image.size()) / 2);
    // Every pixel is the black or the white of a module, never a blend.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ASSERT_TRUE(isDarkModule(image, x, y) || image.pixelColor(x, y) == QColor(Qt::white)) << x << "," << y;
    // The top-left finder pattern: seven modules of dark ring, then a light separator. Across its second module
    // row: one dark module, five light, one dark, then light, so the edges fall at 8, 48 and 56 pixels.
    for (const int y : {8, 15}) {
        for (int x = 0; x < 8; ++x) ASSERT_TRUE(isDarkModule(image, x, y)) << x << "," << y;
        for (int x = 8; x < 48; ++x) ASSERT_FALSE(isDarkModule(image, x, y)) << x << "," << y;
        for (int x = 48; x < 56; ++x) ASSERT_TRUE(isDarkModule(image, x, y)) << x << "," << y;
        ASSERT_FALSE(isDarkModule(image, 56, y));
    }
    for (int x = 0; x < 56; ++x) ASSERT_TRUE(isDarkModule(image, x, 7)) << x;
    // A symbol is 17 + 4 × version modules across.
    EXPECT_EQ(image.width(), image.height());
    EXPECT_EQ(image.width() % 8, 0);
    EXPECT_EQ((image.width() / 8 - 17) % 4, 0);
}

TEST(PairCodeImage, NoImageForWhatNoSymbolHolds) {
    EXPECT_TRUE(PairCode::image("").isNull());
    // The largest symbol holds 2,331 bytes at this correction level.
    EXPECT_FALSE(PairCode::image(std::string(2331, 'a')).isNull());
    EXPECT_TRUE(PairCode::image(std::string(2332, 'a')).isNull());
    EXPECT_TRUE(PairCode::image(std::string(100000, 'a')).isNull());
}

}  // namespace
}  // namespace tolvex::test
