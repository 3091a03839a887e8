/*
 * Drives the interpreter window's row of controls through a model and a recorder of commands.
 * Changes to the model must show in the buttons and menus, and clicks must arrive as commands. A
 * change may replace whole rows of widgets, so the tests look widgets up again after it and do not
 * keep old pointers. The lists of sources and the mute tooltip are also checked directly through
 * static functions.
 */
#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

#include "Desktop/Hotkey.hpp"
#include "InterpreterWindow/InterpreterControls.hpp"
#include "Kit/DS/DSButton.hpp"
#include "Kit/DS/DSIconButton.hpp"
#include "Kit/DS/DSSelect.hpp"
#include "Tolvex/InterpreterKit/ViewFixture.hpp"

namespace tolvex::test {
namespace {

using Status = InterpreterObserved::Status;

class InterpreterControlsTest : public ViewFixture {
protected:
    // The rows as built after the last change: rows replaced by a change go at the next turn.
    template <class T>
    T* find(const char* name) {
        // Replaced rows wait for deleteLater and are still children until then. Without this call
        // findChild could return a button of the old row. It also means that a pointer found
        // earlier may be dead after the next lookup.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return controls.findChild<T*>(name);
    }
    // The source select, then the source and target language selects.
    std::vector<DSSelectBase*> selects() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const auto all = controls.findChildren<DSSelectBase*>();
        return {all.begin(), all.end()};
    }

    // Built after the fixture's members that it refers to, and destroyed before them.
    InterpreterControls controls{state->ui(), state->settings(), model, commands};
};

TEST_F(InterpreterControlsTest, ButtonsFollowTheStatus) {
    // stopAndMute is one flag because the two buttons come and go together; startEnabled counts
    // only where the start button is shown.
    struct Row {
        Status status;
        bool start, startEnabled, stopAndMute;
    };
    // Stop is offered from starting on, so a slow start can be given up. While finishing, the
    // start button is back but disabled, and there is nothing left to stop or mute.
    for (const Row& row : std::vector<Row>{{Status::idle, true, true, false},
                                           {Status::starting, false, false, true},
                                           {Status::listening, false, false, true},
                                           {Status::finishing, true, false, false},
                                           {Status::error, true, true, false}}) {
        model.setStatus(row.status);
        const auto* start = find<DSButton>("interp.start");
        EXPECT_EQ(start != nullptr, row.start) << int(row.status);
        if (start) {
            EXPECT_EQ(start->isEnabled(), row.startEnabled) << int(row.status);
        }
        EXPECT_EQ(find<DSButton>("interp.stop") != nullptr, row.stopAndMute) << int(row.status);
        EXPECT_EQ(find<DSIconButton>("interp.mute") != nullptr, row.stopAndMute) << int(row.status);
    }
}

TEST_F(InterpreterControlsTest, ButtonsActOnTheService) {
    QTest::mouseClick(find<DSButton>("interp.start"), Qt::LeftButton);
    // The click on start is only recorded here, so the test sets the status that brings up the
    // mute button.
    model.setStatus(Status::listening);
    auto* mute = find<DSIconButton>("interp.mute");
    EXPECT_FALSE(mute->buttonStyle().active);
    QTest::mouseClick(mute, Qt::LeftButton);
    // Muting may rebuild the row, so the button is fetched again before its new look is read.
    mute = find<DSIconButton>("interp.mute");
    EXPECT_TRUE(mute->buttonStyle().active);
    EXPECT_EQ(mute->accessibleName().toStdString(), text("interp.unmuteMe"));
    QTest::mouseClick(find<DSButton>("interp.stop"), Qt::LeftButton);
    // Start passes nothing: the service uses the source and languages chosen before.
    EXPECT_EQ(commands.calls, (std::vector<std::string>{"start - - -", "mute", "finishAndStop"}));
}

TEST_F(InterpreterControlsTest, SourcesOfferTheComputerTheDefaultMicrophoneAndEachDevice) {
    // Without devices there is no separator either, so the menu does not end in an empty section.
    const auto none = InterpreterControls::sourceOptions(state->ui(), {});
    ASSERT_EQ(none.size(), 2u);
    EXPECT_EQ(none[0].value, "system");
    EXPECT_EQ(none[0].title, text("interp.outsound"));
    EXPECT_EQ(none[1].value, "mic:default");
    EXPECT_EQ(none[1].title, text("interp.defaultMic"));

    const auto two = InterpreterControls::sourceOptions(state->ui(), {{"usb-1", "USB <b>Mic</b>"}, {"hdmi", "HDMI"}});
    // The two fixed entries, a separator and two devices. A device's value is "mic:" followed by
    // its id, the form in which the model keeps the source.
    ASSERT_EQ(two.size(), 5u);
    EXPECT_EQ(two[2].kind, DSOptionKind::separator);
    EXPECT_EQ(two[3].value, "mic:usb-1");
    EXPECT_EQ(two[3].title, "USB <b>Mic</b>");  // shown as written
    EXPECT_EQ(two[4].value, "mic:hdmi");
}

TEST_F(InterpreterControlsTest, AVanishedDeviceLeavesTheMenuWhileTheSourceKeepsIt) {
    model.source.set("mic:usb-1");
    controls.setDevices({{"usb-1", "USB Mic"}, {"hdmi", "HDMI"}});
    EXPECT_EQ(selects().front()->shownText(), "USB Mic");
    EXPECT_EQ(selects().front()->shownIcon(), "mic");
    controls.setDevices({{"hdmi", "HDMI"}});
    // The menu can no longer name the device, but the choice stays in the model and no command is
    // sent: a list of devices that changes must not switch the source by itself.
    EXPECT_NE(selects().front()->shownText(), "USB Mic");
    EXPECT_EQ(model.source(), "mic:usb-1");
    EXPECT_TRUE(commands.calls.empty());
    model.source.set("system");
    EXPECT_EQ(selects().front()->shownIcon(), "speaker.wave.2");
}

TEST_F(InterpreterControlsTest, TheMuteTooltipNamesTheHotkeyWhenThereIsOne) {
    const std::string hint = " — " + text("interp.muteMeHint");
    // Set empty on purpose, so the result does not depend on a default hotkey.
    state->settings().save({{"interpreterMuteHotkey", ""}});
    EXPECT_EQ(InterpreterControls::muteToolTip(state->ui(), state->settings(), false), text("interp.muteMe") + hint);
    EXPECT_EQ(InterpreterControls::muteToolTip(state->ui(), state->settings(), true), text("interp.unmuteMe") + hint);
    state->settings().save({{"interpreterMuteHotkey", "Ctrl+Alt+M"}});
    std::string caps;
    // The key names are joined without a separator, as the tooltip shows them in its brackets.
    for (const auto& cap : Hotkey::keycaps("Ctrl+Alt+M", state->ui().t())) caps += cap;
    EXPECT_EQ(InterpreterControls::muteToolTip(state->ui(), state->settings(), false),
              text("interp.muteMe") + hint + " (" + caps + ")");
    model.setStatus(Status::listening);
    // The button itself must carry the hotkey too, not just the function that builds the text.
    EXPECT_EQ(find<DSIconButton>("interp.mute")->toolTip().contains(QString::fromStdString(caps)), true);
}

TEST_F(InterpreterControlsTest, OnlyTheSourceLanguageCanBeDetected) {
    model.sourceLang.set("auto");
    // Index 1 is the source language and index 2 the target; index 0 is the audio source.
    EXPECT_EQ(selects()[1]->shownText(), text("interp.auto"));
    // The target menu has no automatic entry: "auto" matches nothing there.
    model.targetLang.set("auto");
    EXPECT_NE(selects()[2]->shownText(), text("interp.auto"));
}

}  // namespace
}  // namespace tolvex::test
