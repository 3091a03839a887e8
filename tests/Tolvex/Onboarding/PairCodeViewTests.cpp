/*
 * Drives the pairing-code view over an account whose operations are replaced: a pairing only
 * records its stop token, and the image for a code is whatever qrImage holds at that moment. The
 * tests then change the account's state directly and check which of spinner, failure symbol, code
 * image and failure line is on screen. The replacements go in before a view is made, since showing
 * one already asks for a pairing.
 */
#include <QApplication>
#include <gtest/gtest.h>

#include <stop_token>
#include <string>
#include <vector>

#include "Kit/A/Spinner.hpp"
#include "Kit/DS/DSSymbol.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "Kit/Text/KitText.hpp"
#include "Onboarding/PairCodeView.hpp"
#include "SettingsSection/PairQR.hpp"
#include "Tolvex/SettingsSection/RowKitFixture.hpp"

namespace tolvex::test {
namespace {

// The pairing-code view alone, over recording pairings and a QR image of the test's choosing.
class PairCodeViewTest : public RowKitFixture {
protected:
    void SetUp() override {
        // Returns at once without a code or a failure, so the view stays waiting until a test sets
        // one of them itself.
        state->account().operations.pairWhileShown = [this](std::stop_token stop) { pairings.push_back(stop); };
        // Reads qrImage at each call, so a test can fill it after the view is up. Until then it is
        // a null image.
        state->account().operations.pairImage = [this](const std::string&) { return qrImage; };
    }

    PairCodeView* view() { return shown(new PairCodeView(state->ui(), state->account()), 480); }
    std::string text(const std::string& key) const { return state->ui().t()(key); }

    std::vector<std::stop_token> pairings;
    QImage qrImage;
    const PairingClient::Code code{"ABCD", "poll-1", "https://tolvex.example/pair?c=AB12-CD34", "2026-12-29T10:00:00Z"};
};

TEST_F(PairCodeViewTest, SquareBesideTheTextsAtTheTop) {
    PairCodeView* shownView = view();
    PairQR* square = shownView->findChild<PairQR*>("pair.qr");
    ASSERT_TRUE(square);
    EXPECT_EQ(square->size(), QSize(132, 132));
    EXPECT_EQ(square->geometry().topLeft(), QPoint(0, 0));
    // The failure line is a KitText inside the view as well, but hidden at first, so only the
    // visible lines are counted.
    std::vector<KitText*> lines;
    for (auto* line : shownView->findChildren<KitText*>())
        if (line->isVisible()) lines.push_back(line);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]->document().toPlainText().toStdString(), text("pair.title"));
    EXPECT_EQ(lines[1]->document().toPlainText().toStdString(), text("pair.text"));
    // The title starts right of the square: 132 wide plus a gap of 14 gives x = 146.
    EXPECT_EQ(lines[0]->mapTo(shownView, QPoint(0, 0)), QPoint(132 + 14, 0));
    EXPECT_EQ(lines[1]->mapTo(shownView, QPoint(0, 0)).y(), lines[0]->height() + 5);
    EXPECT_TRUE(strongestIn(*shownView, QRect(lines[1]->mapTo(shownView, QPoint(0, 0)), lines[1]->size()),
                            SkinColors::current().muted));
    // Corners of radius 10: a pixel 3 in from the corner is inside the white, the corner itself is not.
    const QImage ground = look(*square);
    // From the arc's centre at (10, 10) the middle of pixel (3, 3) is about 9.2 away and that of
    // (0, 0) about 13.4, hence one within the radius and one beyond it.
    EXPECT_GT(ground.pixelColor(3, 3).alpha(), 200);
    EXPECT_EQ(ground.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(ground.pixelColor(66, 1), QColor(Qt::white));
    EXPECT_EQ(pairings.size(), 1u);
}

TEST_F(PairCodeViewTest, FailureShowsTheWarningLineAndTheSymbolUntilACodeComes) {
    PairCodeView* shownView = view();
    PairQR* square = shownView->qr();
    auto* mark = qobject_cast<DSSymbol*>(square->failedMark());
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->name(), "wifi.exclamationmark");
    const auto spinning = [&] { return square->findChild<Spinner*>()->isVisible(); };
    EXPECT_TRUE(spinning());
    EXPECT_FALSE(mark->isVisible());
    EXPECT_FALSE(shownView->failedLine()->isVisible());

    state->account().setPairFailed(true);
    // Events run once here so that a layout posted by the change is done before the line's
    // rectangle is measured below.
    QApplication::processEvents();
    EXPECT_TRUE(mark->isVisible());
    EXPECT_FALSE(spinning());
    KitText* failed = shownView->failedLine();
    ASSERT_TRUE(failed->isVisible());
    EXPECT_EQ(failed->document().toPlainText().toStdString(), text("pair.failed"));
    EXPECT_TRUE(strongestIn(*shownView, QRect(failed->mapTo(shownView, QPoint(0, 0)), failed->size()),
                            SkinColors::current().warning));
    // No answer at all is said as the lost connection it is.
    state->account().setPairFailed(true, true);
    EXPECT_EQ(failed->document().toPlainText().toStdString(), text("s.ac.noConnection"));
    // Without the second argument the general text returns, so the lost connection is not
    // remembered from the call before.
    state->account().setPairFailed(true);
    EXPECT_EQ(failed->document().toPlainText().toStdString(), text("pair.failed"));

    // A code that gives an image takes the square; the failure line stays until a request succeeds.
    qrImage = QImage(58, 58, QImage::Format_Grayscale8);
    // A QImage made from a size has undefined pixels until it is filled.
    qrImage.fill(Qt::black);
    // No events are processed between this and the checks, so the view has to react within the
    // call.
    state->account().pairCode.set(code);
    EXPECT_FALSE(mark->isVisible());
    EXPECT_FALSE(spinning());
    EXPECT_FALSE(square->image().isNull());
    EXPECT_TRUE(failed->isVisible());
    state->account().setPairFailed(false);
    EXPECT_FALSE(failed->isVisible());
}

}  // namespace
}  // namespace tolvex::test
