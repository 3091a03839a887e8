#include <QAccessible>
#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Desktop/Hotkey.hpp"
#include "InterpreterKit/InterpreterView.hpp"
#include "InterpreterPage/RadioCard.hpp"
#include "InterpreterPage/StartScreen.hpp"
#include "InterpreterPage/ViewPreview.hpp"
#include "Kit/A/AButton.hpp"
#include "Kit/A/ADropdown.hpp"
#include "Kit/A/AIcon.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "Kit/Text/KeysText.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Kit/Text/LanguageNames.hpp"
#include "LiveLook.hpp"
#include "PageKit/TaskbarEntry.hpp"
#include "Pages/RecentSessionsList.hpp"
#include "Pages/SessionListLoad.hpp"
#include "PopupEntries.hpp"
#include "RecordingTeleprompter.hpp"
#include "Tolvex/InterpreterKit/ViewFixture.hpp"
#include "support/TestPaths.hpp"

namespace tolvex::test {
namespace {

using Kind = InterpreterViews::Kind;
using Status = InterpreterService::Status;
using Calls = std::vector<std::string>;

// The first device and the one picked in the tests differ, so taking the first can be told from
// taking the chosen one.
const std::vector<AudioDevices::Input> twoDevices{{"usb-1", "Headset"}, {"usb-2", "Desk mic"}};

// Holds the screen together with the interpreter view that supplies its device list. The view is
// declared first because the screen refers to it and has to be destroyed before it.
class StartScreenTest : public ViewFixture {
protected:
    StartScreenTest() {
        TaskbarEntry::mode = TaskbarEntry::Mode::windows;
        view = std::make_unique<InterpreterView>(
            state->settings(), state->models(), *service, *service, service->speech(), [](SettingsTab) {}, [] {});
        screen.reset(new StartScreen(state->ui(), state->settings(), state->records(), state->workspace(),
                                     state->links(), *service, *service, service->liveSession(), *view));
        screen->resize(900, 760);
    }
    // A popup left open is closed first, while the screen it came from still exists. The
    // teleprompter link is cleared because it points to an object local to a test body, which is
    // gone by now. The screen then goes before the view it refers to.
    ~StartScreenTest() override {
        if (auto* popup = QApplication::activePopupWidget()) popup->close();
        QApplication::processEvents();
        state->links().teleprompter = nullptr;
        screen.reset();
        view.reset();
    }

    // Puts the list in place before the signal, since whoever hears the signal reads the list from
    // the view.
    void setDevices(std::vector<AudioDevices::Input> devices) {
        view->devices = std::move(devices);
        Q_EMIT view->devicesChanged();
    }
    template <class Widget = QWidget>
    Widget* find(const char* name) const {
        // Searches below the present choices, which are replaced when something changes. A pointer
        // from before a change may therefore be stale, and a name that is not there gives null.
        return screen->choices()->findChild<Widget*>(name);
    }
    // A card's object name is the key of its title text, so one string finds the card and its
    // wording.
    RadioCard* card(const char* key) const { return find<RadioCard>(key); }
    // The cast is not checked: the extra control of this card has to be a dropdown.
    ADropdownBase* deviceMenu() const { return static_cast<ADropdownBase*>(card("ws.otherDevice")->extra()); }
    AButton* beginButton() const { return find<AButton>("interp.start"); }
    std::string savingText() const { return find<KitLabel>("interp.saving")->text(); }
    // Clicks inside the card's padding, away from its extra control.
    static void press(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(6, 6)); }

    std::unique_ptr<InterpreterView> view;
    std::unique_ptr<StartScreen> screen;
};

// --- The source cards ---

TEST_F(StartScreenTest, TheSourceCardsShowWhichSourceIsInUse) {
    setDevices(twoDevices);
    struct Row {
        const char* source;
        const char* selected;
        std::string menu;
    };
    // The last row names a device that is not in the list. The source is still some other device,
    // so that card stays selected, but with no name to show the menu falls back to its prompt.
    const std::vector<Row> rows{{"system", "ws.systemSound", text("ws.choose")},
                                {"mic:default", "ws.microphone", text("ws.choose")},
                                {"mic:usb-2", "ws.otherDevice", "Desk mic"},
                                {"mic:unplugged", "ws.otherDevice", text("ws.choose")}};
    screen->show();
    for (const auto& row : rows) {
        service->source.set(row.source);
        for (const char* key : {"ws.systemSound", "ws.microphone", "ws.otherDevice"}) {
            // Looked up within the loop, since each new source builds new cards.
            RadioCard* shown = card(key);
            ASSERT_TRUE(shown) << key;
            const bool selected = std::string(key) == row.selected;
            EXPECT_EQ(shown->selected(), selected) << row.source << " " << key;
            QAccessibleInterface* reading = QAccessible::queryAccessibleInterface(shown);
            EXPECT_EQ(reading->role(), QAccessible::RadioButton);
            EXPECT_EQ(bool(reading->state().selected), selected) << row.source << " " << key;
            EXPECT_EQ(reading->text(QAccessible::Name).toStdString(), text(key));
            // The description's key is the title's key with "Desc" added, as in ws.microphoneDesc.
            EXPECT_EQ(reading->text(QAccessible::Description).toStdString(), text(std::string(key) + "Desc"));
        }
        EXPECT_EQ(deviceMenu()->title(), row.menu) << row.source;
        EXPECT_EQ(deviceMenu()->accessibleName().toStdString(), text("ws.otherDevice") + ": " + row.menu);
        EXPECT_EQ(card("ws.systemSound")->preview(), nullptr);
        EXPECT_EQ(card("ws.systemSound")->extra(), nullptr);
    }
}

TEST_F(StartScreenTest, ACardReadsAsOneChoiceButKeepsItsMenuWithinReach) {
    screen->show();
    // These cards have nothing to operate inside them, so a screen reader is told of no parts, not
    // even of the preview.
    for (const char* key : {"ws.systemSound", "ws.view.window", "ws.view.teleprompter"})
        EXPECT_EQ(QAccessible::queryAccessibleInterface(card(key))->childCount(), 0) << key;
    QAccessibleInterface* other = QAccessible::queryAccessibleInterface(card("ws.otherDevice"));
    EXPECT_EQ(other->role(), QAccessible::RadioButton);
    QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(deviceMenu());
    // indexOfChild gives -1 for an interface that is not a child, so zero or more means the menu
    // can be reached through its card.
    EXPECT_GE(other->indexOfChild(menu), 0);
}

TEST_F(StartScreenTest, EachSourceCardSetsItsSource) {
    setDevices(twoDevices);
    // Starts from a third source, so that both presses ask for a change.
    service->source.set("mic:usb-2");
    screen->show();
    press(card("ws.systemSound"));
    press(card("ws.microphone"));
    EXPECT_EQ(service->calls, (Calls{"setSource system", "setSource mic:default"}));
}

TEST_F(StartScreenTest, TheOtherDeviceCardTakesTheFirstDeviceAndNothingWithoutOne) {
    service->source.set("system");
    screen->show();
    // The device list is still empty here, so the card has no device to take and sends nothing;
    // its menu has no entries either.
    press(card("ws.otherDevice"));
    EXPECT_TRUE(service->calls.empty()) << "no device listed";
    EXPECT_EQ(deviceMenu()->title(), text("ws.choose"));
    EXPECT_TRUE(popupTitles(*deviceMenu()).empty());

    setDevices(twoDevices);
    press(card("ws.otherDevice"));
    // The card itself picks the first device in the list; another one is reached through the menu.
    EXPECT_EQ(service->calls, Calls{"setSource mic:usb-1"});
}

TEST_F(StartScreenTest, TheDeviceMenuOffersEachDeviceByItsNameAndPicksIt) {
    // Two devices share a name on purpose: both stay in the menu, since it is the id behind an
    // entry that tells them apart.
    setDevices({{"usb-1", "Headset"}, {"usb-2", "Headset"}, {"usb-3", "Desk mic"}});
    service->source.set("system");
    screen->show();
    EXPECT_EQ(popupTitles(*deviceMenu()), (Calls{"Headset", "Headset", "Desk mic"}));
    ASSERT_TRUE(pickInPopup(*deviceMenu(), "Desk mic"));
    EXPECT_EQ(service->calls, Calls{"setSource mic:usb-3"});

    // A device plugged in while the screen shows is offered.
    service->calls.clear();
    // The new list replaces the old one whole, so the three earlier devices are no longer offered.
    setDevices({{"usb-9", "Dock"}});
    EXPECT_EQ(popupTitles(*deviceMenu()), Calls{"Dock"});
}

TEST_F(StartScreenTest, APickFromAMenuWhoseScreenWasBuiltAnewStillReachesTheService) {
    setDevices(twoDevices);
    service->source.set("system");
    screen->show();
    ADropdownBase* menu = deviceMenu();
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->rect().center());
    auto* popup = QApplication::activePopupWidget();
    ASSERT_TRUE(popup);
    // A device plugged in while the menu is open builds the cards anew; the old menu goes.
    QPointer<ADropdownBase> old = menu;
    setDevices({{"usb-1", "Headset"}, {"usb-2", "Desk mic"}, {"usb-3", "Dock"}});
    // Widgets given to deleteLater() go when this event is delivered; sending it here destroys the
    // old menu before the pick.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(old);
    // The popup has outlived the menu that opened it. Its entries' actions must therefore reach
    // the service without going through that menu or its card.
    for (const auto& entry : popup->findChild<APopupListView*>()->model().entries())
        if (entry.title == "Desk mic") {
            popup->close();
            entry.action();
        }
    EXPECT_EQ(service->calls, Calls{"setSource mic:usb-2"});
}

TEST_F(StartScreenTest, TheDeviceLabelNamesTheFirstMatchingDevice) {
    // The same id twice: the search stops at the first match, so "First" is the answer.
    const std::vector<AudioDevices::Input> same{{"a", "First"}, {"a", "Second"}};
    EXPECT_EQ(StartScreen::deviceLabel(state->ui(), "mic:a", same), "First");
    EXPECT_EQ(StartScreen::deviceLabel(state->ui(), "mic:b", same), text("ws.choose"));
    EXPECT_EQ(StartScreen::deviceLabel(state->ui(), "system", {}), text("ws.choose"));
    // Without the "mic:" in front the text is no device source, even though "a" is an id in the
    // list.
    EXPECT_EQ(StartScreen::deviceLabel(state->ui(), "a", same), text("ws.choose")) << "only a mic: id names a device";
}

// --- The languages ---

TEST_F(StartScreenTest, TheLanguageChipsOfferAndSetTheLanguages) {
    service->sourceLang.set("auto");
    service->targetLang.set("de");
    screen->show();
    auto* heard = find<AChipMenuBase>("interp.sourceLang");
    auto* target = find<AChipMenuBase>("interp.targetLang");
    ASSERT_TRUE(heard && target);
    EXPECT_EQ(heard->title(), text("ws.autoDetect"));
    // Automatic detection counts as no choice made, so the chip is not marked, while the target
    // with a language set is.
    EXPECT_FALSE(heard->isSelected());
    EXPECT_TRUE(target->isSelected());
    EXPECT_EQ(target->title(), LanguageNames::inInterface("de", state->ui()));
    const auto heardTitles = popupTitles(*heard);
    ASSERT_FALSE(heardTitles.empty());
    EXPECT_EQ(heardTitles.front(), text("ws.autoDetect"));
    const auto targetTitles = popupTitles(*target);
    // A translation needs a definite language, so the target's list has no entry for detection.
    EXPECT_EQ(std::count(targetTitles.begin(), targetTitles.end(), text("ws.autoDetect")), 0);

    ASSERT_TRUE(pickInPopup(*heard, LanguageNames::inInterface("fr", state->ui())));
    // The chip is found again by name, in case the first pick has replaced it.
    ASSERT_TRUE(pickInPopup(*find<AChipMenuBase>("interp.targetLang"), LanguageNames::inInterface("en", state->ui())));
    // A dash stands for the language that is left as it is: each chip sends its own side and does
    // not touch the other.
    EXPECT_EQ(service->calls, (Calls{"setLanguages fr -", "setLanguages - en"}));

    // The chips follow the service, the detected language included.
    service->detectedLang.set("ja");
    // The source is still "auto"; the detected language changes just what the chip says.
    EXPECT_EQ(find<AChipMenuBase>("interp.sourceLang")->title(),
              text("ws.detected", {{"lang", LanguageNames::inInterface("ja", state->ui())}}));
    service->targetLang.set("it");
    EXPECT_EQ(find<AChipMenuBase>("interp.targetLang")->title(), LanguageNames::inInterface("it", state->ui()));
}

// --- The view cards and Begin ---

TEST_F(StartScreenTest, AViewCardOnlyStoresTheChoice) {
    RecordingTeleprompter teleprompter(*state, *service, *service, service->speech());
    state->links().teleprompter = &teleprompter;
    QWidget main;
    // The object name is what marks this plain widget as the main window; the Begin test relies on
    // the same name to see it hidden.
    main.setObjectName("MainWindow");
    main.show();
    screen->show();
    EXPECT_TRUE(card("ws.view.window")->selected()) << "the window with nothing stored";
    EXPECT_FALSE(card("ws.view.teleprompter")->selected());

    // Pressing the card writes the setting, and nothing else may happen: no teleprompter shown, no
    // window hidden, no call to the service. Acting on the choice is left to Begin.
    press(card("ws.view.teleprompter"));
    EXPECT_EQ(state->settings().store().string("interpreterView"), "teleprompter");
    EXPECT_TRUE(card("ws.view.teleprompter")->selected());
    EXPECT_FALSE(card("ws.view.window")->selected());
    EXPECT_TRUE(teleprompter.calls.empty());
    EXPECT_TRUE(main.isVisible());
    EXPECT_TRUE(service->calls.empty());

    press(card("ws.view.window"));
    EXPECT_EQ(state->settings().store().string("interpreterView"), "window");
    EXPECT_TRUE(card("ws.view.window")->selected());
    EXPECT_TRUE(teleprompter.calls.empty());
    EXPECT_TRUE(main.isVisible());
}

TEST_F(StartScreenTest, BeginStartsTheServiceAndShowsOnlyTheTeleprompter) {
    struct Row {
        const char* stored;
        Calls shown;
    };
    // The stored "subtitles" behaves as the teleprompter does. In both of those rows the main
    // window is hidden, and with "window" it stays.
    for (const auto& row : std::vector<Row>{{"window", {}}, {"teleprompter", {"show"}}, {"subtitles", {"show"}}}) {
        RecordingTeleprompter teleprompter(*state, *service, *service, service->speech());
        state->links().teleprompter = &teleprompter;
        ASSERT_TRUE(state->settings().save({{"interpreterView", row.stored}}));
        // One service serves all three rows, so what the row before recorded is cleared.
        service->calls.clear();
        QWidget main;
        main.setObjectName("MainWindow");
        main.show();
        screen->show();
        int opened = 0;
        // Counts any request to open the main window; the count has to stay at zero in every row.
        state->links().mainWindowOpener = [&opened] { ++opened; };
        const WorkspacePage page = state->workspace().page();
        QTest::mouseClick(beginButton(), Qt::LeftButton, {}, beginButton()->rect().center());
        EXPECT_EQ(service->calls, Calls{"start - - -"}) << row.stored;
        EXPECT_EQ(teleprompter.calls, row.shown) << row.stored;
        EXPECT_EQ(main.isVisible(), row.shown.empty()) << row.stored;
        // The window asks for nothing more: the page turns live by itself.
        EXPECT_EQ(opened, 0) << row.stored;
        EXPECT_EQ(state->workspace().page(), page) << row.stored;
        // Both links refer to variables of this pass of the loop, so they are replaced before
        // those go out of scope.
        state->links().mainWindowOpener = [] {};
        state->links().teleprompter = nullptr;
    }
}

TEST_F(StartScreenTest, BeginIsALargePrimaryButtonOffOnlyWhileFinishing) {
    screen->show();
    EXPECT_EQ(beginButton()->buttonStyle(), (AButtonStyle{AButtonStyle::Kind::primary, AButtonStyle::Size::l, false}));
    EXPECT_EQ(beginButton()->label().title, text("ws.begin"));
    // Goes through every status and clicks in each. While finishing, the button is disabled and
    // the click must send nothing; in the others, error and listening included, it must reach the
    // service.
    for (const Status status : {Status::idle, Status::starting, Status::listening, Status::finishing, Status::error}) {
        service->setStatus(status);
        service->calls.clear();
        EXPECT_EQ(beginButton()->isEnabled(), status != Status::finishing) << int(status);
        QTest::mouseClick(beginButton(), Qt::LeftButton, {}, beginButton()->rect().center());
        EXPECT_EQ(service->calls.empty(), status == Status::finishing) << int(status);
    }
}

// --- The lines beside Begin ---

TEST_F(StartScreenTest, TheSavingLineHasFourForms) {
    struct Row {
        bool saving, recording;
        const char *first, *second;
    };
    // Saving and recording are passed as two plain values here, so all four pairs can occur,
    // recording without saving among them.
    for (const auto& row : std::vector<Row>{{true, true, "ws.savedAsText", "ws.speechRecorded"},
                                            {true, false, "ws.savedAsText", "ws.speechNotRecorded"},
                                            {false, true, "ws.notSaved", "ws.speechRecorded"},
                                            {false, false, "ws.notSaved", "ws.speechNotRecorded"}})
        EXPECT_EQ(StartScreen::savingLine(state->ui(), row.saving, row.recording),
                  text(row.first) + " \u00B7 " + text(row.second));
}

TEST_F(StartScreenTest, TheSavingLineFollowsTheSettings) {
    struct Row {
        bool saveSessions, recordAudio;
        const char *first, *second;
    };
    screen->show();
    // Speech is recorded only into a saved session.
    for (const auto& row : std::vector<Row>{{true, false, "ws.savedAsText", "ws.speechNotRecorded"},
                                            {true, true, "ws.savedAsText", "ws.speechRecorded"},
                                            {false, true, "ws.notSaved", "ws.speechNotRecorded"},
                                            {false, false, "ws.notSaved", "ws.speechNotRecorded"}}) {
        ASSERT_TRUE(state->settings().save(
            {{"interpreterSaveSessions", row.saveSessions}, {"interpreterRecordAudio", row.recordAudio}}));
        const std::string expected = text(row.first) + " \u00B7 " + text(row.second);
        // The form that reads the live session and the label on the screen are both compared, so
        // the wording and its refresh after a change are checked apart.
        EXPECT_EQ(StartScreen::savingLine(state->ui(), service->liveSession()), expected);
        EXPECT_EQ(savingText(), expected);
    }
}

// With a file in the sessions folder's place nothing can be saved, and the line says so; once the folder is back, the
// next load says it is saved again.
TEST_F(StartScreenTest, TheSavingLineSaysNotSavedWhileTheSessionsFolderCannotBeUsed) {
    ASSERT_TRUE(state->settings().save({{"interpreterSaveSessions", true}, {"interpreterRecordAudio", true}}));
    const auto folder = state->records().sessions().dir();
    std::filesystem::remove_all(folder);
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the screen looks at the folder.
    std::ofstream(folder) << "not a folder";
    // A new screen, so that its first load of the sessions runs against the blocked folder.
    screen.reset(new StartScreen(state->ui(), state->settings(), state->records(), state->workspace(), state->links(),
                                 *service, *service, service->liveSession(), *view));
    const SessionListLoad& load = screen->findChild<RecentSessionsList*>()->load();
    // Nothing has been loaded yet, so the line goes by the settings alone, and these say saved and
    // recorded.
    EXPECT_EQ(savingText(), StartScreen::savingLine(state->ui(), true, true));
    // Waits for the first load to report back, whatever its result. Only then does the line know
    // that the folder cannot be used, and it drops the recording along with the saving.
    ASSERT_TRUE(main->runUntil([&] { return load.landings() >= 1; }));
    EXPECT_EQ(savingText(), StartScreen::savingLine(state->ui(), false, false));

    std::filesystem::remove(folder);
    // Removing the file notifies nobody. Raising the version is what makes the list load again,
    // and the second landing brings the line back.
    state->records().sessionsVersion.set(state->records().sessionsVersion() + 1);
    ASSERT_TRUE(main->runUntil([&] { return load.landings() >= 2; }));
    EXPECT_EQ(savingText(), StartScreen::savingLine(state->ui(), true, true));
}

TEST_F(StartScreenTest, TheHintShowsTheInterpreterHotkeyAndNoKeysWithout) {
    struct Row {
        nlohmann::json stored;
        std::vector<std::string> keys;
    };
    screen->show();
    // An empty text, a number and null all mean that there is no hotkey; the hint then keeps its
    // words and shows no keys.
    for (const auto& row : std::vector<Row>{
             {"Ctrl+Alt+I", Hotkey::keycaps("Ctrl+Alt+I", state->ui().t())}, {"", {}}, {3, {}}, {nullptr, {}}}) {
        ASSERT_TRUE(state->settings().save({{"interpreterHotkey", row.stored}}));
        auto* hint = find<KeysText>("interp.startHint");
        ASSERT_TRUE(hint);
        EXPECT_EQ(hint->items(), keysTextItems(text("ws.startAnywhere"), row.keys, std::nullopt)) << row.stored.dump();
    }
    // Guards the first row: if the hotkey gave no keycaps at all, that row would expect the same
    // as the empty ones and prove nothing.
    EXPECT_FALSE(Hotkey::keycaps("Ctrl+Alt+I", state->ui().t()).empty());
}

// --- Following the service and the keyboard ---

TEST_F(StartScreenTest, APressedCardKeepsTheKeyboardFocusAcrossTheRebuild) {
    setDevices(twoDevices);
    service->source.set("system");
    screen->show();
    // A focus widget exists only in the active window, so the screen is made active before a card
    // is given the focus.
    QApplication::setActiveWindow(screen.get());
    card("ws.microphone")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(card("ws.microphone"), Qt::Key_Space);
    EXPECT_EQ(service->calls, Calls{"setSource mic:default"});
    service->source.set("mic:default");  // what the service does then
    QApplication::processEvents();
    // card() finds the new card here, so the focus has passed from the old card to its
    // replacement.
    EXPECT_EQ(QApplication::focusWidget(), card("ws.microphone"));
    EXPECT_TRUE(card("ws.microphone")->selected());
}

TEST_F(StartScreenTest, TabGoesThroughTheChoicesInOrderBeforeTheRecentSessionsAlsoAfterARebuild) {
    setDevices(twoDevices);
    // A window with a control before the screen and one after it, as the page has its header and panel.
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* before = uiAnchor(new AButton("Before", {}), "before");
    column->addWidget(before);
    column->addWidget(screen.get());
    column->addWidget(uiAnchor(new AButton("After", {}), "after"));
    window.show();
    // What Tab reaches from the control before the screen on.
    const auto order = [&] {
        std::vector<std::string> names;
        QWidget* at = before;
        // There are twelve stops, and the thirteenth name is "before" again, which shows that the
        // chain closes with no stop left out.
        for (int i = 0; i < 13; ++i) {
            names.push_back(at->objectName().toStdString());
            // The chain holds every widget in the window, so those that Tab does not stop at and
            // those that are hidden are stepped over.
            do at = at->nextInFocusChain();
            while (!(at->focusPolicy() & Qt::TabFocus) || !at->isVisibleTo(&window));
        }
        return names;
    };
    const std::vector<std::string> expected{"before",
                                            "ws.systemSound",
                                            "ws.microphone",
                                            "ws.otherDevice",
                                            "select:" + text("ws.choose"),
                                            "interp.sourceLang",
                                            "interp.targetLang",
                                            "ws.view.window",
                                            "ws.view.teleprompter",
                                            "interp.start",
                                            "interp.allSessions",
                                            "after",
                                            "before"};
    EXPECT_EQ(order(), expected);
    // Qt adds new widgets at the end of a window's focus chain. Unless the order is set again
    // after a rebuild, the new choices would come behind "after".
    service->source.set("system");
    QApplication::processEvents();
    EXPECT_EQ(order(), expected) << "after a rebuild";
    // The window is a local and deletes its children. Taking the screen out first leaves it to the
    // fixture's pointer, which would otherwise delete it a second time.
    screen->setParent(nullptr);
}

TEST_F(StartScreenTest, CardsOfARowAreEquallyWideAndAsTallAsTheTallest) {
    setDevices(twoDevices);
    screen->resize(620, 760);
    screen->show();
    QApplication::processEvents();
    for (const auto& keys : std::vector<std::vector<const char*>>{{"ws.systemSound", "ws.microphone", "ws.otherDevice"},
                                                                  {"ws.view.window", "ws.view.teleprompter"}}) {
        RadioCard* first = card(keys.front());
        int tallest = 0;
        // The cards' texts wrap, so the height each one needs is asked for at the width it really
        // has.
        for (const char* key : keys) tallest = std::max(tallest, card(key)->heightForWidth(first->width()));
        for (const char* key : keys) {
            // The width of a row need not divide evenly among its cards, so one point of
            // difference is allowed.
            EXPECT_NEAR(card(key)->width(), first->width(), 1) << key;
            EXPECT_EQ(card(key)->height(), tallest) << key;
        }
    }
    // The device menu makes its card the tallest, so the others are stretched to it.
    EXPECT_GT(card("ws.systemSound")->height(), card("ws.systemSound")->sizeHint().height());
}

TEST_F(StartScreenTest, TheRecentSessionsFollowTheChoices) {
    auto* recent = screen->findChild<RecentSessionsList*>();
    ASSERT_TRUE(recent);
    EXPECT_FALSE(screen->choices()->isAncestorOf(recent)) << "a change does not read the sessions again";
    QWidget* before = screen->choices();
    service->source.set("mic:default");
    // The choices are a new widget after a change, while the list beside them is the very same
    // object, so its loaded sessions stay.
    EXPECT_NE(screen->choices(), before);
    EXPECT_EQ(screen->findChild<RecentSessionsList*>(), recent);
}

// --- How it looks ---

TEST_F(StartScreenTest, TheViewPreviewsAreDrawnAtTheirShapes) {
    ViewPreview window(Kind::window);
    window.resize(200, 50);
    // The colours are laid over each other in painting order. An alpha of 153 is 0.6, so over
    // white the red is 18 × 0.6 + 255 × 0.4, about 113. The faint lines add white at 51, which is
    // 0.2, on top of that.
    const QColor backdrop = laidOver(QColor(18, 17, 25, 153));
    const QColor faint = laidOver(QColor(255, 255, 255, 51), backdrop);
    EXPECT_TRUE(nearRgb(paintedAt(window, {0, 0}), Qt::white)) << "outside the rounded corner";
    EXPECT_TRUE(nearRgb(paintedAt(window, {5, 25}), backdrop));
    // At w = 200 the three lines are 150, 166 and 120 long. Taken from a left edge at 10 they end
    // at 160, 176 and 130, and the points checked lie just on either side of those ends.
    EXPECT_TRUE(nearRgb(paintedAt(window, {80, 14}), faint)) << "the first line";
    EXPECT_TRUE(nearRgb(paintedAt(window, {155, 14}), faint)) << "the first line, w - 50 long";
    EXPECT_TRUE(nearRgb(paintedAt(window, {165, 14}), backdrop)) << "past the first line";
    EXPECT_TRUE(nearRgb(paintedAt(window, {100, 27}), laidOver(kit::resolve(A::accent, &window), backdrop)));
    EXPECT_TRUE(nearRgb(paintedAt(window, {172, 27}), laidOver(kit::resolve(A::accent, &window), backdrop)))
        << "the current line, w - 34 long";
    EXPECT_TRUE(nearRgb(paintedAt(window, {180, 27}), backdrop)) << "past the current line";
    EXPECT_TRUE(nearRgb(paintedAt(window, {60, 39}), faint)) << "the last line";
    EXPECT_TRUE(nearRgb(paintedAt(window, {135, 39}), backdrop)) << "past the last line, w - 80 long";
    EXPECT_TRUE(nearRgb(paintedAt(window, {80, 20}), backdrop)) << "between the lines";

    ViewPreview prompter(Kind::teleprompter);
    prompter.resize(200, 50);
    // The colour of the vertical wash at height y, from (43, 51, 69) at the top to (38, 53, 48) at
    // 50. A pixel is compared at its middle, so row 22 uses 22.5, which is 0.45 of the way and
    // gives (41, 52, 60).
    const auto wash = [](double y) {
        const double at = y / 50;
        return QColor(int(std::lround(43 + (38 - 43) * at)), int(std::lround(51 + (53 - 51) * at)),
                      int(std::lround(69 + (48 - 69) * at)));
    };
    EXPECT_TRUE(nearRgb(paintedAt(prompter, {0, 0}), Qt::white));
    EXPECT_TRUE(nearRgb(paintedAt(prompter, {100, 1}), wash(1.5)));
    EXPECT_TRUE(nearRgb(paintedAt(prompter, {100, 48}), wash(48.5)));
    // The panel: 0.62 w wide and 24 high at 0.19 w and h - 31; its line 0.42 w wide at 8 further and h - 21.
    const QColor panel = laidOver(QColor(18, 17, 25, 224), wash(22.5));
    // With w = 200 and h = 50 the panel runs from 38 to 162 across and from 19 to 43 down; its
    // line runs from 46 to 130 and begins at 29. So 42 and 158 are inside the panel, 35 and row 16
    // outside it, and 125 is on the line while 135 is past it.
    EXPECT_TRUE(nearRgb(paintedAt(prompter, {42, 22}), panel, 3));
    EXPECT_TRUE(nearRgb(paintedAt(prompter, {158, 40}), laidOver(QColor(18, 17, 25, 224), wash(40.5)), 3));
    EXPECT_TRUE(nearRgb(paintedAt(prompter, {35, 30}), wash(30.5), 3)) << "left of the panel";
    EXPECT_TRUE(nearRgb(paintedAt(prompter, {100, 16}), wash(16.5), 3)) << "above the panel";
    EXPECT_TRUE(nearRgb(paintedAt(prompter, {100, 31}),
                        laidOver(QColor(255, 255, 255, 217), laidOver(QColor(18, 17, 25, 224), wash(31.5))), 3));
    EXPECT_TRUE(nearRgb(paintedAt(prompter, {125, 31}),
                        laidOver(QColor(255, 255, 255, 217), laidOver(QColor(18, 17, 25, 224), wash(31.5))), 3));
    EXPECT_TRUE(nearRgb(paintedAt(prompter, {135, 31}), laidOver(QColor(18, 17, 25, 224), wash(31.5)), 3))
        << "past the line";
}

TEST_F(StartScreenTest, AViewCardHoldsItsPreviewAcrossItsWidth) {
    screen->show();
    QApplication::processEvents();
    for (const char* key : {"ws.view.window", "ws.view.teleprompter"}) {
        RadioCard* shown = card(key);
        auto* preview = qobject_cast<ViewPreview*>(shown->preview());
        ASSERT_TRUE(preview) << key;
        // A margin of 14 on each side takes 28 from the width: a card 300 wide holds a preview 272
        // wide. The height stays 50.
        EXPECT_EQ(preview->geometry(), QRect(14, 14, shown->width() - 28, 50)) << key;
        EXPECT_EQ(shown->extra(), nullptr);
    }
    EXPECT_EQ(qobject_cast<ViewPreview*>(card("ws.view.teleprompter")->preview())->kind(), Kind::teleprompter);
}

// The screen at 900 × 760 with a device and a hotkey, in each skin and appearance; the pictures go next to the test
// programs' folder for a person to look at. The selected card shows sel inside an accent border, the others surface.
TEST_F(StartScreenTest, ItLooksRightInEverySkinAndAppearance) {
    // With this one device chosen, the other-device card is the selected one in all the pictures,
    // and its menu shows a name.
    setDevices({{"usb-1", "Jabra Evolve2 65"}});
    service->source.set("mic:usb-1");
    service->sourceLang.set("auto");
    service->targetLang.set("de");
    ASSERT_TRUE(state->settings().save({{"interpreterView", "teleprompter"}, {"interpreterSaveSessions", true}}));
    const std::filesystem::path folder = looksDir();
    QWidget page;
    page.setAutoFillBackground(true);
    // The screen becomes a child of a page that paints the background, so the pictures show it on
    // its skin's ground and not on an empty one.
    screen->setParent(&page);
    page.resize(900, 760);
    screen->resize(900, 760);
    for (const Skin skin : {Skin::aurora, Skin::indigo, Skin::graphite}) {
        for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
            // The skin, the forced appearance and the page's palette are all changed before the
            // page is painted, since the palette alone would leave colours resolved from the
            // tokens behind.
            Skins::setCurrent(skin);
            kit::forceAppearance(&page, appearance);
            page.setPalette(kit::tokenPalette(appearance, skin));
            page.show();
            QApplication::processEvents();
            // As the pointer's user sees it: no focus ring on the card the window's activation focused.
            if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
            const std::string name = std::string("start-screen-") + std::string(rawValue(skin)) + "-" +
                                     (appearance == Appearance::dark ? "dark" : "light");
            // Skin and appearance are both in the name, so the six pictures do not overwrite one
            // another.
            EXPECT_TRUE(page.grab().toImage().save(QString::fromStdString((folder / (name + ".png")).string())));

            RadioCard* chosen = card("ws.otherDevice");
            RadioCard* other = card("ws.systemSound");
            const int middle = chosen->height() / 2;
            // The middle of the top edge lies on the border of the selected card. The same point
            // on the other card, which has no border, already shows its surface.
            EXPECT_TRUE(
                nearRgb(paintedAt(*chosen, {chosen->width() / 2, 0}), laidOver(kit::resolve(A::accent, chosen))))
                << name << " the border";
            EXPECT_TRUE(nearRgb(paintedAt(*chosen, {5, middle}), laidOver(kit::resolve(A::sel, chosen)))) << name;
            EXPECT_TRUE(nearRgb(paintedAt(*other, {other->width() / 2, 0}), laidOver(kit::resolve(A::surface, other))))
                << name << " no border";
            EXPECT_TRUE(nearRgb(paintedAt(*other, {0, 0}), Qt::white)) << name << " outside the corner";
            EXPECT_EQ(kit::foregroundOf(chosen->findChild<AIcon*>()), A::accent);
            EXPECT_EQ(kit::foregroundOf(other->findChild<AIcon*>()), A::muted);
            // The selected card has one icon more than the others, its check, so the selection
            // does not rest on colour alone.
            EXPECT_EQ(chosen->findChildren<AIcon*>().size(), 2u) << "the icon and the check";
            EXPECT_EQ(other->findChildren<AIcon*>().size(), 1u);
        }
    }
    // The page is a local and would delete the screen with it; the fixture's pointer has to stay
    // the owner.
    screen->setParent(nullptr);
}

}  // namespace
}  // namespace tolvex::test
