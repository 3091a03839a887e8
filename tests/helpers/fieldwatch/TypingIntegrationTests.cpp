#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <thread>

#include "FieldwatchHarness.hpp"
#include "KeyboardMapping.hpp"
#include "Platform/X11Desktop.hpp"

namespace tolvex::test {
namespace {

bool holdsText(const json& context) { return !context.value("text", "").empty(); }

// The layouts of the display's keyboard, the active group and Caps Lock, as the user left them.
struct Keyboard {
    std::string layouts = "us";
    int group = 0;
    bool capsLock = false;

    bool operator==(const Keyboard&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Keyboard& keyboard) {
    return out << keyboard.layouts << " group " << keyboard.group << (keyboard.capsLock ? " Caps Lock" : "");
}

// The active group and Caps Lock of the core keyboard now.
Keyboard keyboardState(const std::string& layouts) {
    Keyboard keyboard{layouts};
    Display* display = XOpenDisplay(nullptr);
    if (!display) return keyboard;
    XkbStateRec state{};
    XkbGetState(display, XkbUseCoreKbd, &state);
    keyboard.group = state.locked_group;
    keyboard.capsLock = (state.locked_mods & LockMask) != 0;
    XCloseDisplay(display);
    return keyboard;
}

// Sets the display's keyboard as the user has it; true when it took.
bool setKeyboard(const DesktopFixture& desktop, const Keyboard& keyboard) {
    ChildProcess setxkbmap("setxkbmap", {"-layout", keyboard.layouts},
                           {.environment = {}, .output = desktop.folder() / "setxkbmap.log"});
    if (setxkbmap.wait() != 0) return false;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    XkbLockGroup(display, XkbUseCoreKbd, static_cast<unsigned>(keyboard.group));
    XkbLockModifiers(display, XkbUseCoreKbd, LockMask, keyboard.capsLock ? LockMask : 0);
    XSync(display, False);
    XCloseDisplay(display);
    return keyboardState(keyboard.layouts) == keyboard;
}

// The test application with one field in focus, fieldwatch with the field inspected (so that it knows the
// target application), and the user at the keyboard, set up as `keyboard` says before the application starts.
struct Typing {
    explicit Typing(const std::vector<std::string>& appArguments, const Keyboard& keyboard = {})
        : keyboardSet(setKeyboard(desktop, keyboard)),
          app(desktop, appArguments),
          fieldwatch({"--include-parent"}, {{"TOLVEX_DEBUG", "1"}}) {
        EXPECT_TRUE(fieldwatch.nextOfType("ready"));
        inspected = fieldwatch.inspectUntil(holdsText);
        user.focus(app.window());
    }

    void type(int backspaces, const std::string& text) {
        fieldwatch.send("TYPE:" + std::to_string(backspaces) + ":" + text::encodeBase64(text));
    }

    std::string transcript() { return fieldwatch.transcript() + "--- app:\n" + app.log(); }

    std::string debugLog() const { return readFile(desktop.stateHome() / "Tolvex" / "debug.log"); }

    DesktopFixture desktop;
    bool keyboardSet;
    TextApp app;
    FieldwatchProcess fieldwatch;
    std::optional<json> inspected;
    DesktopUser user;
};

TEST(FieldwatchTyping, TypesTextOutsideTheLayoutAndSurrogatePairs) {
    Typing typing({"--field", "line", "--text", "Hi "});
    ASSERT_TRUE(typing.inspected) << typing.transcript();
    // Latin letters, Latin-1 with and without a key, the euro sign and an emoji have no key in the US layout.
    const std::string text =
        "Gr\xC3\xBC\xC3\x9F"
        "e \xE2\x82\xAC"
        "5 \xF0\x9F\x98\x80!";
    typing.type(0, text);
    EXPECT_TRUE(typing.app.waitForText("line", "Hi " + text)) << typing.transcript();
    // AT-SPI reads back what the application holds, the caret after the emoji in UTF-16 units.
    auto context = typing.fieldwatch.inspect("after");
    ASSERT_TRUE(context) << typing.transcript();
    EXPECT_EQ((*context)["text"], "Hi " + text);
    EXPECT_EQ((*context)["cursor"], 15);
}

// 120 distinct CJK ideographs, more than there are spare keycodes.
std::string distinctIdeographs() {
    std::u32string ideographs;
    for (char32_t i = 0; i < 120; ++i) ideographs += static_cast<char32_t>(0x4E00 + i * 37);
    std::string utf8;
    for (char32_t c : ideographs) {
        utf8 += static_cast<char>(0xE0 | (c >> 12));
        utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
    return utf8;
}

const std::string russian = "Съешь же ещё этих мягких французских булок, да выпей чаю.";
const std::string latin = " Hello World, Grüße!";
const std::string emoji = " 😀👍";

struct KeyboardCase {
    const char* name;
    Keyboard keyboard;
    std::string text;
};

void PrintTo(const KeyboardCase& test, std::ostream* out) { *out << test.name << " (" << test.keyboard << ")"; }

class FieldwatchTypingKeyboards : public testing::TestWithParam<KeyboardCase> {};

// Whatever the layout group and Caps Lock, the field receives exactly the text, and the keyboard is left as
// the user had it.
TEST_P(FieldwatchTypingKeyboards, TheFieldGetsExactlyTheText) {
    const KeyboardCase& test = GetParam();
    Typing typing({"--field", "line", "--text", "="}, test.keyboard);
    ASSERT_TRUE(typing.keyboardSet) << readFile(typing.desktop.folder() / "setxkbmap.log");
    ASSERT_TRUE(typing.inspected) << typing.transcript();
    typing.type(0, test.text);
    EXPECT_TRUE(typing.app.waitForText("line", "=" + test.text, 20s))
        << "got: " << (typing.app.field("line") ? typing.app.field("line")->text : "") << "\n"
        << typing.transcript();
    EXPECT_EQ(keyboardState(test.keyboard.layouts), test.keyboard);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FieldwatchTypingKeyboards,
    testing::Values(KeyboardCase{"CapsLockOff", {"us", 0, false}, latin + " " + russian + emoji},
                    KeyboardCase{"CapsLockOn", {"us", 0, true}, latin + " " + russian + emoji},
                    KeyboardCase{"SecondLayoutFirstGroup", {"us,ru", 0, false}, latin + " " + russian + emoji},
                    KeyboardCase{"SecondLayoutSecondGroup", {"us,ru", 1, false}, latin + " " + russian + emoji},
                    KeyboardCase{"SecondGroupWithCapsLock", {"us,ru", 1, true}, latin + " " + russian + emoji},
                    KeyboardCase{"ManyDistinctIdeographs", {"us", 0, false}, distinctIdeographs()}),
    [](const auto& info) { return std::string(info.param.name); });

// Far more characters outside the layout than there are spare keycodes, typed in one go on a second layout group
// with Caps Lock on: the spares are lent over and over, each time after the application has answered that it
// has the keys typed with them, and the field gets exactly the text.
TEST(FieldwatchTyping, ManyCharactersOutsideTheLayoutArriveExactlyAndTheKeyboardStaysAsItWas) {
    const Keyboard keyboard{"us,ru", 1, true};
    Typing typing({"--field", "line", "--text", "="}, keyboard);
    ASSERT_TRUE(typing.keyboardSet) << readFile(typing.desktop.folder() / "setxkbmap.log");
    ASSERT_TRUE(typing.inspected) << typing.transcript();
    const std::string text = charactersOutsideTheLayout();
    typing.type(0, text);
    EXPECT_TRUE(typing.app.waitForText("line", "=" + text, 20s))
        << "got: " << (typing.app.field("line") ? typing.app.field("line")->text : "") << "\n"
        << typing.transcript();
    EXPECT_EQ(keyboardState(keyboard.layouts), keyboard);
    EXPECT_EQ(typing.debugLog().find("did not answer the ping"), std::string::npos) << typing.debugLog();
}

TEST(FieldwatchTyping, SpareKeycodesGetTheirEmptyMappingBack) {
    Typing typing({"--field", "line", "--text", "="});
    ASSERT_TRUE(typing.inspected) << typing.transcript();
    constexpr unsigned long euro = XK_EuroSign;
    constexpr unsigned long grinning = 0x0101F600;
    ASSERT_FALSE(keyboardMakes(euro));
    typing.type(0, "\xE2\x82\xAC");
    ASSERT_TRUE(typing.app.waitForText("line", "=\xE2\x82\xAC")) << typing.transcript();
    // Given back a little after its last use...
    EXPECT_TRUE(waitFor([&] { return !keyboardMakes(euro); }, 10s));
    // ...and at once when fieldwatch quits.
    typing.type(0, "\xF0\x9F\x98\x80");
    ASSERT_TRUE(typing.app.waitForText("line", "=\xE2\x82\xAC\xF0\x9F\x98\x80")) << typing.transcript();
    typing.fieldwatch.send("QUIT");
    EXPECT_EQ(typing.fieldwatch.exitStatus(), 0);
    EXPECT_FALSE(keyboardMakes(grinning));
}

class FieldwatchEndingSignal : public testing::TestWithParam<int> {};

// A signal that ends fieldwatch gives the lent keycodes back before it goes.
TEST_P(FieldwatchEndingSignal, GivesTheSpareKeycodesBack) {
    Typing typing({"--field", "line", "--text", "="});
    ASSERT_TRUE(typing.inspected) << typing.transcript();
    typing.type(0, "€");
    ASSERT_TRUE(typing.app.waitForText("line", "=€")) << typing.transcript();
    ASSERT_TRUE(keyboardMakes(XK_EuroSign));
    ::kill(typing.fieldwatch.pid(), GetParam());
    EXPECT_EQ(typing.fieldwatch.exitStatus(), 128 + GetParam());
    EXPECT_FALSE(keyboardMakes(XK_EuroSign));
}

INSTANTIATE_TEST_SUITE_P(Signals, FieldwatchEndingSignal, testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// The keycodes that a killed fieldwatch left lent are given back by the next one when it starts.
TEST(FieldwatchTyping, TheNextStartGivesBackTheSpareKeycodesOfAKilledOne) {
    Typing typing({"--field", "line", "--text", "="});
    ASSERT_TRUE(typing.inspected) << typing.transcript();
    typing.type(0, "€");
    ASSERT_TRUE(typing.app.waitForText("line", "=€")) << typing.transcript();
    const auto record = typing.desktop.folder() / "runtime" /
                        ("tolvex-fieldwatch-" + std::to_string(typing.fieldwatch.pid()) + ".json");
    ASSERT_TRUE(std::filesystem::exists(record));
    ::kill(typing.fieldwatch.pid(), SIGKILL);
    ASSERT_TRUE(typing.fieldwatch.exitStatus());
    ASSERT_TRUE(keyboardMakes(XK_EuroSign));

    FieldwatchProcess next;
    EXPECT_TRUE(next.nextOfType("ready"));
    EXPECT_FALSE(keyboardMakes(XK_EuroSign));
    EXPECT_FALSE(std::filesystem::exists(record));
}

TEST(FieldwatchTyping, BackspacesComeFirstAndLineBreaksBecomeSpaces) {
    Typing typing({"--field", "text", "--text", "hello"});
    ASSERT_TRUE(typing.inspected) << typing.transcript();
    typing.type(2, "p!\nok\tgo");
    EXPECT_TRUE(typing.app.waitForText("text", "help! ok go")) << typing.transcript();
}

TEST(FieldwatchTyping, ReplaceRangeSelectsTypesAndPlacesTheCaret) {
    Typing typing({"--field", "line", "--text", "a\xF0\x9F\x98\x80 hello world"});
    ASSERT_TRUE(typing.inspected) << typing.transcript();
    // "world" starts at unit 10: the emoji counts two.
    typing.fieldwatch.send("REPLACE_RANGE:10:5:0:3:" + text::encodeBase64("there"));
    EXPECT_TRUE(typing.app.waitForText("line", "a\xF0\x9F\x98\x80 hello there")) << typing.transcript();
    EXPECT_TRUE(waitFor([&] { return typing.app.field("line")->cursor == 3; })) << typing.transcript();

    // Without a range: backspaces at the caret (after the emoji) and typing; a negative count types nothing.
    typing.fieldwatch.send("REPLACE_RANGE:0:0:-1:-1:" + text::encodeBase64("never"));
    typing.fieldwatch.send("REPLACE_RANGE:0:0:1:-1:" + text::encodeBase64("b"));
    EXPECT_TRUE(typing.app.waitForText("line", "ab hello there")) << typing.transcript();
}

// A field with nothing selected gets its range selected and replaced, in a Qt line edit and in a GTK3 entry (GTK
// moves only a selection that exists); a range the field cannot select is reported, not typed over. What the field
// holds is read back by fieldwatch itself, over the accessibility bus.
TEST(FieldwatchTyping, ReplaceRangeWithoutASelectionInQtAndGtkFields) {
    struct Target {
        const char* name;
        std::function<std::unique_ptr<ChildProcess>()> open;  // none: the test application
        const char* field = "line";                           // the test application's field
    };
    const std::vector<Target> targets{
        {"Qt line edit", [] { return std::unique_ptr<ChildProcess>(); }},
        {"Qt plain text edit", [] { return std::unique_ptr<ChildProcess>(); }, "text"},
        {"GTK entry",
         [] {
             return std::make_unique<ChildProcess>(
                 "zenity", std::vector<std::string>{"--entry", "--text", "Name", "--entry-text", "hello wrld"});
         }},
    };
    // Whether the field comes to hold the text, the caret there and nothing selected.
    const auto reads = [](FieldwatchProcess& fieldwatch, const std::string& text, long cursor) {
        const auto holds = [&](const json& context) {
            return context.value("text", "") == text && context.value("cursor", -1L) == cursor &&
                   context.value("selLength", -1L) == 0;
        };
        const auto answer = fieldwatch.inspectUntil(holds);
        return answer && holds(*answer);
    };
    for (const Target& target : targets) {
        SCOPED_TRACE(target.name);
        DesktopFixture desktop;
        std::optional<TextApp> app;
        auto program = target.open();
        if (!program) app.emplace(desktop, std::vector<std::string>{"--field", target.field, "--text", "hello wrld"});
        const pid_t pid = program ? program->pid() : app->pid();
        platform::X11Desktop x11;
        ASSERT_TRUE(waitFor([&] { return x11.activate(pid) && x11.frontPid() == pid; }));
        FieldwatchProcess fieldwatch({"--include-parent"}, {{"TOLVEX_DEBUG", "1"}});
        ASSERT_TRUE(fieldwatch.nextOfType("ready"));
        DesktopUser user;
        user.focus(*x11.frontWindow());
        // The caret at the end, nothing selected (a GTK entry selects its text when it takes the focus).
        user.tap(XK_End);
        ASSERT_TRUE(reads(fieldwatch, "hello wrld", 10)) << fieldwatch.transcript();

        fieldwatch.send("REPLACE_RANGE:6:4:-1:2:" + text::encodeBase64("world"));
        EXPECT_TRUE(reads(fieldwatch, "hello world", 2)) << fieldwatch.transcript();

        fieldwatch.send("REPLACE_RANGE:40:3:-1:-1:" + text::encodeBase64("never"));
        const auto refused = fieldwatch.nextOfType("replace_failed");
        ASSERT_TRUE(refused) << fieldwatch.transcript();
        EXPECT_EQ(refused->value("reason", ""), "notSelected");
        EXPECT_TRUE(reads(fieldwatch, "hello world", 2)) << fieldwatch.transcript();
    }
}

TEST(FieldwatchTyping, ATabThatAcceptsTheGhostIsSwallowedAndReported) {
    Typing typing({"--field", "text", "--text", "abc"});
    ASSERT_TRUE(typing.inspected) << typing.transcript();
    typing.fieldwatch.command("STATE:1:0");
    typing.user.tap(XK_Tab);
    ASSERT_TRUE(typing.fieldwatch.nextOfType("tab")) << typing.transcript();
    typing.type(0, "def");
    // Had the Tab reached the editor, it would stand before "def".
    EXPECT_TRUE(typing.app.waitForText("text", "abcdef")) << typing.transcript();
}

// Other programs type through XTest too (on-screen keyboards, software KVMs, xdotool): only what fieldwatch
// typed itself is its own.
TEST(FieldwatchTyping, ATabFromAnotherXTestProgramAcceptsTheGhost) {
    Typing typing({"--field", "text", "--text", "abc"});
    ASSERT_TRUE(typing.inspected) << typing.transcript();
    typing.fieldwatch.command("STATE:1:0");
    ChildProcess xdotool("xdotool", {"key", "Tab"});
    ASSERT_EQ(xdotool.wait(), 0);
    ASSERT_TRUE(typing.fieldwatch.nextOfType("tab")) << typing.transcript();
    typing.type(0, "def");
    EXPECT_TRUE(typing.app.waitForText("text", "abcdef")) << typing.transcript();
}

TEST(FieldwatchTyping, ATabForAnotherApplicationReachesIt) {
    Typing typing({"--field", "line", "--text", "abc"});
    ASSERT_TRUE(typing.inspected) << typing.transcript();
    typing.fieldwatch.command("STATE:1:0");
    // The ghost belongs to the inspected application; the user is in another one now.
    TextApp other(typing.desktop, {"--field", "text", "--text", "xyz"});
    typing.user.focus(other.window());
    typing.user.tap(XK_Tab);
    EXPECT_TRUE(other.waitForText("text", "xyz\t")) << typing.transcript() << other.log();
    auto line = typing.fieldwatch.next([](const json& o) { return o.value("type", "") != "context"; });
    ASSERT_TRUE(line) << typing.transcript();
    EXPECT_EQ((*line)["type"], "keystroke");
}

TEST(FieldwatchTyping, AKeyboardThatComesLaterIsWatchedToo) {
    Typing typing({"--field", "text", "--text", "abc"});
    ASSERT_TRUE(typing.inspected) << typing.transcript();
    typing.fieldwatch.command("STATE:1:0");
    DesktopUser later("tolvex-later");
    typing.fieldwatch.command("STATE:1:0");
    later.focus(typing.app.window());
    later.tap(XK_Tab);
    ASSERT_TRUE(typing.fieldwatch.nextOfType("tab")) << typing.transcript();
    typing.type(0, "def");
    EXPECT_TRUE(typing.app.waitForText("text", "abcdef")) << typing.transcript();
}

TEST(FieldwatchTyping, ShiftTabIsNoAcceptance) {
    Typing typing({"--field", "line", "--text", "abc"});
    ASSERT_TRUE(typing.inspected) << typing.transcript();
    typing.fieldwatch.command("STATE:1:0");
    typing.user.tap(XK_Tab, {XK_Shift_L});
    auto line = typing.fieldwatch.next([](const json& o) { return o.value("type", "") != "context"; });
    ASSERT_TRUE(line) << typing.transcript();
    EXPECT_EQ((*line)["type"], "keystroke");
}

TEST(FieldwatchTyping, KeysRightAfterTheTabWaitForTheAcceptedText) {
    Typing typing({"--field", "text", "--text", "abc"});
    ASSERT_TRUE(typing.inspected) << typing.transcript();
    typing.fieldwatch.command("STATE:1:0");
    typing.user.tap(XK_Tab);
    ASSERT_TRUE(typing.fieldwatch.nextOfType("tab")) << typing.transcript();
    typing.user.type("xY");
    typing.type(0, "def");
    EXPECT_TRUE(typing.app.waitForText("text", "abcdefxY")) << typing.transcript();
    // Nothing needs the watcher any more: no overlay, no automatic inspection, no TYPE awaited.
    EXPECT_TRUE(waitFor([&] { return typing.debugLog().find("event tap off") != std::string::npos; }))
        << typing.debugLog();
}

// People let go of the Tab after fieldwatch took it: its keyboard still gets the key-up, and the next Tab as ever.
TEST(FieldwatchTyping, ATabReleasedAfterItWasTakenLeavesTheKeyboardAsItWas) {
    Typing typing({"--field", "text", "--text", "abc"});
    ASSERT_TRUE(typing.inspected) << typing.transcript();
    // With automatic inspection on, the watcher stays on after the Tab.
    typing.fieldwatch.command("AUTO:1");
    typing.fieldwatch.command("STATE:1:0");
    typing.user.key(XK_Tab, true);
    ASSERT_TRUE(typing.fieldwatch.nextOfType("tab")) << typing.transcript();
    typing.user.key(XK_Tab, false);
    typing.type(0, "def");
    ASSERT_TRUE(typing.app.waitForText("text", "abcdef")) << typing.transcript();
    typing.user.tap(XK_Tab);
    typing.user.type("x");
    EXPECT_TRUE(typing.app.waitForText("text", "abcdef\tx")) << typing.transcript();
}

// Keys of the core keyboard, the one fieldwatch types through: on most desktops the user's keys go there too.
class CoreKeyboard {
public:
    CoreKeyboard() : display_(XOpenDisplay(nullptr)) {}
    ~CoreKeyboard() { XCloseDisplay(display_); }
    CoreKeyboard(const CoreKeyboard&) = delete;
    CoreKeyboard& operator=(const CoreKeyboard&) = delete;

    void key(unsigned long keysym, bool down) {
        XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, keysym), down ? True : False, CurrentTime);
        XSync(display_, False);
    }

private:
    Display* display_;
};

// A Tab taken on the keyboard fieldwatch types through and still held down does not take the text typed for it;
// that keyboard works on once the Tab is let go.
TEST(FieldwatchTyping, ATabHeldOnTheKeyboardWeTypeThroughLetsTheTypedTextPass) {
    Typing typing({"--field", "text", "--text", "abc"});
    ASSERT_TRUE(typing.inspected) << typing.transcript();
    typing.fieldwatch.command("AUTO:1");
    typing.fieldwatch.command("STATE:1:0");
    CoreKeyboard keyboard;
    keyboard.key(XK_Tab, true);
    ASSERT_TRUE(typing.fieldwatch.nextOfType("tab")) << typing.transcript();
    typing.type(1, "Cdef");
    EXPECT_TRUE(typing.app.waitForText("text", "abCdef")) << typing.transcript();
    keyboard.key(XK_Tab, false);
    keyboard.key(XK_x, true);
    keyboard.key(XK_x, false);
    EXPECT_TRUE(typing.app.waitForText("text", "abCdefx")) << typing.transcript();
}

TEST(FieldwatchTyping, AClickBeforeTheTypeDropsTheHeldKeysAndTheText) {
    Typing typing({"--field", "text", "--text", "abc"});
    ASSERT_TRUE(typing.inspected) << typing.transcript();
    // With automatic inspection on, the click is followed by an inspection: then fieldwatch has seen it.
    typing.fieldwatch.command("AUTO:1");
    typing.fieldwatch.command("STATE:1:0");
    typing.user.tap(XK_Tab);
    ASSERT_TRUE(typing.fieldwatch.nextOfType("tab")) << typing.transcript();
    typing.user.type("xy");
    typing.user.click();
    ASSERT_TRUE(typing.fieldwatch.next([](const json& o) {
        return o.value("type", "") == "context" && !o.contains("request");
    })) << typing.transcript();
    typing.type(0, "def");
    // The next TYPE is no longer cancelled.
    typing.type(0, "!");
    EXPECT_TRUE(typing.app.waitForText("text", "abc!")) << typing.transcript();
}

// The click ends the hold and the watching with it: what the user types right after it still arrives, in order.
TEST(FieldwatchTyping, KeysTypedRightAfterAClickThatEndsTheHoldAllArrive) {
    // One field that fills the window: the click keeps it focused and its caret where it is.
    Typing typing({"--field", "paragraph", "--text", "abc"});
    ASSERT_TRUE(typing.inspected) << typing.transcript();
    typing.fieldwatch.command("STATE:1:0");
    typing.user.tap(XK_Tab);
    ASSERT_TRUE(typing.fieldwatch.nextOfType("tab")) << typing.transcript();
    typing.user.clickIn(typing.app.window());
    const std::string typed = "the quick brown fox jumps over the lazy dog";
    for (char c : typed) {
        typing.user.type(std::string(1, c));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(typing.app.waitForText("paragraph", "abc" + typed)) << typing.transcript();
}

TEST(FieldwatchTyping, WithoutATypeTheHeldKeysFollowAfterTheHoldWindow) {
    Typing typing({"--field", "text", "--text", "abc"});
    ASSERT_TRUE(typing.inspected) << typing.transcript();
    typing.fieldwatch.command("STATE:1:0");
    typing.user.tap(XK_Tab);
    ASSERT_TRUE(typing.fieldwatch.nextOfType("tab")) << typing.transcript();
    typing.user.type("xy");
    EXPECT_TRUE(typing.app.waitForText("text", "abcxy")) << typing.transcript();
}

// The user types on without a pause after the Tab: the keys go from held to passed on to typed straight into the
// application, and none overtakes another or stays down on the keyboard fieldwatch types through.
TEST(FieldwatchTyping, KeysTypedOnThroughTheEndOfTheHoldKeepTheirOrder) {
    Typing typing({"--field", "text", "--text", "abc"});
    ASSERT_TRUE(typing.inspected) << typing.transcript();
    typing.fieldwatch.command("STATE:1:0");
    typing.user.tap(XK_Tab);
    ASSERT_TRUE(typing.fieldwatch.nextOfType("tab")) << typing.transcript();
    typing.type(0, "def");
    const std::string typed = " the quick brown fox jumps over the lazy dog and then it runs home again to sleep";
    for (char c : typed) {
        typing.user.type(std::string(1, c));
        std::this_thread::sleep_for(std::chrono::milliseconds(8));
    }
    ASSERT_TRUE(typing.app.waitForText("text", "abcdef" + typed)) << typing.transcript();
    // A key left down would repeat once the server's repeat delay has passed.
    std::this_thread::sleep_for(std::chrono::milliseconds(900));
    EXPECT_EQ(typing.app.field("text")->text, "abcdef" + typed) << typing.transcript();
}

TEST(FieldwatchTyping, EscapeDismissesTheCardAndShortcutsHideTheGhost) {
    Typing typing({"--field", "line", "--text", "abc"});
    ASSERT_TRUE(typing.inspected) << typing.transcript();
    typing.fieldwatch.command("STATE:0:1");
    typing.user.tap(XK_Escape);
    ASSERT_TRUE(typing.fieldwatch.nextOfType("dismiss")) << typing.transcript();

    typing.fieldwatch.command("STATE:1:0");
    typing.user.tap(XK_c, {XK_Control_L});
    auto line = typing.fieldwatch.next([](const json& o) { return o.value("type", "") != "context"; });
    ASSERT_TRUE(line) << typing.transcript();
    EXPECT_EQ((*line)["type"], "mouse");
}

// A Tab or Escape pressed at the moment the line that shows a ghost or card comes: the watcher is either turned
// on by the line (`before` hides everything) or on already for the other overlay.
struct OverlayRaceCase {
    const char* name;
    unsigned long key;
    std::string taken;   // the event of the key when fieldwatch takes it
    std::string before;  // the state before each round
    std::string shown;   // the state line that the key meets
};

void PrintTo(const OverlayRaceCase& test, std::ostream* out) { *out << test.name; }

class FieldwatchOverlayRace : public testing::TestWithParam<OverlayRaceCase> {};

// The pause between the state line and the key, in milliseconds; negative: the key comes before the line's end.
constexpr int keyGaps[] = {0, 1, 5, -1};

long linesSaid(const TextApp& app, const std::string& wanted) {
    std::istringstream lines(app.log());
    long count = 0;
    for (std::string line; std::getline(lines, line);) count += line == wanted ? 1 : 0;
    return count;
}

// Whether the debug log says the watcher is on now.
bool watcherOn(const std::string& log) {
    const auto on = log.rfind("event tap on");
    const auto off = log.rfind("event tap off");
    return on != std::string::npos && (off == std::string::npos || off < on);
}

bool isKeyEvent(const json& line) {
    const std::string type = line.value("type", "");
    return type == "tab" || type == "dismiss" || type == "keystroke";
}

// The key is either taken (its event, and the application never sees it) or reaches the application (with a
// keystroke event while an overlay showed); never lost. And the keyboard goes on working after it.
TEST_P(FieldwatchOverlayRace, TheKeyIsTakenOrPassedAndTheKeyboardKeepsWorking) {
    const OverlayRaceCase& test = GetParam();
    const bool turnedOn = test.before == "STATE:0:0";
    Typing typing({"--field", "text", "--text", "abc"});
    ASSERT_TRUE(typing.inspected) << typing.transcript();
    auto& fieldwatch = typing.fieldwatch;
    std::string text = "abc";
    long escapes = 0;
    for (int round = 0; round < 3 * static_cast<int>(std::size(keyGaps)); ++round) {
        const int gap = keyGaps[round % std::size(keyGaps)];
        SCOPED_TRACE("round " + std::to_string(round) + ", gap " + std::to_string(gap));
        fieldwatch.command(test.before);
        if (turnedOn) {
            ASSERT_TRUE(waitFor([&] { return !watcherOn(typing.debugLog()); })) << typing.debugLog();
        }
        if (gap < 0) {
            fieldwatch.sendUnfinished(test.shown);
            typing.user.tap(test.key);
            fieldwatch.send("");
        } else {
            fieldwatch.send(test.shown);
            std::this_thread::sleep_for(std::chrono::milliseconds(gap));
            typing.user.tap(test.key);
        }
        const auto arrived = [&] {
            const auto field = typing.app.field("text");
            return test.key == XK_Tab ? field && field->text == text + "\t"
                                      : linesSaid(typing.app, "key escape") > escapes;
        };
        std::optional<json> event;
        waitFor([&] { return (event = fieldwatch.next(isKeyEvent, 50ms)) || arrived(); }, 5s);
        // While the other overlay shows, a key that reaches the application is a keystroke; a key that came
        // before the line turned the watcher on is the application's without a word.
        if (!event && !turnedOn) event = fieldwatch.next(isKeyEvent, 2s);
        const bool taken = event && (*event)["type"] == test.taken;
        if (!taken) {
            ASSERT_TRUE(waitFor(arrived)) << "the key was lost\n" << typing.transcript();
            if (!turnedOn) {
                EXPECT_TRUE(event && (*event)["type"] == "keystroke")
                    << typing.transcript() << "--- fieldwatch's log:\n"
                    << typing.debugLog();
            }
            if (test.key == XK_Tab) text += "\t";
            if (test.key == XK_Escape) ++escapes;
        }
        typing.user.type("x");
        text += "x";
        ASSERT_TRUE(typing.app.waitForText("text", text)) << "the keyboard froze\n" << typing.transcript();
        EXPECT_EQ(linesSaid(typing.app, "key escape"), escapes) << typing.transcript();
        // An accepted Tab awaits its text: none comes.
        if (taken && test.key == XK_Tab) typing.type(0, "");
    }
    // The field still reads as the application has it.
    const auto context = fieldwatch.inspect("after");
    ASSERT_TRUE(context) << typing.transcript();
    EXPECT_EQ((*context)["text"], text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FieldwatchOverlayRace,
    testing::Values(OverlayRaceCase{"TabTurningTheWatcherOn", XK_Tab, "tab", "STATE:0:0", "STATE:1:0"},
                    OverlayRaceCase{"TabAfterTheCard", XK_Tab, "tab", "STATE:0:1", "STATE:1:0"},
                    OverlayRaceCase{"EscapeTurningTheWatcherOn", XK_Escape, "dismiss", "STATE:0:0", "STATE:0:1"},
                    OverlayRaceCase{"EscapeAfterTheGhost", XK_Escape, "dismiss", "STATE:1:0", "STATE:0:1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FieldwatchTyping, TheTargetComesBackToTheFrontBeforeTyping) {
    Typing typing({"--field", "line", "--text", "abc"});
    ASSERT_TRUE(typing.inspected) << typing.transcript();
    // Another application comes to the front and stays there: fieldwatch brings the target back first.
    TextApp other(typing.desktop, {"--field", "line", "--text", "other"});
    typing.type(0, "!");
    EXPECT_TRUE(typing.app.waitForText("line", "abc!")) << typing.transcript();
    EXPECT_FALSE(other.field("line").has_value()) << other.log();  // it reports every change
}

}  // namespace
}  // namespace tolvex::test
