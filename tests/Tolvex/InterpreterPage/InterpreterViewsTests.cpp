/*
 * Checks how the interpreter moves between its window view and its teleprompter view, and how the
 * view menu and the mute, voice and stop buttons trigger that move. The tests save a view name in
 * the settings, call `InterpreterViews` directly or click a widget, then read back the stored
 * name, the workspace page, the taskbar policy and the recorded calls. Teleprompters are handed
 * over as raw pointers in `state->links()`, so a test that links a local one clears the link
 * before that object goes out of scope. The taskbar mode and policy, the current skin and the
 * active popup belong to the whole process and outlive a single test.
 */
#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>

#include "InterpreterKit/InterpreterActions.hpp"
#include "InterpreterKit/InterpreterViews.hpp"
#include "InterpreterPage/InterpreterRoundButtons.hpp"
#include "InterpreterPage/InterpreterViewMenu.hpp"
#include "Kit/Base/KitAccessible.hpp"
#include "Kit/Popups/APopupListView.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Look.hpp"
#include "LiveLook.hpp"
#include "PageKit/TaskbarEntry.hpp"
#include "RecordingTeleprompter.hpp"
#include "Tolvex/InterpreterKit/ViewFixture.hpp"
#include "support/TestPaths.hpp"

namespace tolvex::test {
namespace {

using Kind = InterpreterViews::Kind;
using Status = InterpreterService::Status;

class InterpreterViewsTest : public ViewFixture {
protected:
    // The opener only counts, so no real main window is needed to see that one was asked for. It
    // captures `this`, which ties the link to the life of the fixture.
    InterpreterViewsTest() {
        state->links().mainWindowOpener = [this] { ++opened; };
        TaskbarEntry::mode = TaskbarEntry::Mode::windows;
    }
    // A popup may still be open here, also after a failed ASSERT has left a test early. It is
    // closed, and the events this posts are run, while the base fixture's state still exists,
    // because the base destructor runs after this body.
    ~InterpreterViewsTest() override {
        if (auto* popup = QApplication::activePopupWidget()) popup->close();
        QApplication::processEvents();
    }

    // Reads the raw word from the store instead of going through `InterpreterViews::current`,
    // which maps several words to one kind and would hide whether "subtitles" or "teleprompter"
    // was written. Empty when no string is stored.
    std::optional<std::string> stored() const { return state->settings().store().string("interpreterView"); }

    // Runs of the main window opener since the fixture was made; a test that loops has to set it
    // back to 0 itself.
    int opened = 0;
};

// Just two words lead to the teleprompter. An unknown word, a value that is not a string and no
// value at all fall back to the window, so a damaged setting still gives a usable view.
TEST_F(InterpreterViewsTest, TheStoredChoiceReadsAsAKind) {
    struct Row {
        // JSON rather than a string, so that a row can store the number 3; `nullopt` stands for no
        // choice.
        std::optional<nlohmann::json> stored;
        Kind kind;
    };
    const std::vector<Row> rows{{"subtitles", Kind::teleprompter},
                                {"teleprompter", Kind::teleprompter},
                                {"window", Kind::window},
                                {"floating", Kind::window},
                                {3, Kind::window},
                                {std::nullopt, Kind::window}};
    for (const auto& row : rows) {
        // The settings carry over from row to row, so the row without a value has to save null:
        // otherwise the 3 of the row before would still be read.
        if (row.stored)
            ASSERT_TRUE(state->settings().save({{"interpreterView", *row.stored}}));
        else
            ASSERT_TRUE(state->settings().save({{"interpreterView", nullptr}}));
        EXPECT_EQ(InterpreterViews::current(state->settings()), row.kind) << (row.stored ? row.stored->dump() : "none");
    }
    EXPECT_EQ(InterpreterViews::titleKey(Kind::window), "ws.view.window");
    EXPECT_EQ(InterpreterViews::titleKey(Kind::teleprompter), "ws.view.teleprompter");
}

// Runs the same switch three times: with a teleprompter that records, with the real controller and
// with none linked. The main window may go away only in the first two, since in the third nothing
// else would show the interpreter.
TEST_F(InterpreterViewsTest, TheTeleprompterHidesTheMainWindowOnlyWhenItShowsAPanel) {
    enum class Prompter { showing, real, none };
    for (const Prompter prompter : {Prompter::showing, Prompter::real, Prompter::none}) {
        SCOPED_TRACE(int(prompter));
        // Both teleprompters are built in each round, but at most one is linked. That lets the
        // last round check that the unlinked recorder got no call.
        RecordingTeleprompter showing(*state, *service, *service, service->speech());
        TeleprompterController real(*state, *service, *service, service->speech());
        // Set before the controller is linked and shown, so that it works with a file in the
        // fixture's own folder.
        real.defaultsFile = dir / "tolvex.conf";
        state->links().teleprompter = prompter == Prompter::showing ? &showing
                                      : prompter == Prompter::real  ? &real
                                                                    : nullptr;
        // The older word is stored on purpose: finding "teleprompter" afterwards proves that
        // `show` wrote the choice, which a stored "teleprompter" could not.
        ASSERT_TRUE(state->settings().save({{"interpreterView", "subtitles"}}));
        // Starts away from the interpreter page, so that arriving there in the round without a
        // teleprompter is a real change.
        state->workspace().go(WorkspacePage::translate);
        opened = 0;
        QWidget main;
        // The main window is found by its object name, so a plain widget with this name can stand
        // for it.
        main.setObjectName("MainWindow");
        main.show();
        QWidget other;  // a titled window of another name stays
        other.show();
        // Hidden again, so that it exists but does not count as a window on screen; left visible,
        // it would keep the policy at `regular`.
        other.hide();
        // Starts from the opposite of what is expected, so `accessory` below can only come from
        // the switch.
        TaskbarEntry::setPolicy(TaskbarEntry::Policy::regular);

        InterpreterViews::show(Kind::teleprompter, state->settings(), state->links(), state->workspace());

        EXPECT_EQ(stored(), "teleprompter") << "the choice is kept";
        if (prompter != Prompter::none) {
            EXPECT_FALSE(main.isVisible());
            EXPECT_EQ(TaskbarEntry::policy(), TaskbarEntry::Policy::accessory) << "no titled window is left";
            // The recorder notes "show" without putting up a panel, while the real controller must
            // have a visible one. The policy is `accessory` in both rounds, so the real panel does
            // not count as a titled window.
            if (prompter == Prompter::showing) {
                EXPECT_EQ(showing.calls, std::vector<std::string>{"show"});
            } else {
                EXPECT_TRUE(real.panel && real.panel->isVisible());
            }
            EXPECT_EQ(opened, 0);
        } else {
            // Nothing would show the interpreter: the main window goes on showing it.
            EXPECT_TRUE(main.isVisible());
            EXPECT_EQ(state->workspace().page(), WorkspacePage::interpreter);
            EXPECT_EQ(opened, 1);
            EXPECT_TRUE(showing.calls.empty());
        }
        // The linked teleprompter is a local of this round and is destroyed at the closing brace,
        // so the link must not outlive it.
        state->links().teleprompter = nullptr;
    }
}

TEST_F(InterpreterViewsTest, HidingTheMainWindowLeavesTheTaskbarWhileAnotherWindowShows) {
    QWidget main;
    main.setObjectName("MainWindow");
    main.show();
    QWidget other;
    other.show();
    // Set to `accessory` first, so the test sees `hideMainWindow` work the policy out from the
    // windows left. With `other` still visible the answer is `regular`; a policy merely left alone
    // would fail.
    TaskbarEntry::setPolicy(TaskbarEntry::Policy::accessory);
    InterpreterViews::hideMainWindow();
    EXPECT_FALSE(main.isVisible());
    EXPECT_TRUE(other.isVisible());
    EXPECT_EQ(TaskbarEntry::policy(), TaskbarEntry::Policy::regular);
}

// The way back from the teleprompter: the panel is destroyed, not just hidden, the new choice is
// stored, and the main window is asked for on the interpreter page.
TEST_F(InterpreterViewsTest, TheWindowDiscardsThePanelAndOpensTheInterpreterPage) {
    RecordingTeleprompter teleprompter(*state, *service, *service, service->speech());
    teleprompter.panel = std::make_unique<QWidget>();
    teleprompter.panel->show();
    // A `QPointer` turns null when its widget is destroyed. It is checked next to the emptied
    // `unique_ptr`, which alone would not tell a deleted panel from a released one.
    QPointer<QWidget> panel = teleprompter.panel.get();
    state->links().teleprompter = &teleprompter;
    ASSERT_TRUE(state->settings().save({{"interpreterView", "teleprompter"}}));

    // Without this the page check below could pass although nothing had changed the page.
    ASSERT_NE(state->workspace().page(), WorkspacePage::interpreter);
    InterpreterViews::show(Kind::window, state->settings(), state->links(), state->workspace());

    EXPECT_EQ(stored(), "window");
    EXPECT_FALSE(teleprompter.panel);
    EXPECT_FALSE(panel);
    EXPECT_EQ(state->workspace().page(), WorkspacePage::interpreter);
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(teleprompter.calls.empty());
    state->links().teleprompter = nullptr;
}

TEST_F(InterpreterViewsTest, TheMenuIsACapsuleOfTheIconWithOrWithoutTheCaret) {
    for (const bool compact : {true, false}) {
        InterpreterViewMenu menu(state->ui(), state->settings(), state->links(), state->workspace(), Kind::window,
                                 "macwindow", compact, std::nullopt, "interp.viewMenu");
        EXPECT_EQ(menu.objectName(), "interp.viewMenu");
        EXPECT_EQ(menu.sizeHint().height(), 30);
        // The compact form is 2 * 7 + 16 + 0 = 30 wide, as wide as it is high. The full form is 2
        // * 10 + 16 + 4 = 40 plus the width of the caret, which depends on the menu's font and so
        // is measured here.
        const int caret = compact ? 0 : 4 + menu.fontMetrics().horizontalAdvance(QStringLiteral("▾"));
        EXPECT_EQ(menu.sizeHint().width(), 2 * (compact ? 7 : 10) + 16 + caret) << compact;
        EXPECT_EQ(kit::plainToolTip(menu).toStdString(), text("ws.viewLabel"));
        EXPECT_EQ(menu.accessibleName().toStdString(), text("ws.viewLabel"));
    }
}

TEST_F(InterpreterViewsTest, TheMenuPopsUpBothKindsWithTheCurrentOneChecked) {
    QWidget window;
    // Owned by `window` through its parent, so it is not deleted here. The kind passed in is the
    // one that should be ticked; this test saves no view in the settings.
    auto* menu = new InterpreterViewMenu(state->ui(), state->settings(), state->links(), state->workspace(),
                                         Kind::teleprompter, "pip", false, std::nullopt, "m", &window);
    menu->open();  // not on screen: nothing opens
    EXPECT_FALSE(QApplication::activePopupWidget());
    window.show();
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->rect().center());
    auto* popup = QApplication::activePopupWidget();
    ASSERT_TRUE(popup);
    const auto& entries = popup->findChild<APopupListView*>()->model().entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].title, text("ws.view.window"));
    EXPECT_EQ(entries[0].icon, "macwindow");
    EXPECT_FALSE(entries[0].checked);
    EXPECT_EQ(entries[1].title, text("ws.view.teleprompter"));
    EXPECT_EQ(entries[1].icon, "pip");
    EXPECT_TRUE(entries[1].checked);
}

// Both forms of the menu and its popup on the page's ground, in two skins and both appearances; the pictures go next
// to the test programs' folder for a person to look at.
TEST_F(InterpreterViewsTest, TheMenuLooksRightInBothFormsWithItsPopup) {
    // Two skins, two appearances and two forms make eight rounds, each saving one picture of the
    // page and one of the popup.
    const std::filesystem::path folder = looksDir();
    for (const Skin skin : {Skin::aurora, Skin::graphite}) {
        for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
            for (const bool compact : {true, false}) {
                // The skin is global, so it is set before the page takes its palette and before
                // the menu is made and painted.
                Skins::setCurrent(skin);
                QWidget page;
                page.setAutoFillBackground(true);
                kit::forceAppearance(&page, appearance);
                page.setPalette(kit::tokenPalette(appearance, skin));
                page.resize(240, 140);
                auto* menu =
                    new InterpreterViewMenu(state->ui(), state->settings(), state->links(), state->workspace(),
                                            Kind::teleprompter, "pip", compact, std::nullopt, "interp.viewMenu", &page);
                menu->resize(menu->sizeHint());
                menu->move(12, 12);
                page.show();
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->rect().center());
                QWidget* popup = QApplication::activePopupWidget();
                ASSERT_TRUE(popup);
                // Built from skin, appearance and form, so that no round overwrites the picture of
                // another.
                const std::string name = std::string("view-menu-") + std::string(rawValue(skin)) + "-" +
                                         (appearance == Appearance::dark ? "dark" : "light") +
                                         (compact ? "-compact" : "-full");
                EXPECT_TRUE(page.grab().save(QString::fromStdString((folder / (name + ".png")).string())));
                EXPECT_TRUE(popup->grab().save(QString::fromStdString((folder / (name + "-popup.png")).string())));
                // The capsule's soft fill at its side; the icon drawn in the foreground inside its frame.
                EXPECT_TRUE(nearRgb(paintedAt(*menu, {3, menu->height() / 2}), laidOver(kit::resolve(A::soft, menu))))
                    << name;
                const QImage seen = page.grab().toImage();
                // Taken 3 pixels in from the left edge at mid height: still inside the padding, so
                // it gives the capsule's fill without any of the icon.
                const QColor capsule = seen.pixelColor(menu->geometry().left() + 3, menu->geometry().center().y());
                const double side = compact ? InterpreterViewMenu::compactPadding : InterpreterViewMenu::padding;
                // The 16 pixel icon sits 7 below the top of the 30 pixel capsule, (30 - 16) / 2,
                // and starts after the side padding. With the menu at (12, 12) the frame's top is
                // at 19. Widget coordinates are used as image pixels here, which holds at a device
                // pixel ratio of 1.
                const QRect icon = QRect(menu->geometry().left() + int(side), menu->geometry().top() + 7, 16, 16);
                // Counts the pixels of the 256 in the frame that differ from the fill by more than
                // 60 in some channel. The wide tolerance passes over faint smoothed edges, so an
                // icon that is absent or almost the colour of the capsule fails.
                int inked = 0;
                for (int y = icon.top(); y <= icon.bottom(); ++y)
                    for (int x = icon.left(); x <= icon.right(); ++x)
                        inked += !nearRgb(seen.pixelColor(x, y), capsule, 60);
                EXPECT_GT(inked, 20) << name;
                // Closed before `page` and its menu are destroyed, so that the next round finds
                // its own popup as the active one.
                popup->close();
                QApplication::processEvents();
            }
        }
    }
}

// A menu given its own window action runs that action in place of the switch: nothing is stored
// and no window is opened. Picking the teleprompter does not go through that action.
TEST_F(InterpreterViewsTest, APickSwitchesUnlessTheWindowHasItsOwnAction) {
    RecordingTeleprompter teleprompter(*state, *service, *service, service->speech());
    state->links().teleprompter = &teleprompter;
    int toWindow = 0;
    InterpreterViewMenu withAction(
        state->ui(), state->settings(), state->links(), state->workspace(), Kind::teleprompter, "pip", true,
        [&] { ++toWindow; }, "m");
    ASSERT_TRUE(state->settings().save({{"interpreterView", "teleprompter"}}));
    withAction.pick(Kind::window);
    EXPECT_EQ(toWindow, 1);
    EXPECT_EQ(stored(), "teleprompter") << "the choice is left alone";
    EXPECT_EQ(opened, 0);
    withAction.pick(Kind::teleprompter);
    EXPECT_EQ(toWindow, 1);

    InterpreterViewMenu plain(state->ui(), state->settings(), state->links(), state->workspace(), Kind::window,
                              "macwindow", true, std::nullopt, "m");
    // Without an action of its own the menu does the whole switch, even though it was built with
    // `Kind::window` as its current kind.
    plain.pick(Kind::window);
    EXPECT_EQ(stored(), "window");
    EXPECT_EQ(opened, 1);
    plain.pick(Kind::window);  // the same kind again brings it forward again
    EXPECT_EQ(opened, 2);
    // The single "show" comes from `withAction.pick(Kind::teleprompter)` above; none of the three
    // window picks adds a call.
    EXPECT_EQ(teleprompter.calls, std::vector<std::string>{"show"});
    state->links().teleprompter = nullptr;
}

// --- Round buttons ---

TEST_F(InterpreterViewsTest, TheRoundButtonsAreEnabledPerStatus) {
    // Mute and stop follow `model` and act through `commands`, while voice is built on the service
    // itself. That is why the loop below sets the status in both places.
    InterpreterMuteRound mute(state->ui(), model, commands, "tp.mute");
    InterpreterVoiceRound voice(state->ui(), state->settings(), state->models(), *service, *service, service->speech(),
                                "tp.voice");
    InterpreterStopRound stop(state->ui(), state->settings(), state->links(), state->workspace(), model, commands,
                              "tp.stop");
    struct Row {
        Status status;
        // Whether a run can be muted or stopped in this status: true while starting or listening,
        // false once it is finishing, failed or idle. Voice is a stored setting and stays enabled
        // throughout.
        bool steerable;
    };
    for (const auto& row : std::vector<Row>{{Status::idle, false},
                                            {Status::starting, true},
                                            {Status::listening, true},
                                            {Status::finishing, false},
                                            {Status::error, false}}) {
        model.setStatus(row.status);
        service->setStatus(row.status);  // the voice round reads the whole service
        EXPECT_EQ(mute.isEnabled(), row.steerable) << int(row.status);
        EXPECT_EQ(stop.isEnabled(), row.steerable) << int(row.status);
        EXPECT_TRUE(voice.isEnabled()) << int(row.status);
    }
    EXPECT_EQ(mute.objectName(), "tp.mute");
    EXPECT_EQ(stop.objectName(), "tp.stop");
    EXPECT_EQ(stop.sizeHint(), QSize(30, 30));
}

TEST_F(InterpreterViewsTest, MuteShowsItsStateAndTurnsIt) {
    // Mute is disabled when idle, and a disabled button would ignore the click below.
    model.setStatus(Status::starting);
    InterpreterMuteRound mute(state->ui(), model, commands, "m");
    EXPECT_EQ(mute.iconName(), "mic");
    EXPECT_FALSE(mute.buttonStyle().on);
    // The tooltip and the accessible name say what the next click will do, not the present state,
    // so they change along with the icon.
    EXPECT_EQ(kit::plainToolTip(mute).toStdString(), text("ws.dontListen"));
    EXPECT_EQ(mute.accessibleName().toStdString(), text("ws.dontListen"));
    QTest::mouseClick(&mute, Qt::LeftButton, {}, mute.rect().center());
    EXPECT_EQ(commands.calls, std::vector<std::string>{"mute"});
    EXPECT_EQ(mute.iconName(), "micoff");
    EXPECT_TRUE(mute.buttonStyle().on);
    EXPECT_EQ(mute.buttonStyle().size, 30);
    EXPECT_EQ(kit::plainToolTip(mute).toStdString(), text("ws.listenAgain"));
    EXPECT_EQ(mute.accessibleName().toStdString(), text("ws.listenAgain"));
}

// Voice writes a setting rather than steering a run, so it can be turned while nothing is running.
// Unlike mute it keeps one accessible name, and assistive tools learn its state from the check
// mark.
TEST_F(InterpreterViewsTest, VoiceGoesThroughTheSharedSwitch) {
    InterpreterVoiceRound voice(state->ui(), state->settings(), state->models(), *service, *service, service->speech(),
                                "v");
    EXPECT_EQ(voice.iconName(), "speakeroff");
    // A toggle named by what it turns, its state in whether it is checked.
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(&voice);
    EXPECT_EQ(read->role(), QAccessible::CheckBox);
    EXPECT_EQ(read->text(QAccessible::Name).toStdString(), text("ws.voice"));
    EXPECT_FALSE(read->state().checked);
    EXPECT_EQ(kit::plainToolTip(voice).toStdString(), text("tp.voiceHelp"));
    // A marker text: it would be lost if turning the voice touched the service's message while
    // idle.
    service->message.set("kept");
    QTest::mouseClick(&voice, Qt::LeftButton, {}, voice.rect().center());
    EXPECT_EQ(state->settings().store().flag(SettingsKeys::interpreterTtsEnabled), true);
    EXPECT_EQ(service->message(), "kept") << "no run: the message is left alone";
    EXPECT_EQ(voice.iconName(), "speaker");
    EXPECT_TRUE(voice.buttonStyle().on);
    EXPECT_EQ(read->text(QAccessible::Name).toStdString(), text("ws.voice"));
    EXPECT_TRUE(read->state().checked);
    // Saved behind the button's back, with no click and no event loop run before the next check,
    // so the button has to follow the settings as soon as they change.
    ASSERT_TRUE(state->settings().save({{"interpreterTtsEnabled", "yes"}}));  // not a Boolean: off
    EXPECT_EQ(voice.iconName(), "speakeroff");
}

// One click does two things: it asks `commands` to finish the run, and it switches the view back
// as a pick of the window would. The service's own call list stays empty, so the stop goes through
// `commands` alone.
TEST_F(InterpreterViewsTest, StopFinishesAndGoesBackToTheWindow) {
    RecordingTeleprompter teleprompter(*state, *service, *service, service->speech());
    teleprompter.panel = std::make_unique<QWidget>();
    state->links().teleprompter = &teleprompter;
    ASSERT_TRUE(state->settings().save({{"interpreterView", "teleprompter"}}));
    // Stop is enabled only while starting or listening, so the click needs a running status.
    model.setStatus(Status::listening);
    InterpreterStopRound stop(state->ui(), state->settings(), state->links(), state->workspace(), model, commands, "s");
    EXPECT_EQ(kit::plainToolTip(stop).toStdString(), text("ws.stop"));
    EXPECT_EQ(stop.accessibleName().toStdString(), text("ws.stop"));
    QTest::mouseClick(&stop, Qt::LeftButton, {}, stop.rect().center());
    EXPECT_EQ(commands.calls, std::vector<std::string>{"finishAndStop"});
    EXPECT_TRUE(service->calls.empty());
    EXPECT_EQ(stored(), "window");
    EXPECT_FALSE(teleprompter.panel);
    EXPECT_EQ(opened, 1);
    state->links().teleprompter = nullptr;
}

}  // namespace
}  // namespace tolvex::test
