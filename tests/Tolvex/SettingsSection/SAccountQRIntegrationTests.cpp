/*
 * Puts a known pairing code into the account state, builds the account page and decodes a grab of
 * the drawn square, so making, scaling and painting the image are checked together.
 */
#include <gtest/gtest.h>

#include <stop_token>

#include "SettingsSection/PairQR.hpp"
#include "SettingsSection/SAccount.hpp"
#include "Tolvex/SettingsSection/SettingsPageFixture.hpp"
#include "support/qt/QRReading.hpp"

namespace tolvex::test {
namespace {

class SAccountQRIntegration : public SettingsPageFixture {
protected:
    void SetUp() override {
        start();
        // An empty pairing loop, so that nothing fetches a code that could replace the one the
        // test sets.
        state->account().operations.pairWhileShown = [](std::stop_token) {};
    }
};

// The account page's smaller square still reads back as the code's address, through the real image.
TEST_F(SAccountQRIntegration, TheSquareReadsBackAsTheCodesAddress) {
    const std::string url = "https://tolvex.example/pair?c=AB12-CD34";
    state->account().pairCode.set(PairingClient::Code{"AB12-CD34", "poll-1", url, "2026-12-29T10:00:00Z"});
    page<SAccount>(state->ui(), state->account(), state->services(), state->records().clock());
    auto found = controls<PairQR>();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.front()->objectName(), "pair.qr");
    EXPECT_EQ(found.front()->size(), QSize(116, 116));
    EXPECT_EQ(readQRCode(found.front()->grab().toImage()), url);
}

}  // namespace
}  // namespace tolvex::test
