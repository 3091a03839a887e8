#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <string>
#include <vector>

#include "Dictation/DictationOverlay.hpp"
#include "OtherApps/AccessibleText.hpp"
#include "Platform/X11Desktop.hpp"
#include "State/AppState.hpp"
#include "Tolvex/Dictation/DictationFixture.hpp"
#include "Tolvex/OtherApps/desktop/DesktopTests.hpp"
#include "support/ChildProcess.hpp"
#include "support/ProcessWatch.hpp"
#include "support/TestPaths.hpp"
#include "support/TextApp.hpp"

// Last: Xlib's macros (Status, Bool) would break the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace tolvex::test {
namespace {

using namespace std::chrono_literals;

// The hotkey that starts a dictation, down while it starts: its client grabs the keyboard, as a pressed key grab
// does, which takes the keyboard focus from the window in front until the key is up.
class HeldHotkey {
public:
    HeldHotkey() : x_(XOpenDisplay(nullptr)) {
        XGrabKeyboard(x_, DefaultRootWindow(x_), False, GrabModeAsync, GrabModeAsync, CurrentTime);
        XTestFakeKeyEvent(x_, key(), True, CurrentTime);
        XSync(x_, False);
        serveFor(100ms);  // the window in front hears of it
    }
    ~HeldHotkey() {
        XTestFakeKeyEvent(x_, key(), False, CurrentTime);
        XUngrabKeyboard(x_, CurrentTime);
        XCloseDisplay(x_);
    }
    HeldHotkey(const HeldHotkey&) = delete;
    HeldHotkey& operator=(const HeldHotkey&) = delete;

private:
    unsigned key() const { return XKeysymToKeycode(x_, XK_F12); }

    Display* x_;
};

// A dictation inserted into the test application on the desktop, with the fixture's manual main queue served
// together with Qt's events (which answer the target's requests for the clipboard). The pill shows while it runs,
// as in the app.
class DictationInsertDesktop : public DictationFixture {
protected:
    DictationInsertDesktop() {
        clock.setDate(std::chrono::system_clock::now());  // the history keeps the last days only
        TextSystem::system = TextSystemCalls::live();
    }
    ~DictationInsertDesktop() override {
        overlay.reset();
        TextSystem::restoring.reset();
    }

    void serve() {
        main->drain();
        QTest::qWait(1);
    }

    // Records a dictation into the application in front, started while its hotkey is down, stops it and inserts
    // `text`; waits for the confirmation. `beforeStop` is what the user does once the hotkey is up.
    void dictate(const std::string& text, const std::function<void()>& beforeStop = {}) {
        overlay.reset();
        fresh();
        overlay = std::make_unique<DictationOverlay>(state->ui(), state->settings(), *service);
        {
            const HeldHotkey hotkey;
            service->toggle(false);
            ASSERT_TRUE(recording());
            serveFor(200ms);
        }
        if (beforeStop) beforeStop();
        service->toggle(std::nullopt);
        ASSERT_TRUE(runUntil([&] { return !finishedRuns().empty(); }, 50ms));
        auto done = std::async(std::launch::async, [&] { service->insertion().insert(text, {}); });
        while (done.wait_for(1ms) != std::future_status::ready) serve();
        done.get();
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (TextSystem::restoring && std::chrono::steady_clock::now() < end) serve();
        serve();
    }

    std::vector<HistoryEntry> history() { return state->records().history().entries(30); }

    std::unique_ptr<DictationOverlay> overlay;

    // Brings the program's window to the front, once it has one.
    static bool inFront(const ChildProcess& program) {
        platform::X11Desktop x11;
        return waitFor([&] { return x11.activate(program.pid()) && x11.frontPid() == program.pid(); });
    }
};

// Debian's xterm binds neither Ctrl+V nor Ctrl+Shift+V: Shift+Insert pastes PRIMARY there. What the terminal
// receives goes to a file. It has no accessibility tree: its window stands for the field, and the entry names it.
TEST_F(DictationInsertDesktop, XtermGetsTheTextAndItsHistoryEntryAndBothSelectionsComeBack) {
    auto user = otherOwner({"text/plain", "user's"});
    QApplication::clipboard()->setText("user's primary", QClipboard::Selection);
    const auto received = desktop().folder() / "xterm.txt";
    ChildProcess xterm("xterm", {"-e", "sh", "-c", "stty -icanon -echo; exec cat > '" + received.string() + "'"});
    ASSERT_TRUE(inFront(xterm));
    const auto entries = history().size();
    dictate("echo dictated");
    EXPECT_TRUE(waitFor([&] { return readFile(received) == "echo dictated"; })) << readFile(received);
    EXPECT_TRUE(clipboardShows("user's"));
    EXPECT_EQ(QApplication::clipboard()->text(QClipboard::Selection).toStdString(), "user's primary");
    ASSERT_EQ(history().size(), entries + 1);
    EXPECT_EQ(history()[0].result, "echo dictated");
    EXPECT_EQ(history()[0].place, "xterm");
}

// Mousepad's GtkSourceView, a GTK3 text view: each of three dictations in a row arrives and gets its entry,
// which names the application.
TEST_F(DictationInsertDesktop, MousepadGetsTheTextAndItsHistoryEntries) {
    auto user = otherOwner({"text/plain", "user's"});
    ChildProcess mousepad("mousepad", {"--disable-server"});
    ASSERT_TRUE(inFront(mousepad));
    const auto entries = history().size();
    for (const std::string text : {"one", "two", "three"}) {
        dictate(text);
        EXPECT_TRUE(clipboardShows("user's"));
    }
    EXPECT_TRUE(waitFor([] { return AccessibleText::value(TextSystem::system.focusedElement()) == "one two three"; }));
    ASSERT_EQ(history().size(), entries + 3);
    EXPECT_EQ(history()[0].place, "mousepad");
}

// A GTK3 entry, after a dictation into another application: the text arrives, the clipboard comes back and the
// entry names the application.
TEST_F(DictationInsertDesktop, GtkEntryGetsTheTextAndItsHistoryEntryAfterAnotherApplication) {
    auto user = otherOwner({"text/plain", "user's"});
    {
        TextApp earlier(desktop(), {"--field", "line"});
        dictate("first");
        ASSERT_TRUE(earlier.waitForText("line", "first")) << earlier.log();
    }
    ChildProcess zenity("zenity", {"--entry", "--text", "Name"});
    const auto entries = history().size();
    ASSERT_TRUE(inFront(zenity));
    dictate("Grüße");
    EXPECT_TRUE(waitFor([] { return AccessibleText::value(TextSystem::system.focusedElement()) == "Grüße"; }));
    EXPECT_TRUE(clipboardShows("user's"));
    ASSERT_EQ(history().size(), entries + 1);
    EXPECT_EQ(history()[0].result, "Grüße");
    EXPECT_EQ(history()[0].place, "zenity");
}

TEST_F(DictationInsertDesktop, TextIsGluedToTheFieldAndTheEntryNamesTheApplication) {
    struct Case {
        std::string before;
        std::string dictated;
        std::string after;
    };
    for (const auto& test : std::vector<Case>{{"Hello", "world", "Hello world"},
                                              {"Hello ", "there", "Hello there"},
                                              {"", "Привет", "Привет"},
                                              {"(", "note", "(note"},
                                              {"Hello", ", then 👋", "Hello, then 👋"}}) {
        SCOPED_TRACE(test.before + "|" + test.dictated);
        auto user = otherOwner({"text/plain", "user's"});
        TextApp app(desktop(), {"--field", "line", "--text", test.before});
        const auto entries = history().size();
        dictate(test.dictated);
        EXPECT_TRUE(app.waitForText("line", test.after)) << app.log();
        EXPECT_TRUE(clipboardShows("user's"));
        ASSERT_EQ(history().size(), entries + 1);
        EXPECT_EQ(history()[0].result, test.dictated) << "without the space in front";
        // Qt names the application after its program on the accessibility bus: more than the 15 letters of comm.
        EXPECT_EQ(history()[0].place, TextApp::program().filename().string());
    }
}

// Started in one window and stopped in another, the dictation goes to the first, joined to its text as if the user
// had stayed there.
TEST_F(DictationInsertDesktop, TextDictatedIntoAWindowLeftBeforeTheStopIsGluedToItsField) {
    auto user = otherOwner({"text/plain", "user's"});
    TextApp other(desktop(), {"--field", "line", "--text", "elsewhere"});
    TextApp target(desktop(), {"--field", "line", "--text", "Switched"});
    ASSERT_TRUE(inFront(target.process()));
    const auto entries = history().size();
    dictate("window note.", [&] {
        ASSERT_TRUE(runUntil([&] { return service->insertion().historyField().done(); }));
        ASSERT_TRUE(service->insertion().historyField().wait({})) << "the field noted at the start";
        ASSERT_TRUE(inFront(other.process()));
    });
    EXPECT_TRUE(target.waitForText("line", "Switched window note.")) << target.log();
    ASSERT_EQ(history().size(), entries + 1);
    EXPECT_EQ(history()[0].result, "window note.");
}

TEST_F(DictationInsertDesktop, PasswordFieldGetsTheTextWithoutAGuessedSpaceAndNoEntryAndTheClipboardComesBack) {
    auto user = otherOwner({"text/plain", "user's"});
    TextApp app(desktop(), {"--field", "password", "--text", "pass"});
    dictate("word");
    EXPECT_TRUE(app.waitForText("password", "password")) << app.log();
    EXPECT_TRUE(clipboardShows("user's"));
    EXPECT_TRUE(history().empty());
}

}  // namespace
}  // namespace tolvex::test
