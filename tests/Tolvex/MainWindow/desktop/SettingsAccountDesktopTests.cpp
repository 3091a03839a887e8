// The account section of the settings area in the main window on the private 1366 × 768 desktop with a window
// manager (openbox), signed out, its picture kept in the build's looks folder for a person to look at.
#include <QImage>
#include <gtest/gtest.h>

#include "SettingsSection/PairQR.hpp"
#include "Tolvex/MainWindow/desktop/SettingsDesktopFixture.hpp"

namespace tolvex::test {
namespace {

// A stand-in for a pairing code's image: 25 modules across with the three corner squares of a QR code and a fixed
// scatter between them, one pixel per module.
QImage standInCode() {
    constexpr int modules = 25;
    QImage image(modules, modules, QImage::Format_RGB32);
    for (int y = 0; y < modules; ++y)
        for (int x = 0; x < modules; ++x)
            image.setPixelColor(x, y, (x * 7 + y * 13 + x * y) % 3 ? Qt::white : Qt::black);
    for (const QPoint corner : {QPoint(0, 0), QPoint(modules - 7, 0), QPoint(0, modules - 7)}) {
        for (int y = 0; y < 8 && corner.y() + y < modules; ++y) {
            for (int x = 0; x < 8 && corner.x() + x < modules; ++x) {
                const int ring = std::max(std::abs(x - 3), std::abs(y - 3));
                image.setPixelColor(corner.x() + x, corner.y() + y, ring == 2 || ring == 4 ? Qt::white : Qt::black);
            }
        }
    }
    return image;
}

TEST_F(SettingsDesktop, TheAccountSectionSignedOutWithACodeShown) {
    int pairings = 0;
    state->accountOperations.pairWhileShown = [&pairings](std::stop_token) { ++pairings; };
    state->accountOperations.pairImage = [](const std::string&) { return standInCode(); };
    state->setPairCode(PairingClient::Code{"ABCD", "poll-1", "https://tolvex.example/pair#ABCD", ""});
    openOn(SettingsSection::account);
    looksAt(SettingsSection::account, "settings-account.png");
    auto* square = page()->findChild<PairQR*>();
    ASSERT_TRUE(square);
    EXPECT_TRUE(square->isVisible());
    EXPECT_FALSE(square->image().isNull());
    EXPECT_EQ(pairings, 1);
}

}  // namespace
}  // namespace tolvex::test
