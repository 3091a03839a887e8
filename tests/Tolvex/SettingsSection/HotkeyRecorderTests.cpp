/*
 * Drives the hotkey field with made-up X11 key events and checks what it writes to the settings
 * draft, which hint or error it shows and whether it goes on recording. A test shows a field,
 * clicks its key button to start recording and sends presses to the window around it. The draft
 * and the hotkey center are shared by the fields of one test, so two fields can clash or take
 * recording from each other. The center counts pauses and resumes, because a started recording has
 * to pause the hotkeys once and resume them once.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include <optional>
#include <string>
#include <vector>

#include "Hotkeys/HotkeyCenter.hpp"
#include "SettingsSection/HotkeyRecorder.hpp"
#include "State/AppState.hpp"
#include "Tolvex/SettingsSection/SettingsPageFixture.hpp"
#include "support/FakeRegistrar.hpp"

namespace tolvex::test {
namespace {

// A center over the fake registrar that counts its pauses and resumes.
class CountingCenter : public HotkeyCenter {
public:
    // The base class does the real pausing, so isPaused() stays meaningful in the tests while the
    // overrides add their counts.
    explicit CountingCenter(FakeRegistrar& registrar) : HotkeyCenter(registrar.make()) {}
    void pause() override {
        ++pauses;
        HotkeyCenter::pause();
    }
    void resume() override {
        ++resumes;
        HotkeyCenter::resume();
    }
    int pauses = 0;
    int resumes = 0;
};

// X11 key codes (evdev + 8) and state bits of the keys pressed.
constexpr std::uint32_t kK = 45, kSpace = 65, kKeypad5 = 84, kEscape = 9, kBackspace = 22, kDelete = 119, kF5 = 71;
constexpr std::uint32_t kCtrl = 37, kAlt = 64, kShiftKey = 50, kSuper = 133;
// Names with k are keys that go down, names with s are bits of a press's state, which are combined
// with |. Ctrl+Shift+K is kK with the state 4 | 1 = 5.
constexpr std::uint32_t sShift = 1, sLock = 2, sControl = 4, sAlt = 8, sNumLock = 16, sSuper = 64;

struct Press {
    std::uint32_t keycode;
    // As in X11, the modifiers held just before the event: a modifier's own press does not hold
    // its bit yet, and its release still does.
    std::uint32_t state;
    int qtKey = Qt::Key_unknown;
    QEvent::Type type = QEvent::KeyPress;
};

struct Case {
    std::string name;
    std::vector<Press> presses;
    std::string value;                // the draft's value afterwards ("CommandOrControl+Alt+T" to start)
    // Empty when no hint may show.
    std::optional<std::string> hint;  // its text key
    bool recording;
};

const std::vector<Case> cases = {
    {"Ctrl+Shift+K", {{kK, sControl | sShift, Qt::Key_K}}, "CommandOrControl+Shift+K", {}, false},
    {"Ctrl+Alt+Space", {{kSpace, sControl | sAlt, Qt::Key_Space}}, "CommandOrControl+Alt+Space", {}, false},
    {"Super+K", {{kK, sSuper, Qt::Key_K}}, "Super+K", {}, false},
    {"Alt with keypad 5, Num Lock on", {{kKeypad5, sAlt | sNumLock, Qt::Key_5}}, "Alt+num5", {}, false},
    {"F5 alone", {{kF5, 0, Qt::Key_F5}}, "F5", {}, false},
    {"Ctrl+Backspace", {{kBackspace, sControl, Qt::Key_Backspace}}, "CommandOrControl+Backspace", {}, false},
    {"K with Caps Lock needs a modifier", {{kK, sLock, Qt::Key_K}}, "CommandOrControl+Alt+T", "hk.needsModifier", true},
    {"Shift+K needs a modifier", {{kK, sShift, Qt::Key_K}}, "CommandOrControl+Alt+T", "hk.needsModifier", true},
    {"Ctrl+Escape is unsupported",
     {{kEscape, sControl, Qt::Key_Escape}},
     "CommandOrControl+Alt+T",
     "hk.unsupported",
     true},
    {"Escape alone keeps the value", {{kEscape, 0, Qt::Key_Escape}}, "CommandOrControl+Alt+T", {}, false},
    {"Backspace alone clears", {{kBackspace, 0, Qt::Key_Backspace}}, "", {}, false},
    {"forward Delete alone clears", {{kDelete, 0, Qt::Key_Delete}}, "", {}, false},
    {"modifiers alone store nothing",
     {{kCtrl, 0, Qt::Key_Control}, {kShiftKey, sControl, Qt::Key_Shift}},
     "CommandOrControl+Alt+T",
     {},
     true},
    {"a refusal stays after a success",
     {{kK, 0, Qt::Key_K}, {kK, sAlt, Qt::Key_K}},
     "Alt+K",
     "hk.needsModifier",
     false},
};

class HotkeyRecorderTest : public SettingsPageFixture {
protected:
    void SetUp() override {
        start({{"grammarHotkey", "CommandOrControl+Alt+T"}});
        // Takes Ctrl+Alt+J in the center with an action that does nothing, so that a test can
        // press a combination that is already bound.
        center.bind("hotkey", "CommandOrControl+Alt+J", [] {});
    }
    HotkeyRecorder* field(const std::string& key = "grammarHotkey") {
        return shown(new HotkeyRecorder(state->ui(), state->shared(), state->settings(), *draft, key, center), 400);
    }
    void send(const Press& press) {
        // Qt's own modifiers stay empty and the real ones go in as native modifiers, beside the
        // native key code. A recorder that read event.modifiers() would see plain keys here and
        // fail the Ctrl cases.
        QKeyEvent event(press.type, press.qtKey, Qt::NoModifier, press.keycode, 0, press.state);
        // The event goes to the window and not to the field, so the recorder has to catch keys
        // that are not sent to it.
        QApplication::sendEvent(window.get(), &event);
    }
    void click(HotkeyRecorder* recorder) {
        QTest::mouseClick(recorder->keyButton(), Qt::LeftButton, {}, recorder->keyButton()->rect().center());
    }

    FakeRegistrar registrar;
    // Declared after the registrar, since members are built in order and the center is made from
    // it.
    CountingCenter center{registrar};
};

TEST_F(HotkeyRecorderTest, RecordsKeysByTheirPlaceAndRefusesWhatCannotBeAHotkey) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        draft->setText("grammarHotkey", "CommandOrControl+Alt+T");
        auto* recorder = field();
        // The center lives through all cases, so each case compares against the counts it started
        // with.
        const int pauses = center.pauses, resumes = center.resumes;
        click(recorder);
        EXPECT_TRUE(recorder->isRecording());
        EXPECT_TRUE(center.isPaused());
        for (const auto& press : c.presses) send(press);
        // A missing value reads as "-", so the clearing cases pass only with an empty string
        // really stored, not with the key gone.
        EXPECT_EQ(draft->value("grammarHotkey").value_or(nlohmann::json("-")), c.value);
        EXPECT_EQ(recorder->hint(), c.hint ? std::optional(state->ui().t()(*c.hint)) : std::nullopt);
        EXPECT_EQ(recorder->isRecording(), c.recording);
        // In the cases that store, clear or cancel, recording has ended already, so this second
        // stop must not resume again. In the others it is the stop that resumes.
        recorder->stop();
        EXPECT_EQ(center.pauses - pauses, 1);
        EXPECT_EQ(center.resumes - resumes, 1);
        EXPECT_FALSE(center.isPaused());
        window.reset();
    }
}

TEST_F(HotkeyRecorderTest, ShowsTheHeldModifiersUntilTheyAreReleased) {
    auto* recorder = field();
    click(recorder);
    send({kCtrl, 0, Qt::Key_Control});
    send({kShiftKey, sControl, Qt::Key_Shift});
    EXPECT_EQ(recorder->held(), (std::vector<std::string>{"Ctrl", "Shift"}));
    // The state is 4 | 1 = 5 here and still holds Shift, the key being let go. The recorder has to
    // take the released key out of the state, or Shift would stay shown.
    send({kShiftKey, sControl | sShift, Qt::Key_Shift, QEvent::KeyRelease});
    send({kCtrl, sControl, Qt::Key_Control, QEvent::KeyRelease});
    EXPECT_TRUE(recorder->held().empty());
    EXPECT_EQ(draft->value("grammarHotkey").value_or(nlohmann::json("")), "CommandOrControl+Alt+T");
    // Shown as held again, so releasing the earlier modifiers did not end the recording.
    send({kSuper, 0, Qt::Key_Super_L});
    EXPECT_EQ(recorder->held(), std::vector<std::string>{"Super"});
}

TEST_F(HotkeyRecorderTest, OneFieldRecordsAtATimeAndLeavingResumes) {
    auto* first = field();
    auto* second = new HotkeyRecorder(state->ui(), state->shared(), state->settings(), *draft, "hotkey", center,
                                      first->parentWidget());
    second->show();
    click(first);
    // Starting the second field stops the first: the pauses go from 1 to 2 and the first field's
    // resume makes 1, which leaves the center paused for the second.
    click(second);
    EXPECT_FALSE(first->isRecording());
    EXPECT_TRUE(second->isRecording());
    EXPECT_EQ(center.pauses, 2);
    EXPECT_EQ(center.resumes, 1);
    // Deleted while it records. Its destructor has to resume, or the hotkeys would stay paused
    // with no field left to end that.
    delete second;
    EXPECT_EQ(center.resumes, 2);
    EXPECT_FALSE(center.isPaused());
}

TEST_F(HotkeyRecorderTest, NamesTheClashingHotkeyAndTheSavedValuesProblem) {
    auto* recorder = field();
    click(recorder);
    // The translate hotkey's own combination, pressed while recording, records it instead of firing.
    draft->setText("hotkey", "CommandOrControl+Alt+J");
    send({44, sControl | sAlt, Qt::Key_J});
    EXPECT_EQ(draft->value("grammarHotkey").value_or(nlohmann::json("")), "CommandOrControl+Alt+J");
    // The clash is reported but not refused: the value above is stored, and the error names the
    // other hotkey that holds it.
    EXPECT_EQ(recorder->error(), state->ui().t()("hk.duplicate", {{"name", state->ui().t()("settings.hk.translate")}}));
    EXPECT_EQ(recorder->message(), *recorder->error());
}

TEST_F(HotkeyRecorderTest, ShowsTheSavedValuesBindingProblemUntilItIsEdited) {
    // Set before the binding, so that the registration of the saved value fails.
    registrar.refuseAll = true;
    center.bind("grammarHotkey", "CommandOrControl+Alt+T", [] {});
    // A draft of its own, so the edit below stays out of the settings and the bound value remains
    // the one that failed.
    SettingsDraft waiting(state->settings());  // saves only when told
    HotkeyRecorder recorder(state->ui(), state->shared(), state->settings(), waiting, "grammarHotkey", center);
    EXPECT_EQ(recorder.error(), state->ui().t()("hk.taken"));
    EXPECT_EQ(recorder.message(), state->ui().t()("hk.taken"));
    // An edit that is not the bound value yet shows no registration problem.
    waiting.setText("grammarHotkey", "CommandOrControl+Alt+U");
    EXPECT_EQ(recorder.error(), std::nullopt);
}

TEST_F(HotkeyRecorderTest, OffersResetAndClearOnlyForAValueOffItsDefault) {
    auto* recorder = field("dictationHotkey");
    EXPECT_TRUE(recorder->resetButton()->isHidden());
    EXPECT_TRUE(recorder->clearButton()->isHidden());
    click(recorder);
    send({kK, sControl, Qt::Key_K});
    EXPECT_FALSE(recorder->resetButton()->isHidden());
    EXPECT_FALSE(recorder->clearButton()->isHidden());
    QTest::mouseClick(recorder->resetButton(), Qt::LeftButton, {}, recorder->resetButton()->rect().center());
    EXPECT_EQ(draft->value("dictationHotkey").value_or(nlohmann::json("")), "CommandOrControl+Shift+Space");
    EXPECT_TRUE(recorder->resetButton()->isHidden());
}

}  // namespace
}  // namespace tolvex::test
