/*
 * Drives the settings sidebar alone, without the page around it, by key and mouse events, and
 * checks what it shows and where it sends the workspace's route. The fixture opens the settings at
 * the assist section and builds one SettingsNav over the shared state. A press on an entry changes
 * the route; the tests then hand the new section back with setSection, in the page's stead.
 * Entries are made anew on such a change, so the helpers look them up by object name among the
 * visible ones.
 */
#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Kit/A/AContainers.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "MainWindow/SettingsNav.hpp"
#include "Tolvex/InterpreterKit/ViewFixture.hpp"

namespace tolvex::test {
namespace {

using Status = InterpreterService::Status;

// The state and the interpreter service are inherited; the sidebar is built over them for each
// test and shown, since the lookups below count only visible entries.
class SettingsNavTest : public ViewFixture {
protected:
    // The service is assigned and the settings are opened first, so both are in place when the
    // sidebar's constructor runs.
    SettingsNavTest() {
        state->links().interpreter.assign(service.get());
        state->workspace().openSettings(SettingsSection::assist, std::nullopt);
        nav = std::make_unique<SettingsNav>(state->ui(), state->settings(), state->links(), state->workspace(),
                                            SettingsSection::assist);
        nav->resize(SettingsNav::fixedWidth, 760);
        nav->show();
        QApplication::processEvents();
    }
    // The sidebar goes before the service is unassigned, so it is not there to follow that change.
    // This body runs before the base fixture's members are destroyed, so the link is cleared while
    // the service still exists.
    ~SettingsNavTest() override {
        nav.reset();
        state->links().interpreter.assign(nullptr);
    }

    std::vector<SettingsNavItem*> items() const {
        QApplication::processEvents();  // a rebuilt sidebar drops its old entries a turn later
        std::vector<SettingsNavItem*> found;
        for (auto* item : nav->findChildren<SettingsNavItem*>())
            if (item->isVisible()) found.push_back(item);
        return found;
    }
    // Null when no visible entry has the name. A pointer from here is good only until the sidebar
    // is next rebuilt, so ask again after a change of section.
    SettingsNavItem* item(const std::string& anchor) const {
        for (auto* found : items())
            if (found->objectName().toStdString() == anchor) return found;
        return nullptr;
    }
    // The children of a widget come in the order of the object tree, not of the layout, so the
    // entries are sorted by their top edge. Mapping to the window gives entries with different
    // parents one common scale.
    std::vector<std::string> order() const {
        std::vector<SettingsNavItem*> sorted = items();
        std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) {
            return a->mapTo(a->window(), QPoint()).y() < b->mapTo(b->window(), QPoint()).y();
        });
        std::vector<std::string> names;
        for (auto* found : sorted) names.push_back(found->objectName().toStdString());
        return names;
    }

    std::unique_ptr<SettingsNav> nav;
};

TEST_F(SettingsNavTest, ListsEverySectionOnceUnderItsGroupInOrder) {
    const std::vector<std::string> expected{"settings.back",
                                            "settings.nav.translate",
                                            "settings.nav.assist",
                                            "settings.nav.dictation",
                                            "settings.nav.interpreter",
                                            "settings.nav.models",
                                            "settings.nav.privacy",
                                            "settings.nav.appearance",
                                            "settings.nav.hotkeys",
                                            "settings.nav.permissions",
                                            "settings.nav.account",
                                            "settings.nav.about"};
    // Comparing whole lists catches a missing, doubled or misplaced entry at once: twelve names,
    // the way back and eleven sections. An entry for a listening interpreter would make thirteen,
    // so the test also counts on the service not listening at the start.
    EXPECT_EQ(order(), expected);
    std::vector<std::string> headings;
    for (auto* cap : nav->findChildren<ACap*>())
        if (cap->isVisible()) headings.push_back(cap->text());
    EXPECT_EQ(headings, (std::vector<std::string>{text("ws.setGroup.features"), text("ws.setGroup.general"),
                                                  text("ws.setGroup.account")}));
    for (auto* found : items()) {
        if (found->look().kind != SettingsNavItem::Kind::section) continue;
        SCOPED_TRACE(found->objectName().toStdString());
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(found);
        EXPECT_EQ(reader->role(), QAccessible::PageTab);
        // What is painted and what a screen reader hears must agree: assist alone is selected, in
        // both.
        EXPECT_EQ(reader->state().selected, found->objectName() == "settings.nav.assist");
        EXPECT_EQ(found->look().selected, reader->state().selected);
    }
}

// The sections are one stop of the keyboard: the arrows walk them, Return or Space opens one, and the keyboard stays
// on the entry opened while the sidebar is made anew; Tab from there leaves the sidebar.
TEST_F(SettingsNavTest, TheKeyboardWalksTheSectionsAndStaysOnTheOneItOpens) {
    nav->activateWindow();
    // A widget gets the keyboard's focus only in an active window, so without one the steps below
    // would mean nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(nav.get()));
    // Gives an empty name when nothing holds the focus, which matches no step's expected entry.
    const auto focused = [] {
        const QWidget* widget = QApplication::focusWidget();
        return widget ? widget->objectName().toStdString() : std::string();
    };
    // The key goes to whatever holds the focus now, so each step starts where the one before
    // ended. Events run last, so that a rebuild begun by setSection has settled before the focus
    // is read.
    const auto press = [&](Qt::Key key) {
        QTest::keyClick(QApplication::focusWidget(), key);
        // The page follows the route as the settings page does.
        if (const auto shown = state->workspace().settings()) nav->setSection(*shown);
        QApplication::processEvents();
    };
    item("settings.nav.assist")->setFocus();
    struct Step {
        Qt::Key key;
        std::string focus;
        SettingsSection shown;
    };
    // Each row gives a key, then the focus and the route expected after it. Arrows move the focus
    // alone: Down from assist reaches dictation while assist stays shown, and Return then opens
    // dictation. End goes to the last section, but Home goes past the first one to the way back,
    // and Down and Up then step between that and translate.
    const Step steps[] = {
        {Qt::Key_Down, "settings.nav.dictation", SettingsSection::assist},
        {Qt::Key_Return, "settings.nav.dictation", SettingsSection::dictation},
        {Qt::Key_Down, "settings.nav.interpreter", SettingsSection::dictation},
        {Qt::Key_Space, "settings.nav.interpreter", SettingsSection::interpreter},
        {Qt::Key_End, "settings.nav.about", SettingsSection::interpreter},
        {Qt::Key_Enter, "settings.nav.about", SettingsSection::about},
        {Qt::Key_Home, "settings.back", SettingsSection::about},
        {Qt::Key_Down, "settings.nav.translate", SettingsSection::about},
        {Qt::Key_Up, "settings.back", SettingsSection::about},
    };
    for (const auto& step : steps) {
        press(step.key);
        EXPECT_EQ(focused(), step.focus) << int(step.key);
        EXPECT_EQ(state->workspace().settings(), step.shown) << int(step.key);
    }
    // Back to work, the section shown, then out: two stops in all.
    std::vector<std::string> stops;
    // The last step left the focus on the way back after a visit to translate, yet the second stop
    // is about: the Tab stop belongs to the section shown, not to the one the arrows last reached.
    for (auto* found : items())
        if (found->focusPolicy() & Qt::TabFocus) stops.push_back(found->objectName().toStdString());
    EXPECT_EQ(stops, (std::vector<std::string>{"settings.back", "settings.nav.about"}));
}

// The entry that holds the keyboard shows the accent ring at its edge; a press of the mouse hides it.
TEST_F(SettingsNavTest, TheFocusedEntryShowsItsRingWhileTheKeyboardIsUsed) {
    nav->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(nav.get()));
    SettingsNavItem* entry = item("settings.nav.assist");
    entry->setFocus();
    // Shift moves nothing; it tells the application that the keyboard is in use, which a plain
    // setFocus does not.
    QTest::keyClick(entry, Qt::Key_Shift);
    // The pixel at half the width, one row below the top, lies on the upper side of the ring when
    // it is drawn.
    const auto edge = [&] {
        const QImage image = entry->grab().toImage();
        return image.pixelColor(image.width() / 2, 1).rgb();
    };
    EXPECT_EQ(edge(), kit::resolve(A::accent, entry).rgb());
    // The press lands at the sidebar's corner and not on the entry, so no section is opened and
    // only the use of the mouse can take the ring away.
    QTest::mousePress(nav.get(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(nav.get(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_NE(edge(), kit::resolve(A::accent, entry).rgb());
}

TEST_F(SettingsNavTest, OnlyThePermissionsEntryCarriesTheDotAndOnlyWhileAttentionIsNeeded) {
    // The second false checks that the dot and its spoken description are taken away again, not
    // merely missing at the start.
    for (const bool attention : {false, true, false}) {
        SCOPED_TRACE(attention);
        nav->setNeedsAttention(attention);
        for (auto* found : items()) {
            const bool permissions = found->objectName() == "settings.nav.permissions";
            EXPECT_EQ(found->look().attention, attention && permissions) << found->objectName().toStdString();
            EXPECT_EQ(found->accessibleDescription().toStdString(),
                      attention && permissions ? text("ws.needsAttention") : "");
        }
    }
}

TEST_F(SettingsNavTest, TheWayBackToTheInterpreterShowsOnlyWhileItListens) {
    const auto listeningShown = [&] {
        for (auto* found : items())
            if (found->look().kind == SettingsNavItem::Kind::listening) return true;
        return false;
    };
    // Starting and finishing lie on either side of listening and must not show the entry, so the
    // five states make it appear once and go again.
    for (const Status status : {Status::idle, Status::starting, Status::listening, Status::finishing, Status::error}) {
        service->setStatus(status);
        EXPECT_EQ(listeningShown(), status == Status::listening) << static_cast<int>(status);
    }
    // The loop ended in the error state, so the service has to listen again before there is an
    // entry to click.
    service->setStatus(Status::listening);
    for (auto* found : items())
        if (found->look().kind == SettingsNavItem::Kind::listening) QTest::mouseClick(found, Qt::LeftButton);
    // One click does two things: it closes the settings and chooses the interpreter's page.
    EXPECT_FALSE(state->workspace().settings());
    EXPECT_EQ(state->workspace().page(), WorkspacePage::interpreter);
}

TEST_F(SettingsNavTest, ItemsRouteAndEscapeGoesBackToWork) {
    QTest::mouseClick(item("settings.nav.hotkeys"), Qt::LeftButton);
    EXPECT_EQ(state->workspace().settings(), SettingsSection::hotkeys);
    // The section already shown is asked for again: the route counts the request.
    nav->setSection(SettingsSection::hotkeys);
    const int asked = state->workspace().settingsAsked();
    QTest::mouseClick(item("settings.nav.hotkeys"), Qt::LeftButton);
    EXPECT_EQ(state->workspace().settings(), SettingsSection::hotkeys);
    EXPECT_EQ(state->workspace().settingsAsked(), asked + 1);

    // Escape is sent to the sidebar itself and not to an entry. It leaves no section open, which
    // is the state the last click of this test needs.
    QTest::keyClick(nav.get(), Qt::Key_Escape);
    EXPECT_FALSE(state->workspace().settings());
    // Without a section open, back to work does nothing.
    QTest::mouseClick(item("settings.back"), Qt::LeftButton);
    EXPECT_FALSE(state->workspace().settings());
}

TEST_F(SettingsNavTest, TheSelectedEntrySitsOnTheSelectionFill) {
    SettingsNavItem* selected = item("settings.nav.assist");
    SettingsNavItem* other = item("settings.nav.translate");
    ASSERT_TRUE(selected && other);
    const QImage on = selected->grab().toImage();
    const QImage off = other->grab().toImage();
    // Sampled inside the rounded fill, between the icon and the title.
    const QPoint inside(on.width() - 12, on.height() / 2);
    EXPECT_EQ(on.pixelColor(inside).rgb(), kit::resolve(A::sel, selected).rgb());
    // The other entry, sampled at the same spot, shows that the fill marks the selection and is
    // not simply the ground of the whole sidebar.
    EXPECT_NE(off.pixelColor(inside).rgb(), kit::resolve(A::sel, other).rgb());
}

// Whether the label paints a pixel of about the colour: the core of a stroke of its text.
bool drawnIn(QWidget& label, const DynColor& colour) {
    const QImage image = label.grab().toImage();
    const QColor wanted = kit::resolve(colour, &label);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor seen = image.pixelColor(x, y);
            // Smoothed text blends into its ground, so an exact match would be too strict. The
            // differences of the three channels are added and must stay below 24: 7 off in each
            // gives 21 and counts, 8 off in each gives 24 and does not.
            if (std::abs(seen.red() - wanted.red()) + std::abs(seen.green() - wanted.green()) +
                    std::abs(seen.blue() - wanted.blue()) <
                24)
                return true;
        }
    return false;
}

// The note at the foot promises that changes are saved only while they are: after a failed write it says they are
// not saved yet, in the warning colour, until a write succeeds.
TEST_F(SettingsNavTest, TheNoteSaysNotSavedYetUntilAWriteSucceeds) {
    // A rebuilt sidebar drops its old entries a turn later.
    const auto note = [this]() -> KitLabel* {
        for (auto* label : nav->findChildren<KitLabel*>("settings.savedNote"))
            if (label->isVisible()) return label;
        return nullptr;
    };
    ASSERT_TRUE(note());
    EXPECT_EQ(note()->text(), text("ws.savedAtOnce"));
    // A folder with something in it where the file goes: not even root can replace it.
    std::filesystem::remove(support() / "config.json");
    std::filesystem::create_directories(support() / "config.json/keep");
    EXPECT_FALSE(state->settings().save({{"theme", "dark"}}));
    // No events are run between the failed save and this check, so the note must have changed by
    // the time save returns.
    EXPECT_EQ(note()->text(), "Not saved yet.");
    EXPECT_TRUE(drawnIn(*note(), A::warn));
    // The words could change while the old colour stayed, so the usual colour must be gone as well
    // as the warning colour present.
    EXPECT_FALSE(drawnIn(*note(), A::subtle));
    // A rebuild, for another section, keeps saying it.
    nav->setSection(SettingsSection::models);
    QApplication::processEvents();
    EXPECT_EQ(note()->text(), text("ws.notSavedYet"));

    std::filesystem::remove_all(support() / "config.json");
    // An empty set of changes is enough: it is the success of a write that takes the warning back,
    // not any particular setting. The folder had to go first, or this save would fail like the one
    // before.
    EXPECT_TRUE(state->settings().save({}));
    EXPECT_EQ(note()->text(), "Changes are saved as you make them.");
    EXPECT_TRUE(drawnIn(*note(), A::subtle));
    EXPECT_FALSE(drawnIn(*note(), A::warn));
}

}  // namespace
}  // namespace tolvex::test
