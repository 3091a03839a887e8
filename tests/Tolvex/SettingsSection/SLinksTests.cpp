/*
 * Shows three clickable texts of the settings rows one at a time and checks their look, their
 * accessibility and what a click sets off. A nest runs a given action, an outside link hands its
 * address to a recorded opener, and a source moves the workspace to another settings section.
 * Sizes are worked out from the font in use and colours are read from the drawn widget, so the
 * expected layout appears here as pixel offsets. Cloud access is set by static calls, so the tests
 * that change it clear it again.
 */
#include <QApplication>
#include <QFontMetricsF>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "Cloud/CloudAccess.hpp"
#include "Kit/Style/A.hpp"
#include "SettingsSection/SExt.hpp"
#include "SettingsSection/SNest.hpp"
#include "SettingsSection/SSource.hpp"
#include "Tolvex/SettingsSection/RowKitFixture.hpp"

namespace tolvex::test {
namespace {

class SLinksTest : public RowKitFixture {};

int naturalWidth(const QWidget& widget, const QString& text) {
    return int(std::ceil(QFontMetricsF(widget.font()).horizontalAdvance(text)));
}

struct NestCase {
    std::string text;
    bool accent;
    QString label;
    DynColor colour;
};

TEST_F(SLinksTest, ANestShowsItsTextAndTheChevronOrTheChevronAloneAndAClickRunsItsAction) {
    // An empty text gives the chevron alone, without the space that otherwise stands before it.
    const std::vector<NestCase> cases{
        {"", false, "\u203A", A::muted},
        {"Own instruction", true, "Own instruction \u203A", A::accent},
        {"Built-in", false, "Built-in \u203A", A::muted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        int runs = 0;
        auto* nest = shown(new SNest(c.text, c.accent, [&runs] { ++runs; }));
        EXPECT_EQ(nest->label(), c.label);
        EXPECT_EQ(nest->font().pixelSize(), 13);
        EXPECT_EQ(nest->width(), naturalWidth(*nest, c.label));
        EXPECT_TRUE(strongestIn(*nest, nest->rect(), c.colour));
        EXPECT_EQ(roleOf(nest), QAccessible::Button);
        // The accessible name is the text without the chevron, so with an empty text it is empty
        // too.
        EXPECT_EQ(nameOf(nest).toStdString(), c.text);

        QTest::mouseClick(nest, Qt::LeftButton);
        QTest::keyClick(nest, Qt::Key_Return);
        // One run from the mouse and one from the Return key, so neither may fire twice.
        EXPECT_EQ(runs, 2);
    }
}

struct AddressCase {
    const char* url;
    bool opens;
};

TEST_F(SLinksTest, AnOutsideLinkOpensAnAddressThatParsesAndSilentlyNothingElse) {
    // The refused addresses fail in different ways: nothing at all, no scheme, a space in the
    // host, a percent sign without two hex digits and an IPv6 bracket that is never closed.
    const std::vector<AddressCase> cases{
        {"https://tolvex.example/terms", true},  {"mailto:hello@tolvex.example", true}, {"", false},
        {"tolvex.example/terms", false},  // no scheme: nothing to open it with
        {"https://tolvex example/terms", false}, {"https://tolvex.example/%zz", false}, {"http://[::1/privacy", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // The list of opened addresses is shared by the cases, so one case's address would
        // otherwise count for the next.
        calls.opened.clear();
        auto* link = shown(new SExt(state->ui(), "tolvex.example", c.url));
        // Counted once the link is on screen, so any window that appears later must come from the
        // click.
        const auto windows = QApplication::topLevelWidgets().size();
        QTest::mouseClick(link, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(calls.opened, c.opens ? std::vector<std::string>{c.url} : std::vector<std::string>{});
        EXPECT_EQ(QApplication::topLevelWidgets().size(), windows);  // no error shown either
    }
}

TEST_F(SLinksTest, AnOutsideLinkIsItsTextAndTheIconInTheAccentColourAndReadsAsALink) {
    auto* link = shown(new SExt(state->ui(), "tolvex.example", "https://tolvex.example/review"));
    const int text = naturalWidth(*link, "tolvex.example");
    // The 16 extra pixels are the 12 of the icon and 4 of space before it. A text of 80.3 gives
    // 96.3, so the link is 97 wide and the icon starts at 85.
    EXPECT_EQ(link->width(), int(std::ceil(QFontMetricsF(link->font()).horizontalAdvance("tolvex.example") + 16)));
    EXPECT_TRUE(strongestIn(*link, QRect(0, 0, text, link->height()), A::accent));
    const QRect icon(link->width() - 12, (link->height() - 12) / 2, 12, 12);
    EXPECT_TRUE(strongestIn(*link, icon, A::accent));
    EXPECT_EQ(roleOf(link), QAccessible::Link);
    EXPECT_EQ(nameOf(link), "tolvex.example");

    QTest::keyClick(link, Qt::Key_Space);
    EXPECT_EQ(calls.opened, std::vector<std::string>{"https://tolvex.example/review"});
}

struct SourceCase {
    bool cloud;
    QString name;
    DynColor dot;
};

TEST_F(SLinksTest, TheSourceNamesItsDotAndNameAndAlwaysLeadsToTheModelsSectionChangingNoSetting) {
    const std::vector<SourceCase> cases{{true, "Tolvex Cloud", A::cloud}, {false, "Tolvex Offline", A::local}};
    // With access set, the cloud case shows the name "Tolvex Cloud"; without it the row would ask
    // for the sign-in instead.
    CloudAccess::set("http://127.0.0.1:9", "pass");
    const auto stored = state->settings().store().all();
    const auto file = config();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        auto* source = shown(new SSource(state->ui(), state->workspace(), state->links(), state->account(), c.cloud));
        EXPECT_EQ(source->name(), c.name);
        // The dot takes 7 pixels and the space after it 6, so the text starts at 13. The pixel at
        // 3 read below is the middle column of the dot.
        EXPECT_EQ(source->width(),
                  int(std::ceil(7 + 6 + QFontMetricsF(source->font()).horizontalAdvance(c.name + " \u203A"))));
        EXPECT_TRUE(near(look(*source).pixelColor(3, source->height() / 2), light(c.dot), 3));
        EXPECT_TRUE(strongestIn(*source, QRect(13, 0, source->width() - 13, source->height()), A::muted));
        EXPECT_EQ(roleOf(source), QAccessible::Button);
        EXPECT_EQ(nameOf(source), c.name);

        // From the work pages, and from another section with a panel open.
        for (const auto& [from, panel] :
             std::vector<std::pair<std::optional<SettingsSection>, std::optional<std::string>>>{
                 {std::nullopt, std::nullopt}, {SettingsSection::dictation, "words"}}) {
            state->workspace().setSettings(from);
            state->workspace().setSettingsPanel(panel);
            // Read after the section and panel are set up, so only the click is counted.
            const int asked = state->workspace().settingsAsked();
            QTest::mouseClick(source, Qt::LeftButton);
            EXPECT_EQ(state->workspace().settings(), SettingsSection::models);
            EXPECT_EQ(state->workspace().settingsPanel(), std::nullopt);
            EXPECT_EQ(state->workspace().settingsAsked(), asked + 1);
        }
    }
    // Both the settings in memory and the file are compared with their state before the clicks,
    // since a source only leads to a section and switches nothing.
    EXPECT_EQ(state->settings().store().all(), stored);
    EXPECT_EQ(config(), file);
    // Cloud access does not belong to the fixture's state, so it is cleared for the tests that
    // expect no account.
    CloudAccess::set("", std::nullopt);
}

TEST_F(SLinksTest, TheCloudWithoutAnAccountAsksForTheSignInAndAClickStartsIt) {
    std::vector<std::string> asked;
    // The account's sign-in is replaced by a note in a list, so the click starts no real one. The
    // click also has to open the account section, not the models section as with an account.
    state->account().operations.signInWithAccount = [&] { asked.push_back("signIn"); };
    auto* source = shown(new SSource(state->ui(), state->workspace(), state->links(), state->account(), true));
    const QString signIn = QString::fromStdString(state->ui().t()("ws.signInToUse"));
    EXPECT_EQ(source->name(), signIn);
    EXPECT_EQ(nameOf(source), signIn);
    QTest::mouseClick(source, Qt::LeftButton);
    EXPECT_EQ(asked, std::vector<std::string>{"signIn"});
    EXPECT_EQ(state->workspace().settings(), SettingsSection::account);

    // The same widget is asked again after the sign-in, so it has to renew its name without being
    // rebuilt.
    state->account().setSignedIn(AccountStore::Account{"a@b.c", "pass", "http://127.0.0.1:9"});
    EXPECT_EQ(source->name(), "Tolvex Cloud") << "the name follows the sign-in";
    CloudAccess::set("", std::nullopt);
}

TEST_F(SLinksTest, TheSourceMirrorsItsDotToTheRightFromRightToLeft) {
    auto* source = shown(new SSource(state->ui(), state->workspace(), state->links(), state->account(), true));
    source->setLayoutDirection(Qt::RightToLeft);
    // Mirroring takes column x to width - 1 - x, so the dot's middle at 3 moves to width - 4. The
    // second check makes sure that the dot has moved and is not drawn on both sides.
    EXPECT_TRUE(near(look(*source).pixelColor(source->width() - 4, source->height() / 2), light(A::cloud), 3));
    EXPECT_FALSE(near(look(*source).pixelColor(3, source->height() / 2), light(A::cloud), 3));
}

}  // namespace
}  // namespace tolvex::test
