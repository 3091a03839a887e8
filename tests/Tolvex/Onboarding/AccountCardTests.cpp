/*
 * Checks what the account card shows and calls as the account, the sign-in result and the language
 * change. The card works on the fixture's account store, whose operations are replaced by
 * recorders, so a click only raises a counter or leaves a pending sign-out. Tests change the
 * store, then look up the visible widgets afresh, because a new account state replaces the card's
 * content and the widgets in it. An account has three forms here: none, one with an address, and
 * one with an empty address, which is the card paired by phone. Sign-outs end only when a test
 * runs the kept `finished` callback.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "Kit/DS/DSButton.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "Kit/Text/KitText.hpp"
#include "Onboarding/AccountAvatar.hpp"
#include "Onboarding/AccountCard.hpp"
#include "Onboarding/AccountEmail.hpp"
#include "Onboarding/PairCodeView.hpp"
#include "SettingsSection/PairQR.hpp"
#include "Tolvex/SettingsSection/RowKitFixture.hpp"

namespace tolvex::test {
namespace {

// The account card over recording account operations: what each was asked, with every sign-out's `finished` kept
// for the test to run when it likes.
class AccountCardTest : public RowKitFixture {
protected:
    // Set before a test body builds its card, so the card's buttons and its pairing reach these
    // recorders.
    void SetUp() override {
        auto& operations = state->account().operations;
        operations.signInWithAccount = [this] { ++signIns; };
        operations.openAccountPage = [this] { ++pagesOpened; };
        operations.signOutOfAccount = [this](std::function<void()> finished) {
            // Kept instead of run, which holds the sign-out open until the test ends it.
            signOutsFinished.push_back(std::move(finished));
            // As the real sign-out does, the account is gone here at once.
            if (clearsAccount) state->account().setSignedIn(std::nullopt);
        };
        // Returns at once and ignores the stop token, so the counter tells how often pairing was
        // started, not whether it still runs.
        operations.pairWhileShown = [this](std::stop_token) { ++pairings; };
    }

    // Tests call this repeatedly and then count visible widgets, so they rely on the newest card
    // being the only one that shows in `window`.
    AccountCard* card() {
        return shown(new AccountCard(state->ui(), state->account(), "s.ac.signIn", "s.ac.signInNote"), 420);
    }
    std::string text(const std::string& key) const { return state->ui().t()(key); }
    // An empty address is still a signed-in account; only `std::nullopt` in the store means signed
    // out.
    void signIn(std::string email) {
        state->account().setSignedIn(AccountStore::Account{std::move(email), "session-1", {}});
    }

    // The visible widgets of a type in the window, after the deferred deletion of a replaced content.
    template <class Widget>
    std::vector<Widget*> visible() {
        // Processing events does not by itself delete what was handed to `deleteLater()`, so the
        // second call does it. Without it `findChildren()` could still return the buttons and
        // texts of the content just replaced.
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::vector<Widget*> found;
        for (auto* widget : window->findChildren<Widget*>())
            if (widget->isVisible()) found.push_back(widget);
        return found;
    }
    // The titles keep the order in which `findChildren()` walks the widgets, and the table test
    // compares them in that order.
    std::vector<std::string> buttonTitles() {
        std::vector<std::string> titles;
        for (auto* button : visible<DSButton>()) titles.push_back(nameOf(button).toStdString());
        return titles;
    }
    // Finds a button by its title in the current language. Null means that no such button is
    // visible, which tests use to check its absence; a pointer it returns is good only until the
    // content is replaced.
    DSButton* button(const std::string& key) {
        for (auto* found : visible<DSButton>())
            if (nameOf(found).toStdString() == text(key)) return found;
        return nullptr;
    }
    std::vector<std::string> texts() {
        std::vector<std::string> all;
        for (auto* line : visible<KitText>()) all.push_back(line->document().toPlainText().toStdString());
        return all;
    }
    // Compares whole lines, so a text that merely contains the wording does not count.
    bool showsText(const std::string& key) {
        const auto all = texts();
        return std::find(all.begin(), all.end(), text(key)) != all.end();
    }

    int signIns = 0, pagesOpened = 0, pairings = 0;
    std::vector<std::function<void()>> signOutsFinished;
    // While false, a sign-out leaves the account in place, so the button that was clicked stays
    // and can be examined.
    bool clearsAccount = false;
};

TEST_F(AccountCardTest, ShowsTheContentOfTheAccount) {
    // In a row, no `email` means signed out and an empty one means paired by phone; no `status`
    // means that no status line may show.
    const struct {
        const char* name;
        std::optional<std::string> email;
        std::optional<AccountResult> result;
        std::vector<std::string> buttons;
        std::vector<std::string> shownKeys;
        std::optional<std::string> status;
    } cases[] = {
        {"signed out",
         std::nullopt,
         std::nullopt,
         {"acct.signIn", "acct.open"},
         {"s.ac.signIn", "s.ac.signInNote", "pair.title", "pair.text"},
         std::nullopt},
        {"browser awaited",
         std::nullopt,
         AccountResult::waiting(),
         {"acct.signIn", "acct.open"},
         {"s.ac.signIn", "pair.title"},
         "acct.waiting"},
        {"sign-in failed",
         std::nullopt,
         AccountResult::failed(AccountResult::Failure::refused),
         {"acct.signIn", "acct.open"},
         {"s.ac.signIn", "pair.title"},
         "acct.failed"},
        // A grant without a session saves nothing: signed out, and nothing to say.
        {"done without account",
         std::nullopt,
         AccountResult::done("ann@example.org"),
         {"acct.signIn", "acct.open"},
         {"s.ac.signIn"},
         std::nullopt},
        {"with address",
         "ann@example.org",
         AccountResult::done("ann@example.org"),
         {"acct.open", "acct.signOut"},
         {"acct.signedInAs"},
         std::nullopt},
        {"by phone", "", std::nullopt, {"acct.unlink"}, {"acct.pairedTitle", "acct.pairedText"}, std::nullopt},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Result and account are both set before the row's card is built, so this checks the
        // content a card starts with; later changes are the next test's matter.
        state->account().result.set(row.result);
        state->account().setSignedIn(row.email ? std::optional(AccountStore::Account{*row.email, "session-1", {}})
                                               : std::nullopt);
        AccountCard* shownCard = card();
        std::vector<std::string> expected;
        for (const auto& key : row.buttons) expected.push_back(text(key));
        EXPECT_EQ(buttonTitles(), expected);
        for (const auto& key : row.shownKeys) EXPECT_TRUE(showsText(key)) << key;
        // The "by phone" row has an empty address, not a missing one: it is not signed out, so it
        // expects no pairing code, one avatar and no address line.
        const bool signedOut = !row.email;
        EXPECT_EQ(visible<PairCodeView>().size(), signedOut ? 1u : 0u);
        EXPECT_EQ(visible<AccountAvatar>().size(), signedOut ? 0u : 1u);
        EXPECT_EQ(visible<AccountEmail>().size(), row.email && !row.email->empty() ? 1u : 0u);
        KitText* status = shownCard->statusLine();
        // A missing status line and a hidden one both count as not shown.
        const bool statusShown = status && status->isVisible();
        EXPECT_EQ(statusShown, row.status.has_value());
        // The check above does not stop the test when it fails, so `statusShown` also keeps a null
        // `status` from being read.
        if (row.status && statusShown) {
            EXPECT_EQ(status->document().toPlainText().toStdString(), text(*row.status));
        }
        // Without an address there is no character to take, so the avatar is there but its letter
        // is empty.
        if (row.email && row.email->empty()) {
            EXPECT_TRUE(visible<AccountAvatar>().front()->letter().isEmpty());
        }
    }
}

TEST_F(AccountCardTest, FollowsTheAccountItsResultAndTheLanguage) {
    card();
    EXPECT_TRUE(button("acct.signIn"));
    EXPECT_EQ(pairings, 1);
    // The status line comes and changes in place: the way in by phone keeps pairing.
    state->account().result.set(AccountResult::waiting());
    EXPECT_TRUE(showsText("acct.waiting"));
    state->account().result.set(AccountResult::failed(AccountResult::Failure::refused));
    // The failure takes the place of the waiting text; the two never stand together.
    EXPECT_FALSE(showsText("acct.waiting"));
    EXPECT_TRUE(showsText("acct.failed"));
    EXPECT_EQ(visible<PairCodeView>().size(), 1u);
    // Still one: building the pairing view anew for a change of status would have started pairing
    // a second time.
    EXPECT_EQ(pairings, 1);

    signIn("ann@example.org");
    EXPECT_TRUE(button("acct.signOut"));
    EXPECT_FALSE(button("acct.signIn"));
    EXPECT_EQ(visible<AccountEmail>().front()->email(), "ann@example.org");
    // Goes from one signed-in form straight to the other, so the card has to follow the address
    // and not just whether an account exists.
    signIn("");
    EXPECT_TRUE(button("acct.unlink"));
    EXPECT_FALSE(button("acct.signOut"));
    state->account().setSignedIn(std::nullopt);
    EXPECT_TRUE(button("acct.signIn"));

    const std::string english = text("s.ac.signIn");
    // The setting is saved first, so that the reload finds the new language.
    state->settings().save({{"uiLanguage", "ru"}});
    state->ui().reloadLocale();
    // Makes the next check mean something: were the wording the same in both languages, a card
    // that had not followed would pass too.
    EXPECT_NE(text("s.ac.signIn"), english);
    EXPECT_TRUE(showsText("s.ac.signIn"));
}

TEST_F(AccountCardTest, StatusLineIsMutedWhileWaitingAndWarnsAfterAFailure) {
    const struct {
        AccountResult result;
        DynColor colour;
    } cases[] = {{AccountResult::waiting(), SkinColors::current().muted},
                 {AccountResult::failed(AccountResult::Failure::refused), SkinColors::current().warning}};
    for (const auto& [result, colour] : cases) {
        SCOPED_TRACE(int(result.kind));
        state->account().result.set(result);
        AccountCard* shownCard = card();
        KitText* status = shownCard->statusLine();
        ASSERT_TRUE(status && status->isVisible());
        // The status line's rectangle is turned into the card's coordinates, because the card is
        // the widget whose colours are examined.
        const QRect area(status->mapTo(shownCard, QPoint(0, 0)), status->size());
        EXPECT_TRUE(strongestIn(*shownCard, area, colour));
    }
    // The two tones differ, so each sample above tells them apart.
    EXPECT_FALSE(near(light(SkinColors::current().muted), light(SkinColors::current().warning), 4));
}

TEST_F(AccountCardTest, AvatarShowsTheFirstCharacterUpperCased) {
    // The cases tell a character from a byte or a code unit: "é" takes two bytes in UTF-8, and "e"
    // with U+0301 is two code points that must stay together. A digit has no upper case and stays
    // "7".
    const struct {
        std::string email;
        QString letter;
    } cases[] = {
        {"émile@example.org", QString::fromUtf8("É")},
        // A letter with a combining accent is one character to the reader.
        {"e\u0301mile@example.org", QString::fromUtf8("E\u0301")},
        {"7seas@example.org", "7"},
        {"ann@example.org", "A"},
    };
    for (const auto& [email, letter] : cases) {
        SCOPED_TRACE(email);
        signIn(email);
        card();
        const auto avatars = visible<AccountAvatar>();
        // Stops the test here if there is no avatar, since `front()` needs one.
        ASSERT_EQ(avatars.size(), 1u);
        EXPECT_EQ(avatars.front()->letter(), letter);
    }
}

TEST_F(AccountCardTest, LongAddressIsShortenedInTheMiddleOnOneLineAndCopiedWhole) {
    // The 40 added letters make the address too long for the card, so it has to be shortened.
    const std::string email =
        "maximilian.alexander.konstantin.von.hohenberg-" + std::string(40, 'x') + "@very-long-company-name.example.org";
    signIn(email);
    card();
    const auto found = visible<AccountEmail>();
    ASSERT_EQ(found.size(), 1u);
    AccountEmail* address = found.front();
    const QString shown = address->shown();
    const QString whole = QString::fromStdString(email);
    ASSERT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    // Splits at the first ellipsis: "max…org" would give "max" and "org". All that follows it goes
    // to the tail, so a second ellipsis would end up there and fail the `endsWith` check.
    const auto [head, tail] = std::pair(shown.section(QChar(0x2026), 0, 0), shown.section(QChar(0x2026), 1));
    EXPECT_FALSE(head.isEmpty());
    EXPECT_FALSE(tail.isEmpty());
    EXPECT_TRUE(whole.startsWith(head));
    EXPECT_TRUE(whole.endsWith(tail));
    // Measured in the widget's own font, the shortened text has to fit its width; the height of a
    // single line, checked below, rules out wrapping.
    EXPECT_LE(address->fontMetrics().horizontalAdvance(shown), address->width());
    EXPECT_LE(address->geometry().right(), window->width());
    EXPECT_EQ(address->height(), address->fontMetrics().height());

    // Emptied first, so the address found there afterwards can only come from this copy.
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(address, Qt::LeftButton);
    EXPECT_TRUE(address->selected());
    QTest::keySequence(address, QKeySequence::Copy);
    // The copy gives the full address, although the line on screen holds an ellipsis.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), whole);
}

TEST_F(AccountCardTest, SignOutAndUnlinkWaitForTheSignOutToEnd) {
    for (const std::string email : {"ann@example.org", ""}) {
        const std::string key = email.empty() ? "acct.unlink" : "acct.signOut";
        SCOPED_TRACE(key);
        // Both passes share one fixture, so the list is emptied for the counts below to start
        // again from zero.
        signOutsFinished.clear();
        clearsAccount = false;
        signIn(email);
        AccountCard* shownCard = card();
        ASSERT_TRUE(button(key));
        EXPECT_TRUE(button(key)->isEnabled());
        QTest::mouseClick(button(key), Qt::LeftButton);
        ASSERT_EQ(signOutsFinished.size(), 1u);
        EXPECT_TRUE(shownCard->signingOut());
        EXPECT_FALSE(button(key)->isEnabled());
        // The button is disabled by now, so this second click must not start another sign-out: the
        // count stays at 1.
        QTest::mouseClick(button(key), Qt::LeftButton);
        EXPECT_EQ(signOutsFinished.size(), 1u);
        // Ends the pending sign-out; with the account still in place, the same button has to
        // become usable again.
        signOutsFinished.front()();
        EXPECT_FALSE(shownCard->signingOut());
        EXPECT_TRUE(button(key)->isEnabled());

        // The account leaves at once and comes back before the service has answered: the button still waits.
        clearsAccount = true;
        QTest::mouseClick(button(key), Qt::LeftButton);
        ASSERT_EQ(signOutsFinished.size(), 2u);
        // The recorder cleared the account during the click, so the card already shows its
        // signed-out content while the sign-out is still pending.
        EXPECT_TRUE(button("acct.signIn"));
        signIn(email);
        ASSERT_TRUE(button(key));
        // This is a new button in new content, so the pending sign-out has to be remembered by the
        // card and not by the button that was clicked.
        EXPECT_FALSE(button(key)->isEnabled());
        signOutsFinished.back()();
        EXPECT_TRUE(button(key)->isEnabled());

        // An answer after the card is gone reaches nothing.
        QTest::mouseClick(button(key), Qt::LeftButton);
        ASSERT_EQ(signOutsFinished.size(), 3u);
        window.reset();
        // No expectation follows: the check is that the callback can run once the window, and the
        // card in it, have been destroyed.
        signOutsFinished.back()();
    }
}

TEST_F(AccountCardTest, ButtonsCallTheirOperations) {
    card();
    QTest::mouseClick(button("acct.signIn"), Qt::LeftButton);
    QTest::mouseClick(button("acct.open"), Qt::LeftButton);
    EXPECT_EQ(signIns, 1);
    EXPECT_EQ(pagesOpened, 1);
    signIn("ann@example.org");
    // The account page can be opened in both states, so the count goes on to 2 while the sign-in
    // count stays at 1.
    QTest::mouseClick(button("acct.open"), Qt::LeftButton);
    EXPECT_EQ(pagesOpened, 2);
    EXPECT_EQ(signIns, 1);
    EXPECT_TRUE(signOutsFinished.empty());
    EXPECT_EQ(button("acct.signIn"), nullptr);
    // Looks the button up at each call, because signing in or out replaces the buttons and an
    // earlier pointer would no longer be valid.
    const auto styles = [this](const std::string& key) { return button(key)->buttonStyle(); };
    EXPECT_EQ(styles("acct.open").variant, DSVariant::secondary);
    EXPECT_EQ(styles("acct.signOut").size, DSSize::sm);
    state->account().setSignedIn(std::nullopt);
    EXPECT_EQ(styles("acct.signIn").variant, DSVariant::primary);
    EXPECT_EQ(styles("acct.signIn").size, DSSize::sm);
}

}  // namespace
}  // namespace tolvex::test
