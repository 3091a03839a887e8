// The account section of the settings area in the main window on the private 1366 × 768 desktop with a window
// manager (openbox), signed out with a pairing code and signed in, its pictures kept in the build's looks folder for a
// person to look at.
#include <gtest/gtest.h>

#include "SettingsSection/PairQR.hpp"
#include "Tolvex/MainWindow/desktop/SettingsDesktopFixture.hpp"

namespace tolvex::test {
namespace {

TEST_F(SettingsDesktop, TheAccountSectionSignedOutWithACodeShown) {
    int pairings = 0;
    state->account().operations.pairWhileShown = [&pairings](std::stop_token) { ++pairings; };
    state->account().pairCode.set(PairingClient::Code{"ABCD", "poll-1", "https://tolvex.example/pair#ABCD", ""});
    openOn(SettingsSection::account);
    looksAt(SettingsSection::account, "settings-account.png");
    auto* square = page()->findChild<PairQR*>();
    ASSERT_TRUE(square);
    EXPECT_TRUE(square->isVisible());
    EXPECT_FALSE(square->image().isNull());
    EXPECT_EQ(pairings, 1);
}

// Signed in with an address too long for its row, and signed in by a phone, which gives no address.
TEST_F(SettingsDesktop, TheAccountSectionSignedIn) {
    state->account().setSignedIn(AccountStore::Account{
        "annemarie.van-der-westhuizen.consulting@engineering.subsidiary.example-company.org", "s-1", std::nullopt});
    openOn(SettingsSection::account);
    looksAt(SettingsSection::account, "settings-account-signed-in.png");
    state->account().setSignedIn(AccountStore::Account{"", "s-2", std::nullopt});
    looksAt(SettingsSection::account, "settings-account-phone.png");
}

}  // namespace
}  // namespace tolvex::test
