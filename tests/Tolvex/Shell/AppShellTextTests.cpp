/*
 * Follows a text hotkey from the press to the quick panel. ScriptedText plays the other
 * application: the shell reads from it on a worker thread, and the result comes back over the main
 * queue to be shown. The reads log their names, so one list proves which sources were tried, in
 * which order and on which thread. A translation goes from the selection to a copy or a capture
 * and last to the clipboard, while a grammar check reads the active field once.
 */
#include <QThread>
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "App/AppPaths.hpp"
#include "App/DebugLog.hpp"
#include "Tolvex/Shell/ShellFixture.hpp"
#include "support/ProcessWatch.hpp"
#include "support/ScopedDebugEnvironment.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

using test::Steps;

// What the other application holds, and the calls made to read it.
struct ScriptedText {
    // The tests fill the first six members by position, so their order has to stay as it is.
    std::string accessibility{};
    bool web = false;
    std::optional<std::string> copied{};
    std::string captured{};
    std::optional<std::string> clipboard{};
    TextSystem::InputContext field{};

    std::mutex lock{};
    Steps calls{};

    void note(const std::string& call) {
        // The calls come from the worker while the test runs on the main thread. A read made on
        // the main thread gets a suffix that no expected list contains, so it fails the
        // comparison.
        std::lock_guard guard(lock);
        calls.push_back(call + (QThread::currentThread() == qApp->thread() ? " on the main thread" : ""));
    }

    // The functions point back to this object, which must outlive the shell that holds them.
    AppLaunch::TextCapture capture() {
        AppLaunch::TextCapture text;
        text.selectedTextViaAccessibility = [this] {
            note("accessibility");
            return accessibility;
        };
        text.selectionIsWebText = [this] {
            note("web");
            return web;
        };
        text.copySelection = [this](std::stop_token) {
            note("copy");
            return copied;
        };
        text.captureSelectedText = [this](bool waitForKeys, std::stop_token) {
            // The flag becomes part of the name, so the table can demand that the capture waits
            // for the keys.
            note(waitForKeys ? "capture after the keys" : "capture");
            return captured;
        };
        text.clipboardText = [this] {
            note("clipboard");
            return clipboard;
        };
        text.readActiveInputContext = [this](std::stop_token) {
            note("field");
            return field;
        };
        return text;
    }
};

class AppShellTextTest : public test::ShellFixture {};

TEST_F(AppShellTextTest, TextHotkeysCaptureOnAWorkerAndShowTheQuickPanelOnTheMainThread) {
    struct Case {
        const char* what;
        bool grammar;
        std::string accessibility;
        bool web;
        std::optional<std::string> copied;
        std::string captured;
        std::optional<std::string> clipboard;
        TextSystem::InputContext field;
        Steps calls;
        std::string shown;
    };
    // Whether the selection is web text is asked only when accessibility gave something: "" skips
    // that question, while " \n\t " still leads to it and then on to the capture, since spaces
    // count as no selection. For web text the copy is preferred, and if it gives nothing the
    // accessibility text "partial" is used. Captured text is shown untrimmed. A field with "тест"
    // selected is checked for that word alone; without a selection the whole text is taken and
    // marked "whole".
    const std::vector<Case> cases{
        {"a native selection",
         false,
         "Привет, мир",
         false,
         "copy",
         "",
         "clip",
         {},
         {"accessibility", "web"},
         "translate [Привет, мир]"},
        {"web text is copied",
         false,
         "日本",
         true,
         "日本語のテキスト 🙂",
         "",
         "clip",
         {},
         {"accessibility", "web", "copy"},
         "translate [日本語のテキスト 🙂]"},
        {"a copy that gives nothing",
         false,
         "partial",
         true,
         std::nullopt,
         "",
         "clip",
         {},
         {"accessibility", "web", "copy"},
         "translate [partial]"},
        {"spaces only are no selection",
         false,
         " \n\t ",
         false,
         std::nullopt,
         "  captured \n",
         "clip",
         {},
         {"accessibility", "web", "capture after the keys"},
         "translate [  captured \n]"},
        {"nothing selected: the clipboard",
         false,
         "",
         false,
         std::nullopt,
         " ",
         "буфер",
         {},
         {"accessibility", "capture after the keys", "clipboard"},
         "clipboard [буфер]"},
        {"nothing anywhere",
         false,
         "",
         false,
         std::nullopt,
         "",
         std::nullopt,
         {},
         {"accessibility", "capture after the keys", "clipboard"},
         "clipboard []"},
        {"grammar of the whole field",
         true,
         "",
         false,
         std::nullopt,
         "",
         std::nullopt,
         {"Это тест текст", "", true},
         {"field"},
         "grammar [Это тест текст] whole"},
        {"grammar of the selection",
         true,
         "",
         false,
         std::nullopt,
         "",
         std::nullopt,
         {"Это тест текст", "тест", true},
         {"field"},
         "grammar [тест]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedText text{c.accessibility, c.web, c.copied, c.captured, c.clipboard, c.field};
        auto launchRecord = fakeLaunch();
        launchRecord.text = text.capture();
        shell = std::make_unique<test::RecordingShell>(std::move(launchRecord), steps);
        shell->startUp();
        // With this set, the hotkey's action goes on to read the text, and its second step is what
        // the panel shows.
        shell->runTextActions = true;
        steps.clear();
        c.grammar ? shell->grammar() : shell->quickTranslate();
        // The worker's result arrives on the main queue at some later time, so the queue is
        // drained in every round until both steps are there.
        ASSERT_TRUE(test::waitFor([&] {
            main->drain();
            return steps.size() == 2;
        }));
        EXPECT_EQ(steps, (Steps{c.grammar ? "grammar" : "quickTranslate", c.shown}));
        // The shell goes first: its functions point into text, and the calls are then read without
        // the lock.
        shell.reset();
        EXPECT_EQ(text.calls, c.calls);
    }
}

// A quick translation that finds no text anywhere says so in the debug log; one that takes the clipboard's text
// does not.
TEST_F(AppShellTextTest, ATranslationWithoutTextSaysWhyInTheDebugLog) {
    test::TempDir folder;
    // Set before the log's path is asked for, so that the path leads into the temporary folder.
    test::ScopedDebugEnvironment logging{{"TOLVEX_DEBUG", "1"}, {"XDG_STATE_HOME", (folder / "state").string()}};
    const auto log = AppPaths::logs() / debugLogFileName;
    // A clipboard holding only white space counts as no text and gets the same line as an empty
    // one. With "буфер" there is something to translate, and no line is expected.
    for (const auto& [clipboard, line] : std::vector<std::pair<std::optional<std::string>, std::string>>{
             {std::nullopt, "[read] nothing to translate: no selection, and no text on the clipboard\n"},
             {" \n", "[read] nothing to translate: no selection, and no text on the clipboard\n"},
             {"буфер", ""}}) {
        SCOPED_TRACE(clipboard.value_or("none"));
        // A line left by the previous case would otherwise pass for this one's.
        std::filesystem::remove(log);
        ScriptedText text{"", false, std::nullopt, "", clipboard, {}};
        auto launchRecord = fakeLaunch();
        launchRecord.text = text.capture();
        shell = std::make_unique<test::RecordingShell>(std::move(launchRecord), steps);
        shell->startUp();
        shell->runTextActions = true;
        steps.clear();
        shell->quickTranslate();
        ASSERT_TRUE(test::waitFor([&] {
            main->drain();
            return steps.size() == 2;
        }));
        shell.reset();
        // A run that logged nothing may leave no file at all, which reads as empty text.
        const std::string written = std::filesystem::exists(log) ? test::readFile(log) : "";
        if (line.empty()) {
            // Stricter than looking for the sentence: no entry of this kind may appear, though
            // other entries may. An empty line could not be searched for, as it is found in any
            // text.
            EXPECT_EQ(written.find("[read]"), std::string::npos) << written;
        } else {
            EXPECT_NE(written.find(line), std::string::npos) << written;
        }
    }
}

}  // namespace
}  // namespace tolvex
