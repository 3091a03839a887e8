#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "DictationFixture.hpp"
#include "Shell/AppState.hpp"
#include "desktop/DesktopTests.hpp"
#include "support/TextApp.hpp"

namespace tolvex::test {
namespace {

using namespace std::chrono_literals;

// A dictation inserted into the test application on the desktop, with the fixture's manual main queue served
// together with Qt's events (which answer the target's requests for the clipboard).
class DictationInsertDesktop : public DictationFixture {
protected:
    DictationInsertDesktop() {
        clock.setDate(std::chrono::system_clock::now());  // the history keeps the last days only
    }
    ~DictationInsertDesktop() override { MacText::restoring.reset(); }

    void serve() {
        main->drain();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    // Records a dictation into the application in front, stops it and inserts `text`; waits for the confirmation.
    void dictate(const std::string& text) {
        fresh();
        MacText::system = MacTextSystem::live();
        service->toggle(false);
        ASSERT_TRUE(recording());
        service->toggle(std::nullopt);
        ASSERT_TRUE(runUntil([&] { return !finishedRuns().empty(); }, 50ms));
        auto done = std::async(std::launch::async, [&] { service->insert(text, {}); });
        while (done.wait_for(1ms) != std::future_status::ready) serve();
        done.get();
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (MacText::restoring && std::chrono::steady_clock::now() < end) serve();
        serve();
    }

    std::vector<HistoryEntry> history() { return state->history().entries(30); }
};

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
