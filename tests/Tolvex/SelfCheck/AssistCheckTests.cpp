/*
 * Runs the assistant's self-check against a bench of real widgets and scripted answers, then
 * compares the lines it prints, the pictures it saves and whether it ends the app. The bench hands
 * the check a system, a set of assistant calls, a window and a clock, and each of these leads back
 * to the bench's own fields. A test sets those fields first, calls run() once and reads the
 * results from the same bench. Pauses move the manual clock and continue at once, so a wait of 40
 * seconds takes no real time.
 */
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Concurrency/ManualClock.hpp"
#include "OtherApps/TextSystem.hpp"
#include "SelfCheck/AssistCheck.hpp"
#include "SelfCheck/DebugSystem.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

namespace fs = std::filesystem;

// A main window with a read-only view and the editor behind it, and an assistant whose overlays show as told;
// the waits move a manual clock.
struct AssistBench {
    test::TempDir dir;
    ManualClock clock;
    QWidget window;
    // The window must be constructed before these two, because it is their parent and deletes
    // them.
    QTextEdit* shown = new QTextEdit(&window);
    QPlainTextEdit* editor = new QPlainTextEdit(&window);
    QWidget card, ghost;
    std::vector<std::string> lines;
    bool cardShows = true, ghostShows = true, front = true, ended = false;

    // Member initialisers run before the constructor body, so this copy holds the calls as they
    // were before isTrusted is replaced.
    const TextSystemCalls kept = TextSystem::system;

    AssistBench() {
        TextSystem::system.isTrusted = [] { return true; };
        shown->setReadOnly(true);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(shown);
        layout->addWidget(editor);
        card.resize(60, 40);
        ghost.resize(60, 20);
    }

    // The calls are shared by the whole process, so a bench that did not put them back would
    // change later tests.
    ~AssistBench() { TextSystem::system = kept; }

    void run() {
        DebugSystem system;
        system.terminate = [this] { ended = true; };
        system.print = [this](const std::string& line) { lines.push_back(line); };
        // The continuation runs inside the pause, after the clock has moved, so the check has
        // finished by the time run() returns.
        system.pause = [this](double seconds, DebugSystem::Then then) {
            clock.advance(std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(seconds)));
            then();
        };
        system.bringForward = [](QWidget*) {};
        // The answer is true only for this window with the editable field as responder, so a check
        // that picked the read-only view would count as not in front.
        system.inFront = [this](QWidget* asked, QWidget* responder) {
            return front && asked == &window && responder == editor;
        };
        DemoSceneCalls assist;
        assist.assistRunning = [] { return true; };
        assist.requestOnDemand = [](const std::string&) { return true; };
        assist.cardVisible = [this] { return cardShows; };
        assist.ghostVisible = [this] { return ghostShows; };
        // Replaces the whole text and puts the caret at its end, which is where the expected "32
        // of 32" comes from.
        assist.applyFix = [this] {
            editor->setPlainText("я не знаю, что ты хочешь сказать");
            editor->moveCursor(QTextCursor::End);
        };
        // Inserts at the caret, so the ending completes the sentence only if the caret stands at
        // its end.
        assist.acceptGhost = [this] { editor->insertPlainText("ации"); };
        assist.card = [this] { return &card; };
        assist.ghost = [this] { return &ghost; };
        AssistCheck::run(
            dir.path().string(), system, assist, [this] { return &window; }, clock);
    }
};

TEST(AssistCheck, TheProofreadingAndTheCompletionAreReportedAndPictured) {
    const std::string typed = "я незнаю что ты хочеш сказать мне вчера";
    const std::string started = "Сегодня мы поговорим о том, как учиться в мире, где слишком много информ";
    struct Case {
        const char* name;
        bool card, ghost;
        std::vector<std::string> lines;
    };
    // An overlay that shows at once is reported after 0 ms, and one that never shows after the
    // full 40000 ms. In the second case the text stays as typed, with the caret at 39 of 39, which
    // proves that neither the fix nor the completion is applied without its overlay.
    const std::vector<Case> cases{
        {"both shown",
         true,
         true,
         {"[assist] watcher running: true, trusted: true", "[assist] card shown: true after 0 ms",
          "[assist] editor after the fix: я не знаю, что ты хочешь сказать", "[assist] caret after the fix: 32 of 32",
          "[assist] ghost shown: true after 0 ms", "[assist] editor after Tab: " + started + "ации"}},
        {"neither shown",
         false,
         false,
         {"[assist] watcher running: true, trusted: true", "[assist] card shown: false after 40000 ms",
          "[assist] editor after the fix: " + typed, "[assist] caret after the fix: 39 of 39",
          "[assist] ghost shown: false after 40000 ms", "[assist] editor after Tab: " + started}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        AssistBench bench;
        bench.cardShows = test.card;
        bench.ghostShows = test.ghost;
        bench.run();
        EXPECT_EQ(bench.lines, test.lines);
        EXPECT_TRUE(bench.ended);
        // A picture is saved only for an overlay that was shown.
        EXPECT_EQ(fs::exists(bench.dir / "card.png"), test.card);
        EXPECT_EQ(fs::exists(bench.dir / "ghost.png"), test.ghost);
    }
}

TEST(AssistCheck, WithoutAnEditorTheAppRunsOnAndOutOfFrontItStops) {
    AssistBench bench;
    // With both fields read-only there is nothing to type into, and the check returns without
    // ending the app.
    bench.editor->setReadOnly(true);
    bench.run();
    EXPECT_EQ(bench.lines, std::vector<std::string>{"[assist] no editor"});
    EXPECT_FALSE(bench.ended);

    // This bench keeps the first one's replaced calls and is destroyed before it, so the original
    // calls come back last.
    AssistBench behind;
    behind.front = false;
    behind.run();
    EXPECT_EQ(behind.lines, std::vector<std::string>{"[assist] stopped: the app is not in front"});
    EXPECT_TRUE(behind.ended);
    EXPECT_TRUE(behind.editor->toPlainText().isEmpty()) << "nothing is typed";
}

}  // namespace
}  // namespace tolvex
