/*
 * Runs scripted sequences of bind, release, pause and resume on a HotkeyCenter backed by a
 * FakeRegistrar, which logs the calls it gets and can refuse chosen keys. The table cases compare
 * two things after the steps: that log, and the center's state printed by describe as one line. In
 * the table no handler is installed, so it covers bookkeeping alone. The tests after it hand ids
 * to the installed handler to see which action runs, then check how refusals are reported, with
 * the fake and with the X11 registrar when DISPLAY is unset.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Hotkeys/HotkeyCenter.hpp"
#include "Hotkeys/X11HotkeyRegistrar.hpp"
#include "support/FakeRegistrar.hpp"
#include "support/TestPaths.hpp"

namespace tolvex::test {
namespace {

// The center's whole bookkeeping in one line.
std::string describe(const HotkeyCenter& center) {
    // The table compares this text literally, so a change of wording or spacing here must be
    // repeated in each expected state. One binding of Ctrl+K reads "refs 100; ids 1; next 2;
    // escape -; problems".
    std::string text = "refs";
    for (const auto ref : center.refs()) text += " " + std::to_string(ref);
    text += "; ids";
    for (const auto id : center.actionIds()) text += " " + std::to_string(id);
    text += "; next " + std::to_string(center.nextId());
    // Escape's ref is kept outside refs(), though its action id does appear among the ids. A dash
    // means that no Escape grab is held.
    text += "; escape " + (center.escapeRef() ? std::to_string(*center.escapeRef()) : std::string("-"));
    text += "; problems";
    // The problems are a map sorted by name, so the expected texts list dictationHotkey before
    // hotkey whatever the order of the bind calls.
    for (const auto& [name, problem] : center.problems()) text += " " + name + "=" + problem;
    text += center.isPaused() ? "; paused" : "";
    return text;
}

// One row of the table. The steps get a fresh center and registrar, and both the calls and the
// state must match exactly, order included.
struct HotkeyCase {
    std::string name;
    std::function<void(HotkeyCenter& center, FakeRegistrar& registrar)> steps;
    std::vector<std::string> calls;  // the registrar's log
    std::string state;
};

// The table delivers no presses, so its bindings need an action that exists but does nothing.
const auto none = [] {};

// Ctrl+K is the key code 40 with the Control mask 4096, Alt+D the key code 2 with the Option mask 2048.
const std::vector<HotkeyCase> cases = {
    {"an absent or empty accelerator binds nothing and notes nothing",
     [](HotkeyCenter& c, FakeRegistrar&) {
         c.bind("hotkey", std::nullopt, none);
         // Neither call spends an id: the next one is still 1 and the registrar is not asked.
         c.bind("grammarHotkey", "", none);
     },
     {},
     "refs; ids; next 1; escape -; problems"},
    {"a bound name gets the next id",
     [](HotkeyCenter& c, FakeRegistrar&) {
         c.bind("hotkey", "Ctrl+K", none);
         // Spaces and letter case do not matter: this registers the same 2/2048 as "Alt+D".
         c.bind("grammarHotkey", " alt + d ", none);
     },
     {"register 40/4096 #1", "register 2/2048 #2"},
     "refs 100 101; ids 1 2; next 3; escape -; problems"},
    {"refused: taken and the id used up; unparseable: invalid without an id",
     [](HotkeyCenter& c, FakeRegistrar& r) {
         // A refused registration still uses up its id, while an accelerator that does not parse
         // never reaches the registrar. Of these four binds the first takes id 1 and the last id
         // 2, which leaves 3 as the next.
         r.refuseAll = true;
         c.bind("hotkey", "Ctrl+K", none);
         c.bind("grammarHotkey", "Ctrl+Banana", none);
         // Two keys besides the modifier make the accelerator invalid.
         c.bind("interpreterHotkey", "Ctrl+K+D", none);
         c.bind("dictationHotkey", "Alt+D", none);
     },
     {"register 40/4096 #1", "register 2/2048 #2"},
     "refs; ids; next 3; escape -; problems dictationHotkey=taken grammarHotkey=invalid hotkey=taken "
     "interpreterHotkey=invalid"},
    {"the same name twice registers both",
     [](HotkeyCenter& c, FakeRegistrar&) {
         c.bind("hotkey", "Ctrl+K", none);
         // A second bind under the same name does not release the first: refs 100 and 101 are both
         // held. A caller that wants to replace a binding has to release the old one first.
         c.bind("hotkey", "Alt+D", none);
     },
     {"register 40/4096 #1", "register 2/2048 #2"},
     "refs 100 101; ids 1 2; next 3; escape -; problems"},
    {"unbindAll releases the named ones and keeps Escape",
     [](HotkeyCenter& c, FakeRegistrar&) {
         c.bind("hotkey", "Ctrl+K", none);
         c.bindEscape(none);
         c.bind("grammarHotkey", "Ctrl+Banana", none);
         // The release gives back ref 100 and clears the noted problem as well. Escape keeps ref
         // 101 and its action 999999, and the next id stays at 2 instead of starting over.
         c.unbindAll();
     },
     {"register 40/4096 #1", "register 53/0 #999999", "unregister 100"},
     "refs; ids 999999; next 2; escape 101; problems"},
    {"after unbindEscape the release leaves no action",
     [](HotkeyCenter& c, FakeRegistrar&) {
         c.bindEscape(none);
         c.unbindEscape();
         c.bind("hotkey", "Ctrl+K", none);
         // Ref 100 already went back in unbindEscape, so releaseAll unregisters 101 alone. A
         // second "unregister 100" in the log would mean that the Escape ref had not been
         // forgotten.
         c.releaseAll();
     },
     {"register 53/0 #999999", "unregister 100", "register 40/4096 #1", "unregister 101"},
     "refs; ids; next 2; escape -; problems"},
    {"bindEscape replaces an earlier Escape binding's action and keeps its grab",
     [](HotkeyCenter& c, FakeRegistrar&) {
         c.bindEscape(none);
         // The log holds a single registration: while the grab is held, only the action is
         // exchanged.
         c.bindEscape(none);
     },
     {"register 53/0 #999999"},
     "refs; ids 999999; next 1; escape 100; problems"},
    {"bindEscape after a refused Escape tries the grab again",
     [](HotkeyCenter& c, FakeRegistrar& r) {
         // 53 is the key code Escape is registered with, as the log below shows.
         r.refused = {53};
         c.bindEscape(none);
         r.refused = {};
         // The refused attempt left no ref behind, so this one calls the registrar again and gets
         // 100, the first ref handed out.
         c.bindEscape(none);
     },
     {"register 53/0 #999999", "register 53/0 #999999"},
     "refs; ids 999999; next 1; escape 100; problems"},
    {"a refused Escape binds nothing",
     [](HotkeyCenter& c, FakeRegistrar& r) {
         r.refused = {53};
         // Unlike a refused named binding, a refused Escape adds nothing to the problems. The
         // missing escape ref is what tells that it failed.
         c.bindEscape(none);
     },
     {"register 53/0 #999999"},
     "refs; ids; next 1; escape -; problems"},
    {"pause twice is pause once; its problems stay while paused",
     [](HotkeyCenter& c, FakeRegistrar& r) {
         r.refused = {2};
         c.bind("hotkey", "Ctrl+K", none);
         c.bind("grammarHotkey", "Alt+D", none);
         c.bind("dictationHotkey", "Ctrl+Banana", none);
         c.pause();
         // The second pause must not unregister again or lose the remembered bindings. Alt+D was
         // refused and has no ref, so 100 is the one ref to give back.
         c.pause();
     },
     {"register 40/4096 #1", "register 2/2048 #2", "unregister 100"},
     "refs; ids; next 3; escape -; problems dictationHotkey=invalid grammarHotkey=taken; paused"},
    {"resume without pause does nothing",
     [](HotkeyCenter& c, FakeRegistrar&) {
         c.bind("hotkey", "Ctrl+K", none);
         // Had resume replayed the bindings without a pause, a second "register 40/4096" would be
         // in the log.
         c.resume();
     },
     {"register 40/4096 #1"},
     "refs 100; ids 1; next 2; escape -; problems"},
    {"resume binds the paused bindings afresh, empty ones too, and recomputes the problems",
     [](HotkeyCenter& c, FakeRegistrar& r) {
         r.refused = {2};
         c.bind("hotkey", "Ctrl+K", none);
         c.bind("grammarHotkey", "Alt+D", none);
         c.bind("inlineCheckHotkey", "", none);
         c.pause();
         // The refusals are swapped during the pause: Ctrl+K, which was bound, is now refused, and
         // Alt+D, which was refused, is free. The bindings get the new ids 3 and 4. Id 3 is spent
         // on the refusal, so ref 101 belongs to id 4 and the old "taken" of grammarHotkey is
         // gone.
         r.refused = {40};
         c.resume();
         // The empty binding made no grab but is still remembered, in the order of binding. A
         // failed ASSERT leaves this lambda alone, before the index below could run past the end;
         // the comparisons in the test still follow.
         ASSERT_EQ(c.bindings().size(), 3u);
         EXPECT_EQ(c.bindings()[2].name, "inlineCheckHotkey");
     },
     {"register 40/4096 #1", "register 2/2048 #2", "unregister 100", "register 40/4096 #3", "register 2/2048 #4"},
     "refs 101; ids 4; next 5; escape -; problems hotkey=taken"},
    {"unbindAll and new bindings during a pause: resume binds only the new ones",
     [](HotkeyCenter& c, FakeRegistrar&) {
         c.bind("hotkey", "Ctrl+K", none);
         c.pause();
         // This also drops the Ctrl+K remembered by the pause, so resume does not bring it back.
         // Alt+D gets id 2, because neither the pause nor the release restarts the count.
         c.unbindAll();
         c.bind("hotkey", "Alt+D", none);
         c.resume();
     },
     {"register 40/4096 #1", "unregister 100", "register 2/2048 #2"},
     "refs 101; ids 2; next 3; escape -; problems"},
    {"Escape survives a pause and a resume",
     [](HotkeyCenter& c, FakeRegistrar&) {
         c.bindEscape(none);
         // The log shows no unregister: a pause releases the named bindings but not Escape, which
         // keeps ref 100 throughout.
         c.pause();
         c.resume();
     },
     {"register 53/0 #999999"},
     "refs; ids 999999; next 1; escape 100; problems"},
};

TEST(HotkeyCenter, Bookkeeping) {
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // New for each case, so that refs count from 100 and ids from 1 in every expected text.
        // Declared before the center, the registrar is also destroyed after it.
        FakeRegistrar registrar;
        HotkeyCenter center(registrar.make(), false);
        test.steps(center, registrar);
        // Compared while the center still exists, so calls made by its destruction are not part of
        // the expected log.
        EXPECT_EQ(registrar.log, test.calls);
        EXPECT_EQ(describe(center), test.state);
    }
}

// A press runs the action filed under its id; an id without one does nothing. Only a listening center installs
// its handler.
TEST(HotkeyCenter, PressesReachTheirActions) {
    FakeRegistrar registrar;
    std::function<void(std::uint32_t)> handler;
    auto live = registrar.make();
    // Replaces the fake's own listen, so that the test sees both the handler being installed and
    // its removal, which arrives as an empty function.
    live.listen = [&](std::function<void(std::uint32_t)> installed) { handler = std::move(installed); };
    {
        // The inner scope ends the center's life before the check that the handler is gone.
        HotkeyCenter center(live, true);
        ASSERT_TRUE(handler);
        std::vector<std::string> pressed;
        center.bind("hotkey", "Ctrl+K", [&] { pressed.push_back("hotkey"); });
        center.bindEscape([&] { pressed.push_back("escape"); });
        handler(1);
        // Neither 0 nor 7 was given to a binding, so these presses must add nothing to the list.
        handler(0);
        handler(7);
        handler(HotkeyCenter::escapeId);
        // Bound again over its held grab, Escape runs the new action only.
        center.bindEscape([&] { pressed.push_back("escape again"); });
        handler(HotkeyCenter::escapeId);
        EXPECT_EQ(pressed, (std::vector<std::string>{"hotkey", "escape", "escape again"}));
    }
    EXPECT_FALSE(handler);  // removed with the center

    FakeRegistrar unheard;
    HotkeyCenter quiet(unheard.make(), false);
    EXPECT_EQ(unheard.log, std::vector<std::string>{});
}

// A back end may still deliver a press of a binding already released (the X11 one drops those itself): ids are
// never handed out twice, so such a press runs nothing, across unbindAll, pause and resume. Escape's action stays
// reachable while paused.
TEST(HotkeyCenter, LatePressesOfReleasedBindingsRunNothing) {
    FakeRegistrar registrar;
    HotkeyCenter center(registrar.make(), true);
    std::string ran;
    // Clears the result first, so that it returns what this one press ran and not what an earlier
    // press left behind.
    const auto press = [&](std::uint32_t id) {
        ran.clear();
        registrar.handler(id);
        return ran;
    };
    center.bind("hotkey", "Ctrl+K", [&] { ran = "old"; });  // id 1
    center.bindEscape([&] { ran = "escape"; });
    center.unbindAll();
    center.bind("hotkey", "Alt+D", [&] { ran = "new"; });  // id 2
    EXPECT_EQ(press(1), "");
    EXPECT_EQ(press(2), "new");
    center.pause();
    // The pause has taken the action of id 2 away, although the binding itself is remembered for
    // resume.
    EXPECT_EQ(press(2), "");
    EXPECT_EQ(press(HotkeyCenter::escapeId), "escape");
    center.resume();  // id 3
    // Alt+D is bound again, but under id 3. A press still on its way from before the pause carries
    // 2 and so finds no action.
    EXPECT_EQ(press(2), "");
    EXPECT_EQ(press(3), "new");
}

// Without a display the live registrar refuses every registration, Escape too; no other program holds them.
TEST(HotkeyCenter, WithoutXEveryRegistrationIsRefused) {
    // Set before the registrar is made, so that it finds no display to connect to.
    ScopedEnv display("DISPLAY", std::nullopt);
    HotkeyCenter center(x11HotkeyRegistrar(), true);
    center.bind("hotkey", "Ctrl+K", none);
    center.bindEscape(none);
    // The failed bind is noted as "taken" and uses up id 1, just like a refusal by a running
    // desktop. What tells the two apart is held, which is false here.
    EXPECT_EQ(describe(center), "refs; ids; next 2; escape -; problems hotkey=taken");
    EXPECT_FALSE(center.held("hotkey"));
}

// A key is held by another program only when the desktop, reached, refused it; one that does not parse, one bound
// and one never bound are not; a release forgets it.
TEST(HotkeyCenter, AKeyIsHeldOnlyWhereTheDesktopRefusedIt) {
    FakeRegistrar registrar;
    // The set holds key codes, not ids, so Ctrl+Alt+G on another key is let through.
    registrar.refused = {16};  // Y's stored code
    HotkeyCenter center(registrar.make(), false);
    center.bind("hotkey", "Ctrl+Alt+Y", none);
    center.bind("grammarHotkey", "Ctrl+Alt+G", none);
    center.bind("inlineCheckHotkey", "Nonsense+", none);
    EXPECT_TRUE(center.held("hotkey"));
    EXPECT_FALSE(center.held("grammarHotkey"));
    EXPECT_FALSE(center.held("inlineCheckHotkey"));
    EXPECT_FALSE(center.held("dictationHotkey"));
    center.unbindAll();
    EXPECT_FALSE(center.held("hotkey"));
}

}  // namespace
}  // namespace tolvex::test
