/*
 * Checks the source and language labels, then the control bar with its start, stop, mute, voice
 * and view controls. The bar has a full and a compact body and shows the one that fits its width;
 * the tests look controls up in the shown body only. Start, stop and mute go out through the
 * recorded commands, while the voice and view choices are written to the settings. Changes in
 * status, settings or width can replace a control, so the tests fetch it again before using it.
 */
#include <QApplication>
#include <QShortcut>
#include <QTest>
#include <gtest/gtest.h>

#include "InterpreterKit/InterpreterActions.hpp"
#include "InterpreterKit/InterpreterViews.hpp"
#include "InterpreterPage/InterpreterControlBar.hpp"
#include "InterpreterPage/InterpreterSources.hpp"
#include "InterpreterPage/StopButtonStyle.hpp"
#include "Kit/A/AButton.hpp"
#include "Kit/A/AChip.hpp"
#include "Kit/A/ASeg.hpp"
#include "Kit/Base/KitAccessible.hpp"
#include "Kit/Text/LanguageNames.hpp"
#include "PageKit/SpeechVoiceLabel.hpp"
#include "RecordingTeleprompter.hpp"
#include "Tolvex/InterpreterKit/ViewFixture.hpp"

namespace tolvex::test {
namespace {

using Status = InterpreterObserved::Status;
using Kind = InterpreterViews::Kind;

// --- Source options and labels ---

class InterpreterSourcesTest : public ViewFixture {};

TEST_F(InterpreterSourcesTest, TheSourcesAreOfferedAndNamed) {
    using Devices = std::vector<AudioDevices::Input>;
    struct Row {
        const char* name;
        Devices devices;
        std::string source;
        std::vector<std::string> values;  // "|" for a separator
        std::string label;
    };
    // Same name, different ids: both stay in the list with equal titles, and only the value tells
    // them apart.
    const Devices twins{{"usb-1", "Headset"}, {"usb-2", "Headset"}};
    const std::vector<Row> rows{
        {"no devices: no separator", {}, "system", {"system", "mic:default"}, text("ws.systemSound")},
        {"the default microphone", {}, "mic:default", {"system", "mic:default"}, text("ws.microphone")},
        {"two devices of one name",
         twins,
         "mic:usb-2",
         {"system", "mic:default", "|", "mic:usb-1", "mic:usb-2"},
         "Headset"},
        {"an unplugged device keeps its id",
         {{"usb-1", "Headset"}},
         "mic:gone",
         {"system", "mic:default", "|", "mic:usb-1"},
         text("ws.otherDevice")},
    };
    // The options depend on the devices passed in, while the label also depends on the model's
    // source. For "mic:gone" the list holds only "mic:usb-1", yet the label still says that
    // another device is chosen.
    for (const auto& row : rows) {
        model.source.set(row.source);
        const auto options = InterpreterSources::options(state->ui(), row.devices);
        std::vector<std::string> values;
        for (const auto& option : options) {
            // The value is read only for items; a separator is written as "|" without touching it.
            values.push_back(option.kind == DSOptionKind::separator ? "|" : *option.value);
            if (option.kind == DSOptionKind::item) {
                EXPECT_TRUE(option.enabled && !option.icon) << row.name;
            }
        }
        EXPECT_EQ(values, row.values) << row.name;
        EXPECT_EQ(options[0].title, text("ws.systemSound"));
        EXPECT_EQ(options[1].title, text("ws.microphone"));
        if (row.devices.size() == 2) {
            // Positions 0 and 1 are the fixed sources and 2 is the separator, so the two devices
            // are at 3 and 4.
            EXPECT_EQ(options[3].title, options[4].title) << row.name;
        }
        EXPECT_EQ(InterpreterSources::sourceLabel(state->ui(), model, row.devices), row.label) << row.name;
    }
}

TEST_F(InterpreterSourcesTest, TheHeardLanguageFollowsTheDetection) {
    // The order of the steps matters: "auto" with nothing detected, then "auto" with "de"
    // detected, and last a fixed "fr" that wins although "de" is still set as detected.
    model.sourceLang.set("auto");
    EXPECT_EQ(InterpreterSources::heardLabel(state->ui(), model), text("ws.autoDetect"));
    model.detectedLang.set("de");
    EXPECT_EQ(InterpreterSources::heardLabel(state->ui(), model),
              text("ws.detected", TextParams{{"lang", LanguageNames::inInterface("de", state->ui())}}));
    model.sourceLang.set("fr");
    EXPECT_EQ(InterpreterSources::heardLabel(state->ui(), model), LanguageNames::inInterface("fr", state->ui()));
}

// --- The control bar ---

class ControlBarTest : public ViewFixture {
protected:
    ControlBarTest() {
        // The counter shows how often the bar asked for the main window; no window is opened.
        state->links().mainWindowOpener = [this] { ++opened; };
        state->links().teleprompter = &teleprompter;  // one that takes over the screen
        // Wide enough for the full body; the tests of the compact one narrow the bar themselves.
        bar.resize(900, 120);
    }
    // The state belongs to the base and outlives the teleprompter member, so the link to it is
    // cleared while both still exist.
    ~ControlBarTest() override { state->links().teleprompter = nullptr; }

    template <class T = QWidget>
    T* find(const char* anchor) const {
        // Both bodies use the same object names, so a search of the whole bar could return a
        // control of the hidden one. Null comes back when no body is shown or the body lacks the
        // control.
        return bar.shownBody() ? bar.shownBody()->findChild<T*>(anchor) : nullptr;
    }
    static std::string title(const ACapsuleButton* button) { return button->label().title; }

    RecordingTeleprompter teleprompter{*state, model, commands, service->speech()};
    // Declared after the teleprompter, so the bar is destroyed first.
    InterpreterControlBar bar{state->ui(), state->settings(), state->models(),  state->links(), state->workspace(),
                              model,       commands,          service->speech()};
    int opened = 0;
};

TEST_F(ControlBarTest, FullWhenWideCompactWhenNarrow) {
    model.setStatus(Status::listening);
    bar.show();
    ASSERT_EQ(bar.shownBody(), bar.fullBody());
    EXPECT_EQ(title(find<AChip>("interp.mute")), text("ws.dontListen"));
    EXPECT_EQ(title(find<AChip>("interp.tts")), text("ws.voiceOff"));
    EXPECT_EQ(find<StopButton>("interp.stop")->text().toStdString(), text("ws.stop"));
    auto* views = find<ASegBase>("interp.views");
    ASSERT_EQ(views->segments().size(), 2u);
    // A segment's object name is "segment:" followed by its visible title, which makes the title
    // testable from outside.
    EXPECT_EQ(views->segments()[0]->objectName().toStdString(), "segment:" + text("ws.view.window"));

    // The width comes from the compact body's own size hint plus some room, so the test does not
    // rest on font sizes.
    bar.resize(bar.compactBody()->sizeHint().width() + 60, 120);
    ASSERT_EQ(bar.shownBody(), bar.compactBody());
    // The same name now finds another widget, the one in the compact body. Its title is empty, so
    // the tooltip and the accessible name have to carry the text.
    auto* mute = find<AChip>("interp.mute");
    EXPECT_EQ(title(mute), "");
    EXPECT_EQ(mute->label().icon, "mic");
    EXPECT_EQ(kit::plainToolTip(*mute).toStdString(), text("ws.dontListen"));
    EXPECT_EQ(mute->accessibleName().toStdString(), text("ws.dontListen"));
    auto* voice = find<AChip>("interp.tts");
    EXPECT_EQ(title(voice), "");
    // With the voice off the compact chip says only "voice" and not "voice off", unlike the full
    // one above.
    EXPECT_EQ(kit::plainToolTip(*voice).toStdString(), text("ws.voice"));
    EXPECT_EQ(voice->accessibleName().toStdString(), text("ws.voice"));
    auto* stop = find<StopButton>("interp.stop");
    EXPECT_EQ(stop->text(), "");
    EXPECT_EQ(stop->iconName(), "stop");
    EXPECT_EQ(stop->accessibleName().toStdString(), text("ws.stop"));
    // The compact body has to need less width than the full one, or changing to it would gain
    // nothing.
    EXPECT_LT(bar.compactBody()->sizeHint().width(), bar.fullBody()->sizeHint().width());
}

TEST_F(ControlBarTest, TheVoiceChipNamesTheVoice) {
    const Localizer& t = state->ui().t();
    EXPECT_EQ(InterpreterControlBar::voiceText(t, true, "Ava"), text("ws.voice") + " · Ava");
    // An empty voice name keeps the separator, so the text ends in " · ".
    EXPECT_EQ(InterpreterControlBar::voiceText(t, true, ""), text("ws.voice") + " · ");
    EXPECT_EQ(InterpreterControlBar::voiceText(t, false, "Ava"), text("ws.voiceOff"));

    bar.show();
    ASSERT_TRUE(state->settings().save({{"interpreterTtsEnabled", true}, {"interpreterTtsVoice", "supertonic:F2"}}));
    const std::string label = speechVoiceLabel({"supertonic:F2", "F2"}, false);
    EXPECT_EQ(InterpreterActions::voiceLabel(state->settings()), label);
    // With the extra quality the cloud voice stands in.
    ASSERT_TRUE(state->settings().save({{"interpreterProvider", "cloud"}, {"interpreterTtsProvider", "cloud"}}));
    EXPECT_EQ(InterpreterActions::voiceLabel(state->settings()), speechVoiceLabel({"supertonic:F2", "F2"}, true));
    // Once both settings are saved as null, the chip has to show the voice's own label again, the
    // one worked out before the cloud settings were saved.
    ASSERT_TRUE(state->settings().save({{"interpreterProvider", nullptr}, {"interpreterTtsProvider", nullptr}}));
    auto* voice = find<AChip>("interp.tts");
    EXPECT_EQ(title(voice), text("ws.voice") + " · " + label);
    EXPECT_TRUE(voice->isSelected());
    EXPECT_EQ(voice->label().icon, "speaker");
}

TEST_F(ControlBarTest, StopOrStartPerStatus) {
    struct Row {
        Status status;
        const char* shown;
        bool enabled;
        bool muteEnabled;
    };
    // Start is offered when idle or in error, stop in the other three. While finishing, the stop
    // button stays in place but is disabled, and so is mute; the voice chip is enabled in every
    // status.
    for (const auto& row : std::vector<Row>{{Status::idle, "interp.start", true, false},
                                            {Status::starting, "interp.stop", true, true},
                                            {Status::listening, "interp.stop", true, true},
                                            {Status::finishing, "interp.stop", false, false},
                                            {Status::error, "interp.start", true, false}}) {
        model.setStatus(row.status);
        auto* button = find<QAbstractButton>(row.shown);
        // The bar is not shown in this test, so its body and controls have to exist before that.
        ASSERT_TRUE(button) << int(row.status);
        EXPECT_EQ(button->isEnabled(), row.enabled) << int(row.status);
        // The other button has to be absent from the body, not merely disabled.
        EXPECT_FALSE(find<QAbstractButton>(row.shown == std::string("interp.stop") ? "interp.start" : "interp.stop"));
        EXPECT_EQ(find<AChip>("interp.mute")->isEnabled(), row.muteEnabled) << int(row.status);
        EXPECT_TRUE(find<AChip>("interp.tts")->isEnabled());
    }
}

TEST_F(ControlBarTest, StartInErrorStartsWithNothingGivenAndStopFinishes) {
    bar.show();
    model.setStatus(Status::error);
    auto* start = find<AButton>("interp.start");
    EXPECT_EQ(start->buttonStyle(), (AButtonStyle{AButtonStyle::Kind::primary, AButtonStyle::Size::m, false}));
    EXPECT_EQ(start->label().icon, "play");
    EXPECT_EQ(start->accessibleName().toStdString(), text("interp.start"));
    QTest::mouseClick(start, Qt::LeftButton, {}, start->rect().center());
    // The three dashes are absent values: the bar passes no source and no languages of its own.
    EXPECT_EQ(commands.calls, std::vector<std::string>{"start - - -"});
    EXPECT_FALSE(model.resumeOffer());

    // Emptied so that the next comparison sees only what the stop button sends.
    commands.calls.clear();
    model.setStatus(Status::listening);
    auto* stop = find<StopButton>("interp.stop");
    QTest::mouseClick(stop, Qt::LeftButton, {}, stop->rect().center());
    // The button sends "finishAndStop", not the plain "stop".
    EXPECT_EQ(commands.calls, std::vector<std::string>{"finishAndStop"});
}

TEST_F(ControlBarTest, MuteAndVoiceAct) {
    bar.show();
    model.setStatus(Status::listening);
    auto* mute = find<AChip>("interp.mute");
    QTest::mouseClick(mute, Qt::LeftButton, {}, mute->rect().center());
    EXPECT_EQ(commands.calls, std::vector<std::string>{"mute"});
    // The recorded command also set the muted value in the model, and the chip follows it, which
    // is why it now offers to listen again.
    mute = find<AChip>("interp.mute");
    EXPECT_TRUE(mute->isSelected());
    EXPECT_EQ(title(mute), text("ws.listenAgain"));
    EXPECT_EQ(mute->label().icon, "micoff");

    auto* voice = find<AChip>("interp.tts");
    // The voice chip writes the setting itself and sends no command. Two clicks, each on a freshly
    // fetched chip, turn it on and off again.
    QTest::mouseClick(voice, Qt::LeftButton, {}, voice->rect().center());
    EXPECT_TRUE(state->settings().store().flag(SettingsKeys::interpreterTtsEnabled));
    voice = find<AChip>("interp.tts");
    QTest::mouseClick(voice, Qt::LeftButton, {}, voice->rect().center());
    EXPECT_FALSE(state->settings().store().flag(SettingsKeys::interpreterTtsEnabled));
}

TEST_F(ControlBarTest, TheViewSwitchAlwaysShowsTheWindow) {
    bar.show();
    // Even with the teleprompter stored as the view, the switch marks the window, because the bar
    // is part of it.
    ASSERT_TRUE(state->settings().save({{"interpreterView", "teleprompter"}}));
    auto* views = find<ASegBase>("interp.views");
    EXPECT_TRUE(views->isSelected(0));
    EXPECT_FALSE(views->isSelected(1));
    views->press(1);
    EXPECT_EQ(state->settings().store().string("interpreterView"), "teleprompter");
    views = find<ASegBase>("interp.views");
    EXPECT_TRUE(views->isSelected(0)) << "still the window";
    // Makes sure that the page reached below is the work of the press and not where the workspace
    // already was.
    ASSERT_NE(state->workspace().page(), WorkspacePage::interpreter);
    // The segment is already marked as selected, but pressing it still acts: it stores "window",
    // goes to the interpreter page and calls the opener. The count of 1 also shows that pressing
    // the teleprompter segment did not call it.
    views->press(0);
    EXPECT_EQ(state->settings().store().string("interpreterView"), "window");
    EXPECT_EQ(state->workspace().page(), WorkspacePage::interpreter);
    EXPECT_EQ(opened, 1);

    bar.resize(bar.compactBody()->sizeHint().width() + 60, 120);
    views = find<ASegBase>("interp.views");
    ASSERT_EQ(views->segments().size(), 2u);
    // The compact switch keeps both segments but drops their titles, so nothing follows
    // "segment:".
    EXPECT_EQ(views->segments()[0]->objectName(), "segment:");
}

TEST_F(ControlBarTest, CtrlOneAndTwoActInEveryStatusWhileTheBarShows) {
    QWidget window;
    // The bar gets its parent before the window is shown, so it appears along with it.
    bar.setParent(&window);
    window.resize(900, 200);
    window.show();
    QApplication::setActiveWindow(&window);
    // Shortcuts work only in an active window, so the keys must wait until it has become one.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    for (const Status status : {Status::idle, Status::starting, Status::listening, Status::finishing, Status::error}) {
        model.setStatus(status);
        // Ctrl+2 goes first so that Ctrl+1 has a stored value to change back; the other way round,
        // "window" could simply be left from the round before.
        QTest::keyClick(&window, Qt::Key_2, Qt::ControlModifier);
        EXPECT_EQ(state->settings().store().string("interpreterView"), "teleprompter") << int(status);
        QTest::keyClick(&window, Qt::Key_1, Qt::ControlModifier);
        EXPECT_EQ(state->settings().store().string("interpreterView"), "window") << int(status);
    }
    // One opening for each of the five statuses, all from Ctrl+1; Ctrl+2 adds none.
    EXPECT_EQ(opened, 5);

    bar.hide();
    QTest::keyClick(&window, Qt::Key_2, Qt::ControlModifier);
    // The loop ended on "window", so a shortcut that still worked would have changed it to
    // "teleprompter".
    EXPECT_EQ(state->settings().store().string("interpreterView"), "window") << "the hidden bar takes no keys";
    // The bar is a member of the fixture, and the local window would delete it as its child at the
    // end of this function, so it has to be taken out first.
    bar.setParent(nullptr);
}

}  // namespace
}  // namespace tolvex::test
