/*
 * Checks a dictation button and the watch that feeds it, using a service that records presses
 * instead of dictating. The service has one `changed` callback slot. A `DictationWatch` takes that
 * slot, still calls the callback it found there, and passes each change on as a Qt signal that the
 * button follows. The tests set phase and availability on the service, call `changed()`
 * themselves, and then read the button or the counters. Several watches can share the slot, so the
 * last two tests cover how they give it back.
 */
#include <QApplication>
#include <gtest/gtest.h>

#include <memory>
#include <tuple>

#include "Dictation/DictationService.hpp"
#include "Kit/A/Spinner.hpp"
#include "PageKit/DictationWatch.hpp"
#include "PageKit/TextCardTools.hpp"
#include "Tolvex/State/AppStateFixture.hpp"
#include "support/qt/KitFixture.hpp"
#include "support/qt/PlainText.hpp"

namespace tolvex::test {
namespace {

using Phase = DictationService::Phase;

// A dictation service whose availability the test sets and whose presses it counts.
class PressedDictation : public DictationService {
public:
    explicit PressedDictation(AppState& state)
        : DictationService(state.ui(), state.settings(), state.models(), state.records(), state.links(), state.shared(),
                           nullptr) {}
    bool isAvailable() const override { return available; }
    // Keeps the argument as it came, so a press that names the main window (`true`) stays distinct
    // from one that names nothing (`nullopt`). The phase does not move on a press.
    void toggle(std::optional<bool> intoMainWindow) override { presses.push_back(intoMainWindow); }
    bool available = true;
    std::vector<std::optional<bool>> presses;
};

class MicButtonTest : public AppStateFixture {
protected:
    // Both bodies run while `state` and `service` exist: members are built before a constructor
    // body and destroyed after a destructor body.
    MicButtonTest() { resetKit(); }
    ~MicButtonTest() override { resetKit(); }

    std::unique_ptr<CountingState> state = make();
    // Must stay below `state`: members are built in the order they are declared, and this one
    // dereferences `state`.
    PressedDictation service{*state};
};

TEST_F(MicButtonTest, TheButtonFollowsThePhaseAndDictatesIntoTheMainWindow) {
    struct Case {
        Phase phase;
        bool available;
        std::string icon;
        bool on, spinner, enabled;
        std::string tip;
    };
    // Recording is the one phase that turns the button on, and transcribing the one that disables
    // it and trades the icon for the spinner. An error looks just like idle. Without an available
    // service the button stays enabled and only the tip changes.
    const Case cases[] = {
        {Phase::idle, true, "mic", false, false, true, "Dictate (" + service.hotkeyLabel() + ")"},
        {Phase::recording, true, "stop", true, false, true, "Stop dictation"},
        {Phase::transcribing, true, "", false, true, false, "Dictate (" + service.hotkeyLabel() + ")"},
        {Phase::error, true, "mic", false, false, true, "Dictate (" + service.hotkeyLabel() + ")"},
        {Phase::idle, false, "mic", false, false, true, "Set up dictation"},
    };
    DictationWatch watch(service);
    MicButton button(state->ui(), state->settings(), watch);
    // `isVisible()` on the spinner is true only when its parents are shown too, so the button has
    // to be on screen.
    button.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.phase));
        service.available = c.available;
        service.setPhase(c.phase);
        service.changed();  // an availability change alone tells nothing; the settings save would
        QApplication::processEvents();
        EXPECT_EQ(button.iconName(), c.icon);
        EXPECT_EQ(button.buttonStyle().on, c.on);
        EXPECT_EQ(button.spinner()->isVisible(), c.spinner);
        EXPECT_EQ(button.isEnabled(), c.enabled);
        EXPECT_EQ(plainText(button.toolTip()), c.tip);
        EXPECT_EQ(button.accessibleName(), "Dictate here");
    }
    service.setPhase(Phase::idle);
    button.click();
    // The last row left `available` false, so this also shows that a press reaches `toggle(true)`
    // while dictation is not set up.
    EXPECT_EQ(service.presses, (std::vector<std::optional<bool>>{true}));
}

TEST_F(MicButtonTest, TheWatchGivesTheServicesSlotBack) {
    int before = 0;
    // Set before the watch is made, so that the watch finds a callback in the slot and has to keep
    // calling it.
    service.changed = [&] { ++before; };
    {
        DictationWatch watch(service);
        int told = 0;
        QObject::connect(&watch, &DictationWatch::changed, [&] { ++told; });
        service.changed();
        EXPECT_EQ(told, 1);
        EXPECT_EQ(before, 1);
    }
    service.changed();
    // With the watch gone the call goes straight to the counter: 1 becomes 2.
    EXPECT_EQ(before, 2);
}

// A page's watch may go before or after one made earlier, as windows close in any order: the watches left are
// still told, and the slot comes back only when the last one goes.
TEST_F(MicButtonTest, WatchesMayGoInAnyOrder) {
    int before = 0;
    service.changed = [&] { ++before; };
    auto first = std::make_unique<DictationWatch>(service);
    auto second = std::make_unique<DictationWatch>(service);
    int toldFirst = 0;
    int toldSecond = 0;
    QObject::connect(first.get(), &DictationWatch::changed, [&] { ++toldFirst; });
    QObject::connect(second.get(), &DictationWatch::changed, [&] { ++toldSecond; });
    service.changed();
    EXPECT_EQ(std::tuple(before, toldFirst, toldSecond), std::tuple(1, 1, 1));

    first.reset();  // the earlier one goes first
    service.changed();
    EXPECT_EQ(std::tuple(before, toldSecond), std::tuple(2, 2));

    auto third = std::make_unique<DictationWatch>(service);
    int toldThird = 0;
    QObject::connect(third.get(), &DictationWatch::changed, [&] { ++toldThird; });
    // Runs inside the dispatch of `changed()`, after the counting slot connected to `second`
    // earlier, as Qt calls slots in connection order. `third` is destroyed before its turn, so
    // `toldThird` must stay 0 and the dispatch must not touch the dead watch.
    QObject::connect(second.get(), &DictationWatch::changed, [&] { third.reset(); });  // ends a later watch
    service.changed();
    EXPECT_EQ(std::tuple(before, toldSecond, toldThird), std::tuple(3, 3, 0));
    second.reset();
    service.changed();
    // No watch is left, and the counter set at the start is back in the slot alone: 3 becomes 4.
    EXPECT_EQ(before, 4);
}

}  // namespace
}  // namespace tolvex::test
