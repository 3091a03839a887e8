/*
 * Checks the account page by itself, with the account's operations replaced by recorders that
 * count calls and keep the stop token of each loop. The tests change the shared account state (the
 * signed-in account, the pair code, the pair failure) and read what the page then shows. A loop
 * counts as running until its token is asked to stop, so starts and stops are seen without a real
 * loop. SetUp puts the recorders in place before a test builds the page, because a page on screen
 * starts its loop right away.
 */
#include <QAbstractButton>
#include <gtest/gtest.h>

#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "Kit/A/AButton.hpp"
#include "Kit/A/AContainers.hpp"
#include "Kit/A/AIcon.hpp"
#include "Kit/A/Spinner.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Kit/Text/KitText.hpp"
#include "SettingsSection/PairQR.hpp"
#include "SettingsSection/SAccount.hpp"
#include "SettingsSection/SExt.hpp"
#include "SettingsSection/SRow.hpp"
#include "Tolvex/SettingsSection/SettingsPageFixture.hpp"

namespace tolvex::test {
namespace {

// The account page over recording account operations: what each was asked, and every pairing's stop.
class SAccountTest : public SettingsPageFixture {
protected:
    void SetUp() override {
        start({}, [](AppEnvironment& environment) {
            // A fixed label, so the row for this computer reads the same on whichever machine runs
            // the test.
            environment.services.deviceLabel = [] { return std::string("ThinkPad X1 Carbon"); };
        });
        auto& operations = state->account().operations;
        operations.signInWithAccount = [this] { ++signIns; };
        operations.openAccountPage = [this] { ++pagesOpened; };
        // The callback is ignored and the state left alone, so the account stays signed in after a
        // press and a second press finds the same button.
        operations.signOutOfAccount = [this](const std::function<void()>&) { ++signOuts; };
        // Returns at once but keeps the token. Copies of a token share one stop state, so a stop
        // the page requests later is visible here.
        operations.pairWhileShown = [this](std::stop_token stop) { pairings.push_back(stop); };
        operations.watchLink = [this](double every, std::stop_token stop) {
            watchEvery.push_back(every);
            watches.push_back(stop);
        };
        // Hands back whatever qrImage holds at that moment; while it is null, this stands for an
        // image that can't be made.
        operations.pairImage = [this](const std::string& text) {
            imagesAsked.push_back(text);
            return qrImage;
        };
    }

    std::string text(const std::string& key) const { return state->ui().t()(key); }
    // Sets the state as a finished sign-in would leave it, without going through
    // signInWithAccount, so signIns does not change.
    void signIn(std::string email) {
        state->account().setSignedIn(AccountStore::Account{std::move(email), "session-1", {}});
    }

    SRow* rowTitled(const std::string& key) {
        for (auto* row : controls<SRow>())
            if (row->titleView()->text() == text(key)) return row;
        return nullptr;
    }
    // Searches by accessible name, so finding a button also proves that a screen reader gets the
    // translated name.
    QAbstractButton* buttonNamed(const std::string& key) {
        for (auto* button : controls<QAbstractButton>())
            if (nameOf(button).toStdString() == text(key)) return button;
        return nullptr;
    }
    // Null when there is no square and also when there is more than one, so a duplicate fails the
    // tests too.
    PairQR* qr() {
        auto found = controls<PairQR>();
        return found.size() == 1 ? found[0] : nullptr;
    }
    // Counts the loops not yet asked to stop. A token whose source is destroyed without a stop
    // request still answers false, so a page that merely drops its source is counted as running.
    static int running(const std::vector<std::stop_token>& loops) {
        int count = 0;
        for (const auto& stop : loops) count += stop.stop_requested() ? 0 : 1;
        return count;
    }
    int runningPairings() const { return running(pairings); }

    int signIns = 0, pagesOpened = 0, signOuts = 0;
    // One token for each start, and none is removed: the size tells how many loops were ever
    // started, while running() tells how many are still live.
    std::vector<std::stop_token> pairings;
    std::vector<std::stop_token> watches;
    std::vector<double> watchEvery;
    std::vector<std::string> imagesAsked;
    QImage qrImage;
};

TEST_F(SAccountTest, SignedInShowsTheAccountAsWrittenAndThisComputer) {
    // The first address holds markup that must appear literally. The second is empty: the account
    // still counts as signed in, but its row has no description.
    for (const std::string& email : {std::string("<b>x</b>@example.org"), std::string()}) {
        SCOPED_TRACE(email);
        signIn(email);
        page<SAccount>(state->ui(), state->account(), state->services(), state->records().clock());
        SRow* account = rowTitled("s.ac.account");
        ASSERT_TRUE(account);
        if (email.empty()) {
            EXPECT_EQ(account->descView(), nullptr);
        } else {
            ASSERT_TRUE(account->descView());
            EXPECT_EQ(account->descView()->document().toPlainText().toStdString(), email);
        }
        EXPECT_TRUE(buttonNamed("s.ac.onSite"));
        EXPECT_TRUE(buttonNamed("s.ac.signOut"));
        SRow* computer = rowTitled("s.ac.thisMac");
        ASSERT_TRUE(computer);
        ASSERT_TRUE(computer->descView());
        EXPECT_EQ(computer->descView()->document().toPlainText().toStdString(), "ThinkPad X1 Carbon");
        auto* works = qobject_cast<APill*>(computer->right());
        ASSERT_TRUE(works);
        EXPECT_EQ(works->kind(), APill::Kind::ok);
        EXPECT_EQ(works->text(), text("s.ac.worksHere"));
        EXPECT_EQ(controls<PairQR>().size(), 0u);
        // The list is not cleared between the passes, so neither signed-in page may have started a
        // pairing.
        EXPECT_TRUE(pairings.empty());
    }
}

TEST_F(SAccountTest, EachButtonCallsItsOperation) {
    signIn("ann@example.org");
    page<SAccount>(state->ui(), state->account(), state->services(), state->records().clock());
    QTest::mouseClick(buttonNamed("s.ac.onSite"), Qt::LeftButton);
    EXPECT_EQ(pagesOpened, 1);
    // Two quick presses sign out twice; the page waits for neither.
    QTest::mouseClick(buttonNamed("s.ac.signOut"), Qt::LeftButton);
    QTest::mouseClick(buttonNamed("s.ac.signOut"), Qt::LeftButton);
    EXPECT_EQ(signOuts, 2);
    // The recorder ran in place of the real operation, and the page itself opened no address.
    EXPECT_EQ(calls.opened.size(), 0u);

    // The same page is kept: the change of state alone has to swap the account's buttons for the
    // sign-in button.
    state->account().setSignedIn(std::nullopt);
    AButton* inBrowser = nullptr;
    for (auto* button : controls<AButton>())
        if (button->objectName() == "account.signIn") inBrowser = button;
    ASSERT_TRUE(inBrowser);
    EXPECT_EQ(nameOf(inBrowser).toStdString(), text("s.ac.inBrowser"));
    EXPECT_EQ(inBrowser->buttonStyle(), (AButtonStyle{AButtonStyle::Kind::primary, AButtonStyle::Size::m}));
    QTest::mouseClick(inBrowser, Qt::LeftButton);
    EXPECT_EQ(signIns, 1);
    // The earlier counts are unchanged, so the sign-in button calls its own operation and nothing
    // else.
    EXPECT_EQ(pagesOpened, 1);
    EXPECT_EQ(signOuts, 2);
}

TEST_F(SAccountTest, PairingRunsOnlyWhileTheSquareIsShown) {
    page<SAccount>(state->ui(), state->account(), state->services(), state->records().clock());
    ASSERT_TRUE(qr());
    EXPECT_EQ(nameOf(qr()).toStdString(), text("s.ac.qr"));
    EXPECT_EQ(qr()->objectName(), "pair.qr");
    ASSERT_EQ(pairings.size(), 1u);
    EXPECT_EQ(runningPairings(), 1);

    // A phone approving signs in: the pairing stops at once and the page turns into the account.
    signIn("phone@example.org");
    // Checked without processing events first: the stop has to happen within the state change
    // itself.
    EXPECT_EQ(runningPairings(), 0);
    EXPECT_TRUE(rowTitled("s.ac.account"));
    EXPECT_FALSE(qr());

    // Signed out again, the square is back and pairs anew.
    state->account().setSignedIn(std::nullopt);
    EXPECT_TRUE(qr());
    // A stopped token can't be used again, so coming back to the square needs a second start with
    // a fresh one.
    ASSERT_EQ(pairings.size(), 2u);
    EXPECT_EQ(runningPairings(), 1);

    // Leaving the page (the window hidden, then gone) stops it; nothing starts while hidden.
    window->hide();
    QApplication::processEvents();
    EXPECT_EQ(runningPairings(), 0);
    window->show();
    QApplication::processEvents();
    ASSERT_EQ(pairings.size(), 3u);
    EXPECT_EQ(runningPairings(), 1);
    window.reset();
    EXPECT_EQ(runningPairings(), 0);
    // Three starts in all: the first showing, the return after signing out and the window shown
    // again. Destroying the window adds none.
    EXPECT_EQ(pairings.size(), 3u);
}

// The link is watched only while the signed-in view is on screen, every three seconds to begin with.
TEST_F(SAccountTest, TheLinkIsWatchedWhileTheAccountIsShown) {
    page<SAccount>(state->ui(), state->account(), state->services(), state->records().clock());
    // The signed-out view pairs but has no link to watch.
    EXPECT_TRUE(watches.empty());
    signIn("ann@example.org");
    QApplication::processEvents();
    ASSERT_EQ(watches.size(), 1u);
    // Compares the whole list, so it also shows that the one watch was started with the page's own
    // constant.
    EXPECT_EQ(watchEvery, std::vector<double>{SAccount::linkEvery});
    EXPECT_EQ(SAccount::linkEvery, 3);
    EXPECT_EQ(running(watches), 1);

    state->account().setSignedIn(std::nullopt);  // signed out, by the page or by the watch's refresh
    QApplication::processEvents();
    EXPECT_EQ(running(watches), 0);
    signIn("bob@example.org");
    QApplication::processEvents();
    ASSERT_EQ(watches.size(), 2u);
    EXPECT_EQ(running(watches), 1);

    window->hide();
    QApplication::processEvents();
    EXPECT_EQ(running(watches), 0);
    window->show();
    QApplication::processEvents();
    EXPECT_EQ(running(watches), 1);
    window.reset();
    EXPECT_EQ(running(watches), 0);
    // Three starts: one for each of the two sign-ins and one for the window shown again.
    EXPECT_EQ(watches.size(), 3u);
}

TEST_F(SAccountTest, SquareShowsTheCodeTheFailureOrTheSpinner) {
    page<SAccount>(state->ui(), state->account(), state->services(), state->records().clock());
    // Sums up the square in one word. The image is tested first, then the failure icon, then the
    // spinner, so "failed" and "spinner" also mean that no image is held.
    const auto shows = [this] {
        PairQR* square = qr();
        if (!square) return std::string("none");
        if (!square->image().isNull()) return std::string("image");
        if (square->findChild<AIcon*>()->isVisible()) return std::string("failed");
        if (square->findChild<Spinner*>()->isVisible()) return std::string("spinner");
        return std::string("nothing");
    };
    EXPECT_EQ(shows(), "spinner");
    const PairingClient::Code code{"ABCD", "poll-1", "https://tolvex.example/pair#ABCD", "2026-12-29T10:00:00Z"};
    // No image can be made: the failure flag decides.
    state->account().pairCode.set(code);
    EXPECT_EQ(shows(), "spinner");
    state->account().setPairFailed(true);
    EXPECT_EQ(shows(), "failed");
    qrImage = QImage(4, 4, QImage::Format_RGB32);
    // A different code is set once an image can be made, so the page has a change to act on; the
    // last address asked for must be the new one.
    state->account().pairCode.set(
        PairingClient::Code{"EFGH", "poll-2", "https://tolvex.example/pair#EFGH", code.expires});
    EXPECT_EQ(shows(), "image");
    EXPECT_EQ(imagesAsked.back(), "https://tolvex.example/pair#EFGH");
    state->account().pairCode.set(std::nullopt);
    // Taking the code away drops the image as well, and the failure flag set earlier still stands,
    // so the square falls back to the failure and not to the spinner.
    EXPECT_EQ(shows(), "failed");
}

// A reader hears the square as an image named for what it is, described by what to do with it or why no code shows
// yet, in the interface language of the moment.
TEST_F(SAccountTest, SquareReadsAsANamedImageWithWhatToDoInEitherLanguage) {
    page<SAccount>(state->ui(), state->account(), state->services(), state->records().clock());
    // Looks the square up again on each call, so no pointer is kept across a language change.
    const auto description = [this] {
        return QAccessible::queryAccessibleInterface(qr())->text(QAccessible::Description).toStdString();
    };
    // English comes twice so that the change back from Russian is tested too.
    for (const char* language : {"en", "ru", "en"}) {
        SCOPED_TRACE(language);
        // The language is saved before the reload, and the check below stops the test if the
        // reload did not pick it up.
        state->settings().store().save({{"uiLanguage", language}});
        state->ui().reloadLocale();
        ASSERT_EQ(rawValue(state->ui().t().locale()), language);
        ASSERT_TRUE(qr());
        EXPECT_EQ(roleOf(qr()), QAccessible::Graphic);
        EXPECT_EQ(nameOf(qr()).toStdString(), text("s.ac.qr"));
        // The pass before leaves a code and a failure behind; both are cleared so that each
        // language begins in the waiting state.
        state->account().pairCode.set(std::nullopt);
        state->account().setPairFailed(false);
        EXPECT_EQ(description(), text("s.ac.qrWaiting"));
        state->account().setPairFailed(true);
        EXPECT_EQ(description(), text("pair.failed"));
        // The second argument marks the failure as a lost connection, which has words of its own.
        state->account().setPairFailed(true, true);
        EXPECT_EQ(description(), text("s.ac.noConnection"));
        qrImage = QImage(4, 4, QImage::Format_RGB32);
        state->account().pairCode.set(PairingClient::Code{"ABCD", "poll-1", "https://tolvex.example/pair#ABCD", ""});
        EXPECT_EQ(description(), text("pair.text"));
        // Back to a null image, so the next language begins without one.
        qrImage = QImage();
    }
}

TEST_F(SAccountTest, SquareDrawsTheModulesSharpInsideItsMargin) {
    // Four modules across, alternating black and white.
    qrImage = QImage(4, 4, QImage::Format_RGB32);
    // An even x + y gives black, so the top left module is black and each neighbour differs, which
    // makes any blending at an edge show up.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) qrImage.setPixelColor(x, y, (x + y) % 2 ? Qt::white : Qt::black);
    state->account().pairCode.set(PairingClient::Code{"ABCD", "poll-1", "https://tolvex.example/pair#ABCD", ""});
    page<SAccount>(state->ui(), state->account(), state->services(), state->records().clock());
    // At scale 2 each logical pixel covers two device pixels each way, where smooth scaling would
    // leave grey edges.
    for (const double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        PairQR* square = qr();
        ASSERT_TRUE(square);
        // The size in device pixels: a side of 116 gives 232 at scale 2. The ratio set on the
        // image below keeps the painting in logical units.
        const int side = int(square->side() * scale);
        QImage drawn(side, side, QImage::Format_ARGB32);
        drawn.setDevicePixelRatio(scale);
        // Pixels the square leaves unpainted stay transparent and match neither opaque white nor
        // opaque black, so a gap fails the checks below.
        drawn.fill(Qt::transparent);
        square->render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
        const int inset = int(PairQR::inset * scale);
        // The margin is white on every side, away from the rounded corners.
        for (int along = side / 4; along < side * 3 / 4; ++along) {
            for (int in = 0; in < inset; ++in) {
                // One step tests all four sides: top, left, bottom and right. Only the middle half
                // of each side is walked, for a side of 116 from 29 to 86.
                for (const QPoint point :
                     {QPoint(along, in), QPoint(in, along), QPoint(along, side - 1 - in), QPoint(side - 1 - in, along)})
                    ASSERT_EQ(drawn.pixelColor(point), QColor(Qt::white)) << point.x() << "," << point.y();
            }
        }
        // Inside it every pixel is a module's own black or white, with no blended edge.
        const int module = (side - 2 * inset) / 4;
        for (int y = inset; y < side - inset; ++y) {
            for (int x = inset; x < side - inset; ++x) {
                const QColor seen = drawn.pixelColor(x, y);
                // Repeats the pattern from the pixel's position: one module right of the inset in
                // the top row gives 1 + 0, which is odd and so white, as in the source image.
                const bool white = ((x - inset) / module + (y - inset) / module) % 2;
                ASSERT_EQ(seen, white ? QColor(Qt::white) : QColor(Qt::black)) << x << "," << y;
            }
        }
    }
}

}  // namespace
}  // namespace tolvex::test
