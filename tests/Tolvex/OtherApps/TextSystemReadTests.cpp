// The text system's reads of the application in front, on a record the test runs: a hotkey's key held down hides
// the focused element until it is let go, and every read that comes back empty says why in the debug log.
#include <gtest/gtest.h>

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "App/AppPaths.hpp"
#include "App/DebugLog.hpp"
#include "Concurrency/MainQueue.hpp"
#include "Concurrency/ManualClock.hpp"
#include "Concurrency/ManualMainQueue.hpp"
#include "OtherApps/AccessibleText.hpp"
#include "OtherApps/MemoryClipboard.hpp"
#include "OtherApps/TextSystem.hpp"
#include "support/ScopedDebugEnvironment.hpp"
#include "support/TestPaths.hpp"

namespace tolvex::test {
namespace {

using namespace std::chrono_literals;

constexpr pid_t editorPid = 3999997;  // no running process
const std::string usersClip = "the user's own clip";

// The desktop behind the record: which process is in front, until when a key is held, whether the window in front
// reports its focused element, and what the copy key does.
class TextSystemRead : public testing::Test {
protected:
    TextSystemRead() {
        MainQueue::install(main);
        TextSystemCalls record;
        record.clipboard = [this]() -> Clipboard& { return clipboard; };
        record.frontmostPid = [this] { return front; };
        record.keysHeld = [this] { return clock.now() < keysUp; };
        record.focusedElement = [this] {
            const std::lock_guard lock(mutex);
            readsAfterKeysUp.push_back(clock.now() >= keysUp);
            return TextSystem::Element();
        };
        record.windowKeys = [this](pid_t) { return keys; };
        record.postKey = [this](std::uint16_t) {
            const std::lock_guard lock(mutex);
            keysPostedAfterKeysUp.push_back(clock.now() >= keysUp);
        };
        record.clock = [this]() -> Clock& { return clock; };
        TextSystem::system = record;
    }
    ~TextSystemRead() override {
        main->drain();
        TextSystem::system = TextSystemCalls{};
        MainQueue::install(nullptr);
    }

    // Runs a read on a worker, as the app does, serving the main queue and moving the clock on whenever it sleeps.
    template <class F>
    auto run(F read) -> decltype(read()) {
        auto work = std::async(std::launch::async, std::move(read));
        while (work.wait_for(0ms) != std::future_status::ready) {
            main->drain();
            if (clock.sleeperCount() > 0) {
                clock.advance(5ms);
            } else {
                std::this_thread::sleep_for(200us);  // a poll, not a wait for something to happen
            }
        }
        main->drain();
        return work.get();
    }

    std::vector<bool> focusReads() {
        const std::lock_guard lock(mutex);
        return readsAfterKeysUp;
    }
    std::string written() const {
        const auto log = AppPaths::logs() / debugLogFileName;
        return std::filesystem::exists(log) ? readFile(log) : "";
    }
    std::vector<std::string> readLines() const {
        std::vector<std::string> lines;
        const std::string all = written();
        for (std::size_t start = 0, end = 0; start < all.size(); start = end + 1) {
            end = all.find('\n', start);
            if (end == std::string::npos) end = all.size();
            const std::string line = all.substr(start, end - start);
            if (line.find("[read] ") != std::string::npos) lines.push_back(line.substr(line.find("[read] ") + 7));
        }
        return lines;
    }

    TempDir dir;
    ScopedDebugEnvironment logging{{"TOLVEX_DEBUG", "1"}, {"XDG_STATE_HOME", (dir / "state").string()}};
    std::shared_ptr<ManualMainQueue> main = std::make_shared<ManualMainQueue>();
    ManualClock clock;
    MemoryClipboard clipboard;
    std::optional<pid_t> front = editorPid;
    Clock::Instant keysUp = clock.now();
    WindowKeys keys;
    std::mutex mutex;
    std::vector<bool> readsAfterKeysUp;
    std::vector<bool> keysPostedAfterKeysUp;
};

// While the hotkey's key is down its grab hides the window's focus: the quick reads look again once it is let go,
// and never wait when no key is down.
TEST_F(TextSystemRead, QuickReadsLookForTheFocusAgainOnceTheKeyIsLetGo) {
    struct Case {
        std::string name;
        std::function<void()> read;
    };
    const std::vector<Case> cases{
        {"the selection through accessibility", [] { AccessibleText::selectedTextViaAccessibility(); }},
        {"the grammar hotkey's field", [] { TextSystem::readActiveInputContext(); }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        {
            const std::lock_guard lock(mutex);
            readsAfterKeysUp.clear();
        }
        keysUp = clock.now() + 300ms;
        run(test.read);
        const auto reads = focusReads();
        ASSERT_GE(reads.size(), 2u);
        EXPECT_FALSE(reads.front()) << "read at once, while the key is down";
        EXPECT_TRUE(reads.back()) << "read again once it is up";
    }
    // No key down: one read, and no time passes before it ends.
    {
        const std::lock_guard lock(mutex);
        readsAfterKeysUp.clear();
    }
    keysUp = clock.now();
    const auto started = clock.now();
    run([] { AccessibleText::selectedTextViaAccessibility(); });
    EXPECT_EQ(focusReads().size(), 1u);
    EXPECT_EQ(clock.now(), started);
}

// A key that stays down holds the read no longer than a moment past the wait for it.
TEST_F(TextSystemRead, AKeyThatStaysDownHoldsTheReadForABoundedTime) {
    keysUp = clock.now() + 1h;
    const auto started = clock.now();
    EXPECT_EQ(run([] { return AccessibleText::focusedOnceKeysAreUp(); }), nullptr);
    EXPECT_GE(clock.now() - started, 1500ms);
    EXPECT_LE(clock.now() - started, 2500ms);
}

// The copy that stands in for a field without accessibility types its key only once the hotkey's key is up too:
// typed before, the hotkey's grab takes it and nothing is copied.
TEST_F(TextSystemRead, TheCopyKeyWaitsForTheHotkeysKeyToBeLetGo) {
    struct Case {
        std::string name;
        std::function<void()> read;
    };
    const std::vector<Case> cases{
        {"the quick translation's copy", [] { TextSystem::captureSelectedText(true); }},
        {"the check's plain copy", [] { TextSystem::copySelection(); }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        {
            const std::lock_guard lock(mutex);
            keysPostedAfterKeysUp.clear();
        }
        keysUp = clock.now() + 300ms;
        run(test.read);
        const std::lock_guard lock(mutex);
        EXPECT_EQ(keysPostedAfterKeysUp, std::vector<bool>{true});
    }
}

// Every read that comes back empty leaves one line that says why, and never the user's text.
TEST_F(TextSystemRead, EveryEmptyReadSaysWhyWithoutTheText) {
    const WindowKeys xterm = WindowKeys::of({"xterm", "XTerm"});
    struct Case {
        std::string name;
        std::optional<pid_t> front;
        WindowKeys keys;
        bool usersClipboard;
        std::function<void()> read;
        std::string line;
    };
    const std::string pid = std::to_string(editorPid);
    const std::vector<Case> cases{
        {"no window in front",
         std::nullopt,
         {},
         false,
         [] { AccessibleText::selectedTextViaAccessibility(); },
         "the selection through accessibility is empty: no window in front"},
        {"an application without a focused element",
         editorPid,
         {},
         false,
         [] { AccessibleText::selectedTextViaAccessibility(); },
         "the selection through accessibility is empty: no focused element in the application in front (process " +
             pid + ")"},
        {"a copy that copied nothing, the clipboard empty",
         editorPid,
         {},
         false,
         [] { TextSystem::captureSelectedText(false); },
         "the copy of the selection is empty: the copy key copied no text within 0.3 s; the clipboard holds no text "
         "either"},
        {"a copy that copied nothing, the clipboard holding the user's text",
         editorPid,
         {},
         true,
         [] { TextSystem::captureSelectedText(false); },
         "the copy of the selection is empty: the copy key copied no text within 0.3 s; the clipboard's own text is "
         "taken instead"},
        {"a terminal without a selection", editorPid, xterm, true, [] { TextSystem::captureSelectedText(false); },
         "the copy of the selection is empty: the window in front holds no selection in PRIMARY; the clipboard's own "
         "text is taken instead"},
        {"a plain copy that changed nothing",
         editorPid,
         {},
         true,
         [] { TextSystem::copySelection(); },
         "the plain copy of the selection is empty: the copy key changed nothing within 0.4 s"},
        {"a plain copy in a terminal without a selection", editorPid, xterm, false, [] { TextSystem::copySelection(); },
         "the plain copy of the selection is empty: the window in front holds no selection in PRIMARY"},
    };
    const auto log = AppPaths::logs() / debugLogFileName;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        std::filesystem::remove(log);
        front = test.front;
        keys = test.keys;
        if (test.usersClipboard) {
            clipboard.write({{{"text/plain", usersClip}}});
        } else {
            clipboard.clear();
        }
        run(test.read);
        EXPECT_EQ(readLines(), std::vector<std::string>{test.line}) << written();
        EXPECT_EQ(written().find(usersClip), std::string::npos) << written();
    }
}

// The grammar hotkey's read of a window without a readable field says so, and so does the copy after it.
TEST_F(TextSystemRead, TheGrammarReadSaysWhyTheFieldAndTheCopyGaveNothing) {
    const auto field = run([] { return TextSystem::readActiveInputContext(); });
    EXPECT_FALSE(field.found);
    const std::string pid = std::to_string(editorPid);
    const std::vector<std::string> lines{
        "the focused field gives no text: no focused element in the application in front (process " + pid + ")",
        "the plain copy of the selection is empty: the copy key changed nothing within 0.4 s"};
    EXPECT_EQ(readLines(), lines) << written();
}

}  // namespace
}  // namespace tolvex::test
