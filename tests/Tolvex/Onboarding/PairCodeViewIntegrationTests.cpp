#include <gtest/gtest.h>

#include <stop_token>

#include "Onboarding/AccountCard.hpp"
#include "Onboarding/PairCodeView.hpp"
#include "SettingsSection/PairQR.hpp"
#include "Tolvex/SettingsSection/RowKitFixture.hpp"
#include "support/qt/QRReading.hpp"

namespace tolvex::test {
namespace {

class PairCodeViewIntegration : public RowKitFixture {};

// What a phone's camera would see in the card's square reads back as the code's address, through the real image.
TEST_F(PairCodeViewIntegration, TheCardsSquareReadsBackAsTheCodesAddress) {
    state->account().operations.pairWhileShown = [](std::stop_token) {};
    const std::string url = "https://tolvex.example/pair?c=AB12-CD34";
    state->account().pairCode.set(PairingClient::Code{"AB12-CD34", "poll-1", url, "2026-12-29T10:00:00Z"});
    auto* card = shown(new AccountCard(state->ui(), state->account(), "s.ac.signIn", "s.ac.signInNote"), 480);
    auto* view = card->findChild<PairCodeView*>();
    ASSERT_TRUE(view);
    auto* square = view->findChild<PairQR*>("pair.qr");
    ASSERT_TRUE(square);
    EXPECT_EQ(readQRCode(square->grab().toImage()), url);
}

}  // namespace
}  // namespace tolvex::test
