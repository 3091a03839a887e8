/*
 * Runs the live text system against real applications on the private desktop: reads of the focused
 * field, clipboard snapshots and their return, and copies of a selection. A test starts an
 * application, waits until the desktop or the clipboard shows the state it needs, calls the text
 * system and compares the result with what the application logged. Calls that wait for another
 * client mostly run on a worker, because clipboard changes reach this process through Qt's event
 * loop, which the main thread has to keep serving meanwhile. The tests share one clipboard and
 * TextSystem's static state, so each sets up its own owner.
 */
#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <signal.h>

#include <fstream>
#include <string>
#include <vector>

#include "Concurrency/MainQueue.hpp"
#include "OtherApps/AccessibleText.hpp"
#include "OtherApps/TextSystem.hpp"
#include "Platform/X11Desktop.hpp"
#include "Tolvex/OtherApps/desktop/DesktopTests.hpp"
#include "support/ChildProcess.hpp"
#include "support/DesktopUser.hpp"
#include "support/ProcessWatch.hpp"
#include "support/TextApp.hpp"
#include "support/qt/XView.hpp"

namespace tolvex::test {
namespace {

using namespace std::chrono_literals;

// A key held on the desktop's core keyboard, as the user's hotkey keys are.
class HeldKey {
public:
    // The key goes through an X connection of its own. display_ is declared before code_ and so is
    // opened first, which the keycode lookup depends on. XSync returns once the server has handled
    // the press, so a test may ask for the modifiers right after construction.
    explicit HeldKey(unsigned long keysym)
        : display_(XOpenDisplay(nullptr)), code_(XKeysymToKeycode(display_, keysym)) {
        XTestFakeKeyEvent(display_, code_, True, CurrentTime);
        XSync(display_, False);
    }
    // The key has to go up before the connection closes; otherwise it could stay down for the
    // tests that follow.
    ~HeldKey() {
        release();
        XCloseDisplay(display_);
    }
    // May be called before the destructor, which calls it again: the flag keeps the second call
    // from sending another key release.
    void release() {
        if (released_) return;
        released_ = true;
        XTestFakeKeyEvent(display_, code_, False, CurrentTime);
        XSync(display_, False);
    }

private:
    Display* display_;
    KeyCode code_;
    bool released_ = false;
};

class TextSystemDesktop : public testing::Test {
protected:
    void SetUp() override { TextSystem::system = TextSystemCalls::live(); }
    // A restore still pending here would otherwise be carried into the next test, which would then
    // put back a clipboard that is not its own.
    void TearDown() override { TextSystem::restoring.reset(); }
};

// Reads

TEST_F(TextSystemDesktop, TextBeforeCaretIsUpToFourUnitsBeforeItOnlyWhileTheApplicationIsInFront) {
    // With the cursor at 6 the four units are 2 to 5: two for the emoji, one for d and one for 世,
    // so Д and ñ drop out. Cursor 0 gives an empty string, which is a different answer from
    // nullopt.
    struct Case {
        int cursor;
        std::optional<std::string> before;
    };
    // UTF-16: Д 0, ñ 1, 😀 2-3, d 4, 世 5.
    for (const auto& [cursor, before] : std::vector<Case>{{0, ""}, {2, "Дñ"}, {6, "😀d世"}}) {
        // The window manager puts a new window in front once it has managed it.
        TextApp app(desktop(), {"--field", "line", "--text", "Дñ😀d世", "--cursor", std::to_string(cursor)});
        EXPECT_TRUE(waitFor([&] { return AccessibleText::textBeforeCaret(app.pid()) == before; })) << cursor;
        EXPECT_EQ(AccessibleText::textBeforeCaret(app.pid() + 100000), std::nullopt) << "not in front";
    }
    TextApp behind(desktop(), {"--field", "line", "--text", "behind", "--cursor", "3"});
    TextApp front(desktop(), {"--field", "line", "--text", "front", "--cursor", "3"});
    // Waiting for this window's text first gives the next check its meaning: until the switch is
    // over, the earlier window could still be in front and answer.
    EXPECT_TRUE(waitFor([&] { return AccessibleText::textBeforeCaret(front.pid()) == "fro"; }));
    EXPECT_EQ(AccessibleText::textBeforeCaret(behind.pid()), std::nullopt);
}

TEST_F(TextSystemDesktop, HistoryFieldIsTheFocusedLineEditAndNeverAPasswordField) {
    TextApp line(desktop(), {"--field", "line", "--text", "note"});
    // A field read while the application still sets its window up may differ from the one it settles on: once it has
    // settled, two reads give the same field.
    EXPECT_TRUE(waitFor([&] {
        const auto field = AccessibleText::historyField(line.pid());
        // Two empty results would also compare equal, so the first one must hold a field.
        return field && field == AccessibleText::historyField(line.pid());
    })) << "the same field twice";
    TextApp password(desktop(), {"--field", "password", "--text", "hunter2"});
    EXPECT_EQ(AccessibleText::historyField(password.pid()), std::nullopt);
}

TEST_F(TextSystemDesktop, FieldMarkChangesAfterTypingAlsoWhereTheFieldHidesItsText) {
    for (const std::string field : {"line", "password"}) {
        SCOPED_TRACE(field);
        TextApp app(desktop(), {"--field", field, "--text", "Привет", "--cursor", "6"});
        // The mark carries a length and a caret position, which a password field gives too. Six
        // letters with the caret at the end make 6 and 6; typing ab makes both 8.
        const auto before = TextSystem::system.fieldMark(app.pid());
        ASSERT_TRUE(before);
        EXPECT_EQ(before->characters, 6);
        EXPECT_EQ(before->location, 6);
        DesktopUser user;
        user.focus(app.window());
        user.type("ab");
        // Typed keys arrive some time later. The second mark is read only once the application
        // itself reports the new text, or it could still equal the first.
        ASSERT_TRUE(app.waitForText(field, "Приветab")) << app.log();
        const auto after = TextSystem::system.fieldMark(app.pid());
        ASSERT_TRUE(after);
        EXPECT_NE(after, before);
        EXPECT_EQ(after->characters, 8);
        EXPECT_EQ(after->location, 8);
    }
}

TEST_F(TextSystemDesktop, PasteCommandIsTheMenuItemOnControlV) {
    struct Case {
        std::vector<std::string> arguments;
        std::optional<bool> enabled;
    };
    // The answer has three values: true and false for a Paste item that is enabled or disabled,
    // and nullopt when the application has no such item.
    for (const auto& [arguments, enabled] :
         std::vector<Case>{{{"--paste", "on"}, true}, {{"--paste", "off"}, false}, {{}, std::nullopt}}) {
        TextApp app(desktop(), arguments);
        EXPECT_EQ(TextSystem::system.pasteCommandEnabled(app.pid()), enabled) << app.log();
    }
}

TEST_F(TextSystemDesktop, ModifiersHeldAreShiftAltAndSuperButNotControl) {
    // Shows that no key is left down from before, so the true below comes from Shift alone.
    EXPECT_FALSE(TextSystem::system.modifiersHeld());
    {
        HeldKey shift(XK_Shift_L);
        EXPECT_TRUE(TextSystem::system.modifiersHeld());
    }
    EXPECT_FALSE(TextSystem::system.modifiersHeld());
    // Shift went up at the end of its block, so Control is the one key down for the last check.
    HeldKey control(XK_Control_L);
    EXPECT_FALSE(TextSystem::system.modifiersHeld());
}

// Clipboard

TEST_F(TextSystemDesktop, SnapshotComesBackAsThePartSays) {
    struct Case {
        const char* name;
        std::vector<std::string> owner;  // the owner's arguments
        std::optional<std::string> text;
        std::optional<std::string> after;  // the clipboard's text once put back
        std::vector<std::string> typesAfter;
        const char* line;  // written when the snapshot is not whole
    };
    // One more than the cap, so the image alone exceeds the budget while the short text beside it
    // still fits.
    const std::string image = std::to_string(ClipboardBudget::cap + 1);
    for (const auto& test : std::vector<Case>{
             {"empty", {}, std::nullopt, std::nullopt, {}, nullptr},
             {"concealed",
              {"--clipboard", "text/plain", "пароль", "--clipboard", "x-kde-passwordManagerHint", "secret"},
              std::nullopt,
              std::nullopt,
              {},
              nullptr},
             {"image and text",
              {"--clipboard", "text/plain", "🐱 cat", "--clipboard-fill", "image/png", image},
              "🐱 cat",
              "🐱 cat",
              {"text/plain"},
              "[clipboard] over 32 MB: only its text is put back after the app uses the clipboard"},
         }) {
        // Declared outside the branch so that the process lives to the end of the round: X
        // clipboard data stays with its owner and is fetched from there when it is read.
        // otherOwner does not serve here, as it passes on pairs of type and data and has no way to
        // ask for a fill.
        std::unique_ptr<TextApp> owner;
        if (!test.owner.empty()) {
            std::vector<std::string> arguments{"--background"};
            arguments.insert(arguments.end(), test.owner.begin(), test.owner.end());
            owner = std::make_unique<TextApp>(desktop(), arguments);
            ASSERT_TRUE(servedUntil([] { return !clipboard().types().empty(); })) << test.name;
        } else {
            clipboard().clear();
        }
        // Standard output is captured around the snapshot alone, so a line found in it was printed
        // by the snapshot.
        testing::internal::CaptureStdout();
        const auto saved = TextSystem::SavedClipboard::of(clipboard());
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(saved.text(), test.text) << test.name;
        if (test.line) {
            EXPECT_NE(printed.find(test.line), std::string::npos) << test.name << ": " << printed;
        }
        // A missing text() would not show whether the password had been read into the items, so
        // the items themselves are searched. The marker's own entry may be there.
        if (std::string(test.name) == "concealed") {
            for (const auto& item : saved.items) {
                for (const auto& entry : item) EXPECT_NE(entry.type, "text/plain") << "read beyond its marker";
            }
        }
        // Stands for a paste. The count passed to putBack is read right after this write, so the
        // clipboard still counts as ours and is put back. For the empty and concealed cases that
        // means the pasted text must be gone, with nothing in its place.
        clipboard().write({{{"text/plain", "pasted"}}});
        saved.putBack(clipboard(), clipboard().changeCount());
        serveFor(100ms);
        EXPECT_EQ(TextSystem::clipboardText(), test.after) << test.name;
        std::vector<std::string> types;
        for (const auto& item : clipboard().types()) {
            for (const auto& type : item) {
                // Leaves out the second spelling of plain text and the types that begin with
                // application/x-qt; rfind from position 0 is a prefix test. An owner of text and
                // an image thus ends with text/plain alone.
                if (type != "text/plain;charset=utf-8" && type.rfind("application/x-qt", 0) != 0) types.push_back(type);
            }
        }
        EXPECT_EQ(types, test.typesAfter) << test.name;
    }
}

TEST_F(TextSystemDesktop, SnapshotStandsBackWhenAnotherClientWroteAfterUs) {
    auto user = otherOwner({"text/plain", "user's"});
    ASSERT_TRUE(clipboardShows("user's"));
    const auto saved = TextSystem::SavedClipboard::of(clipboard());
    clipboard().write({{{"text/plain", "pasted"}}});
    // Taken before the other client writes, so the clipboard's count has moved past it by the time
    // putBack compares.
    const auto ours = clipboard().changeCount();
    auto later = otherOwner({"text/plain", "later ✓"});
    ASSERT_TRUE(clipboardShows("later ✓"));
    saved.putBack(clipboard(), ours);
    // A mistaken restore would need the event loop to show, so the loop is served before the text
    // is read.
    serveFor(200ms);
    EXPECT_EQ(TextSystem::clipboardText(), "later ✓");
}

TEST_F(TextSystemDesktop, ChangeCountCountsOurWriteOnceAndOthersWritesToo) {
    clipboard().write({{{"text/plain", "ours"}}});
    const auto ours = clipboard().changeCount();
    // The desktop's notice of our own write arrives during this time and must not raise the count
    // a second time.
    serveFor(300ms);
    EXPECT_EQ(clipboard().changeCount(), ours);
    auto other = otherOwner({"text/plain", "theirs"});
    EXPECT_TRUE(servedUntil([&] { return clipboard().changeCount() > ours; }));
}

// Copies

TEST_F(TextSystemDesktop, CopySelectionReturnsTheSelectionAndTheUsersClipboardComesBack) {
    auto user = otherOwner({"text/plain", "user's clip 👋"});
    ASSERT_TRUE(clipboardShows("user's clip 👋"));
    TextApp app(desktop(), {"--field", "line", "--text", "Grüße 世界", "--select", "0", "5"});
    // The window manager names the active window a moment after it gives the focus.
    platform::X11Desktop x11;
    ASSERT_TRUE(waitFor([&] { return x11.frontPid() == app.pid(); }));
    // The selection is five characters from position 0, which is Grüße. The copy runs on a worker
    // since the application's answer to the key reaches us through the loop served here.
    EXPECT_EQ(served([] { return TextSystem::copySelection(); }), "Grüße");
    EXPECT_TRUE(app.said("key ctrl+c"));
    EXPECT_TRUE(clipboardShows("user's clip 👋"));
    EXPECT_EQ(TextSystem::lastTargetPid, app.pid());
}

TEST_F(TextSystemDesktop, CopyWithoutASelectionGivesNoneAndLeavesTheClipboardAlone) {
    auto user = otherOwner({"text/plain", "user's"});
    ASSERT_TRUE(clipboardShows("user's"));
    TextApp app(desktop(), {"--field", "line", "--text", "abc", "--cursor", "1"});
    // With nothing selected the application writes nothing. The equal count and the missing
    // ownership together show that the attempt did not write or restore the clipboard either.
    const auto count = clipboard().changeCount();
    EXPECT_EQ(served([] { return TextSystem::copySelection(); }), std::nullopt);
    EXPECT_EQ(clipboard().changeCount(), count);
    EXPECT_FALSE(QApplication::clipboard()->ownsClipboard());
    EXPECT_EQ(served([] { return TextSystem::captureSelectedText(false); }), "user's")
        << "the clipboard's text instead";
}

TEST_F(TextSystemDesktop, PasswordFieldGetsNoCopyAndAPendingRestoreIsPutBack) {
    auto user = otherOwner({"text/plain", "user's"});
    ASSERT_TRUE(clipboardShows("user's"));
    TextApp app(desktop(), {"--field", "password", "--text", "hunter2", "--select", "0", "7"});
    // An earlier paste wrote its text and has not put the user's clipboard back yet.
    TextSystem::restoring =
        TextSystem::PendingRestore{TextSystem::SavedClipboard::of(clipboard()), 0, nullptr, nullptr, nullptr};
    // The snapshot above had to come before this write; in the other order it would hold the
    // pasted text as the user's.
    clipboard().write({{{"text/plain", "pasted"}}});
    // The restore was created with 0 as a placeholder. Only the count of our own write lets it
    // recognize the clipboard as still ours.
    TextSystem::restoring->ours = clipboard().changeCount();
    // The result is neither the password nor the pasted text: the pending restore is carried out
    // first, and the clipboard's text is read after it.
    EXPECT_EQ(served([] { return TextSystem::captureSelectedText(false); }), "user's");
    EXPECT_FALSE(TextSystem::restoring);
    EXPECT_TRUE(clipboardShows("user's"));
    EXPECT_EQ(served([] { return TextSystem::copySelection(); }), std::nullopt);
    // Gives a key sent late the time to reach the application's log before its absence is checked.
    serveFor(200ms);
    EXPECT_FALSE(app.said("key ctrl+c")) << app.log();
}

TEST_F(TextSystemDesktop, TerminalGetsControlShiftCNeverControlC) {
    // In a terminal Ctrl+C interrupts the running program, which this application logs as
    // interrupt. The selection is two characters from 0, so ls is expected.
    TextApp terminal(desktop(), {"--terminal", "--field", "line", "--text", "ls -la", "--select", "0", "2"});
    EXPECT_EQ(served([] { return TextSystem::copySelection(); }), "ls");
    EXPECT_TRUE(terminal.said("key ctrl+shift+c")) << terminal.log();
    EXPECT_FALSE(terminal.said("interrupt")) << terminal.log();
}

TEST_F(TextSystemDesktop, ReadActiveInputContextReadsTheFieldElseCopies) {
    struct Case {
        std::vector<std::string> arguments;
        TextSystem::InputContext expected;
        bool copied;  // Ctrl+C was typed
    };
    // The selection in the second case starts at 5, after the word pick and its space, and is
    // three characters long. A field without a text to read leads to a copy attempt, but a
    // password field does not: there the context stays empty and no key is typed.
    for (const auto& [arguments, expected, copied] : std::vector<Case>{
             {{"--field", "line", "--text", "whole ✓"}, {"whole ✓", "", true, true}, false},
             {{"--field", "line", "--text", "pick мир", "--select", "5", "3"}, {"pick мир", "мир", true, true}, false},
             {{"--field", "none"}, {"", "", false, false}, true},
             {{"--field", "password", "--text", "hunter2"}, {"", "", false, false}, false},
         }) {
        TextApp app(desktop(), arguments);
        const auto context = served([] { return TextSystem::readActiveInputContext(); });
        // arguments[1] is the value after --field, so a failure names the kind of field.
        EXPECT_EQ(context.text, expected.text) << arguments[1];
        EXPECT_EQ(context.selected, expected.selected) << arguments[1];
        EXPECT_EQ(context.found, expected.found) << arguments[1];
        EXPECT_EQ(context.whole, expected.whole) << arguments[1];
        if (!copied) {
            EXPECT_FALSE(app.said("key ctrl+c")) << arguments[1];
        }
    }
}

TEST_F(TextSystemDesktop, CopyWaitsForTheUsersAltToBeReleased) {
    TextApp app(desktop(), {"--field", "line", "--text", "alt held", "--select", "0", "3"});
    HeldKey alt(XK_Alt_L);
    // Started with std::async and not with served(), which would return only after the copy: the
    // test has to serve the loop, look at the log and release Alt while the copy is still waiting.
    auto copy = std::async(std::launch::async, [] { return TextSystem::copySelection(); });
    serveFor(500ms);
    EXPECT_FALSE(app.said("key ctrl+c")) << "typed while Alt is down";
    alt.release();
    // The loop is served until the result is ready, because get() would block the main thread
    // while the copy may still need its events.
    ASSERT_TRUE(servedUntil([&] { return copy.wait_for(0ms) == std::future_status::ready; }));
    EXPECT_TRUE(app.said("key ctrl+c"));
    EXPECT_EQ(copy.get(), "alt");
}

// xterm binds no copy key: a selection made there is in PRIMARY already. PRIMARY stays with the last window that
// selected, though, so a copy in xterm takes it only while xterm made it, never another application's selection.
TEST_F(TextSystemDesktop, CopyInXtermTakesPrimaryOnlyFromXterm) {
    auto user = otherOwner({"text/plain", "user's"});
    platform::X11Desktop x11;
    const auto inFront = [&](const ChildProcess& program) {
        return waitFor([&] { return x11.activate(program.pid()) && x11.frontPid() == program.pid(); });
    };
    const auto file = desktop().folder() / "selected.txt";
    // The temporary stream closes at the end of this statement, so the words are in the file
    // before the editor opens it.
    std::ofstream(file) << "mousepad words";
    ChildProcess mousepad("mousepad", {"--disable-server", file.string()});
    ASSERT_TRUE(inFront(mousepad));
    const XView view;
    // Ctrl+A selects the file's text, which GTK puts in PRIMARY, once the editor has it.
    ASSERT_TRUE(servedUntil([&] {
        {
            // The inner block ends before the selection is awaited, so Control is up by then. The
            // whole key press is repeated each second, since one sent before the editor is ready
            // has no effect.
            const HeldKey control(XK_Control_L);
            view.type(XK_a);
        }
        return servedUntil([] { return clipboard().selectionText() == "mousepad words"; }, 1s);
    }));

    ChildProcess xterm("xterm", {"-e", "sh", "-c", "printf 'xtermword more'; exec cat > /dev/null"});
    ASSERT_TRUE(inFront(xterm));
    // Xterm is in front but PRIMARY still belongs to the editor, so there is no selection to take.
    // The next call falls back to the clipboard, and the input context reports that it found
    // nothing.
    EXPECT_EQ(served([] { return TextSystem::copySelection(); }), std::nullopt);
    EXPECT_EQ(served([] { return TextSystem::captureSelectedText(false); }), "user's") << "the clipboard's text";
    EXPECT_FALSE(served([] { return TextSystem::readActiveInputContext(); }).found);

    // A double click selects the first word the shell printed, once it shows.
    const auto window = x11.frontWindow();
    ASSERT_TRUE(window);
    // A point just inside the top left corner, 12 to the right and 8 down, where the first printed
    // word stands.
    const QPoint word = view.origin(*window) + QPoint(12, 8);
    ASSERT_TRUE(servedUntil([&] {
        // Two clicks at once make the double click. The pair is repeated until the word is
        // selected, as the shell may not have printed it yet.
        for (int click = 0; click < 2; ++click) view.click(word);
        return servedUntil([] { return clipboard().selectionText() == "xtermword"; }, 1s);
    })) << clipboard().selectionText().value_or("(none)");
    // The same two calls that did not find a selection above now return the word, because the
    // window in front is the one that owns PRIMARY.
    EXPECT_EQ(served([] { return TextSystem::copySelection(); }), "xtermword");
    EXPECT_EQ(served([] { return TextSystem::captureSelectedText(false); }), "xtermword");
}

// A stopped application

TEST_F(TextSystemDesktop, StoppedApplicationCostsItsTimeOutsWhileTheMainThreadServes) {
    TextApp app(desktop(), {"--field", "line", "--text", "stopped", "--cursor", "3"});
    // Read once while the application still runs: this shows that it is in front and readable, so
    // the missing text later comes from the stop.
    ASSERT_EQ(AccessibleText::textBeforeCaret(app.pid()), "sto");
    ::kill(app.pid(), SIGSTOP);
    // Hides the helper of the same name inside this test. The posted jobs run on the main thread,
    // the one that also reads the counter, so a plain int is enough.
    int served = 0;
    auto read = std::async(std::launch::async, [&] { return AccessibleText::textBeforeCaret(app.pid()); });
    while (read.wait_for(0ms) != std::future_status::ready) {
        // One job is posted per turn, and it runs when the event loop is served. More than ten
        // finished jobs show that the read's waits did not hold up the main thread.
        MainQueue::shared()->post([&] { ++served; });
        QTest::qWait(1);
    }
    EXPECT_EQ(read.get(), std::nullopt);
    EXPECT_GT(served, 10) << "the main thread kept serving jobs";
    EXPECT_EQ(TextSystem::system.historyField(app.pid()), std::nullopt);
    ::kill(app.pid(), SIGCONT);
}

TEST_F(TextSystemDesktop, StoppedClipboardOwnerCostsOneWait) {
    const auto before = clipboard().changeCount();
    // Three types on offer, so a snapshot that went on after the first unanswered request would
    // wait again for the others.
    auto owner = otherOwner({"text/plain", "frozen", "text/html", "<b>frozen</b>", "text/rtf", "{frozen}"});
    ASSERT_TRUE(servedUntil([&] { return clipboard().changeCount() > before; }));
    ::kill(owner->pid(), SIGSTOP);
    const auto start = std::chrono::steady_clock::now();
    const auto saved = TextSystem::SavedClipboard::of(clipboard());
    const auto took = std::chrono::steady_clock::now() - start;
    // One wait of 5 seconds stays below the limit, while two would take 10 and fail. The snapshot
    // therefore has to give up on the owner after its first time-out.
    EXPECT_LT(took, 9s) << "one of Qt's 5-second waits at most";
    EXPECT_EQ(saved.text(), std::nullopt);
    ::kill(owner->pid(), SIGCONT);
}

}  // namespace
}  // namespace tolvex::test
