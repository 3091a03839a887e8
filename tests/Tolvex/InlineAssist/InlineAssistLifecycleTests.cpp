#include <QObject>
#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "App/HelperBinaries.hpp"
#include "Concurrency/ManualClock.hpp"
#include "InlineAssist/InlineAssistService.hpp"
#include "Tolvex/State/AppStateFixture.hpp"
#include "support/ProcessWatch.hpp"

namespace tolvex::test {
namespace {

using namespace std::chrono_literals;

// A fieldwatch of the test's own. Each start is numbered: it notes its number, arguments, environment and process
// id, prints the file "say" (if any), then notes each command in "input-<n>", answers it with the file
// "reply-<command>" (if any), and ends after that when a file "exit-<command>" exists. Like fieldwatch it ends on
// "QUIT" or at the end of its input; it ignores SIGTERM, so that it always notes the "QUIT" it was sent.
constexpr const char* standInHelper = R"(#!/bin/sh
trap '' TERM
dir=$(dirname "$0")
n=$(( $(cat "$dir/starts" 2>/dev/null || echo 0) + 1 ))
echo "$n" > "$dir/starts"
printf '%s\n' "$@" > "$dir/arguments"
env > "$dir/environment"
echo $$ > "$dir/pid-$n"
: > "$dir/input-$n"
cat "$dir/say" 2>/dev/null
while IFS= read -r line; do
    printf '%s\n' "$line" >> "$dir/input-$n"
    cat "$dir/reply-$line" 2>/dev/null
    [ -e "$dir/exit-$line" ] && exit 0
    [ "$line" = QUIT ] && exit 0
done
)";

// The fixture's main queue, counting what is posted to it: the test can tell that the helper's words or its end
// are on their way before it lets the service take them.
class CountingQueue final : public MainQueue {
public:
    explicit CountingQueue(std::shared_ptr<MainQueue> inner) : inner_(std::move(inner)) {}
    void post(std::function<void()> job) override {
        ++posted;
        inner_->post(std::move(job));
    }
    std::atomic<int> posted = 0;

private:
    std::shared_ptr<MainQueue> inner_;
};

// The windows as the flows see them, recorded: whether the ghost shows, and how often it was hidden.
struct RecordedSurface {
    bool ghostShown = false;
    int ghostHides = 0;

    AssistSurface surface() {
        return {.showGhost = [this](const std::string&, bool, const CaretRect&) { ghostShown = true; },
                .hideGhost =
                    [this] {
                        ghostShown = false;
                        ++ghostHides;
                    },
                .ghostVisible = [this] { return ghostShown; },
                .showCard = [](const std::string&, const std::string&, const CaretRect&, std::function<void()>,
                               std::function<void()>) {},
                .hideCard = [] {},
                .cardVisible = [] { return false; },
                .noteFixNotApplied = [] {},
                .showIndicator = [](ProofreadIndicator::State, const CaretRect&, bool, std::optional<int>) {},
                .hideIndicator = [] {},
                .indicatorVisible = [] { return false; }};
    }
};

// A service over the stand-in helper, its delays on a manual clock, grammar checks on (so "AUTO:1"). Public, for
// the steps of the tables.
class InlineAssistLifecycle : public AppStateFixture {
public:
    InlineAssistLifecycle() {
        ::signal(SIGPIPE, SIG_IGN);  // as the app does at start
        MainQueue::install(queue);
        std::filesystem::create_directories(helpers);
        writeFile("fieldwatch", standInHelper);
        std::filesystem::permissions(helpers / "fieldwatch", std::filesystem::perms::owner_all);
    }

    ~InlineAssistLifecycle() override {
        service.reset();
        HelperBinaries::directory = previousHelpers;
    }

    void makeService() {
        state = make();
        state->settings().store().save({{"enableNextWordPrediction", false}, {"enableGrammarFix", true}});
        service = std::make_unique<InlineAssistService>(state->ui(), state->settings(), state->models(), clock);
        service->surface = recorded.surface();
        service->onPermissionNeeded = [this] { ++permissionAsks; };
        changes = 0;
        QObject::connect(service.get(), &InlineAssistService::changed, [this] { ++changes; });
    }

    void writeFile(const std::string& name, const std::string& text) { std::ofstream(helpers / name) << text; }

    // Starts so far, as the stand-in counted them.
    int launches() const {
        const std::string text = readFile(helpers / "starts");
        return text.empty() ? 0 : std::stoi(text);
    }

    // The commands that the n-th helper read, one per line.
    std::string input(int n) const { return readFile(helpers / ("input-" + std::to_string(n))); }

    pid_t pidOf(int n) const { return readPid(helpers / ("pid-" + std::to_string(n))).value_or(0); }

    // Waits until the n-th helper has read exactly `commands`, running the main queue meanwhile.
    bool helperRead(int n, const std::string& commands) {
        return waitFor([&] {
            main->drain();
            return input(n) == commands;
        });
    }

    // Runs the main queue until `done` holds; false after ten seconds.
    bool runMainUntil(const std::function<bool()>& done) {
        return waitFor([&] {
            main->drain();
            return done();
        });
    }

    // Waits until `count` more jobs have been posted to the main queue, without running them.
    bool postedMore(int before, int count = 1) {
        return waitFor([&] { return queue->posted >= before + count; });
    }

    // Moves the clock on once the restart's delay is under way.
    void advance(Clock::Duration duration) {
        clock.waitForSleepers(1);
        clock.advance(duration);
    }

    // Lets workers that woke reach the main queue, and runs what they post.
    void settle() {
        for (int i = 0; i < 20; ++i) {
            std::this_thread::sleep_for(5ms);
            main->drain();
        }
    }

    // Kills the n-th helper, as a crash would, and waits until the notice of its end is on its way.
    bool crash(int n) {
        const int before = queue->posted;
        const pid_t pid = pidOf(n);
        return pid > 0 && ::kill(pid, SIGKILL) == 0 && postedMore(before);
    }

    std::shared_ptr<CountingQueue> queue = std::make_shared<CountingQueue>(main);
    ManualClock clock;
    std::filesystem::path helpers = dir / "libexec";
    std::optional<std::filesystem::path> previousHelpers = std::exchange(HelperBinaries::directory, helpers);
    std::unique_ptr<CountingState> state;
    std::unique_ptr<InlineAssistService> service;
    RecordedSurface recorded;
    int permissionAsks = 0;
    int changes = 0;  // signals of `changed`
};

TEST_F(InlineAssistLifecycle, FollowsTheHelperThroughStartsStopsAndExits) {
    struct Case {
        std::string name;
        std::function<void(InlineAssistLifecycle&)> steps;
        bool running;
        int launches;
        std::string lastInput;  // what the last helper started read
    };
    const std::vector<Case> cases = {
        {"a second start does nothing",
         [](InlineAssistLifecycle& t) {
             t.service->start();
             ASSERT_TRUE(t.helperRead(1, "AUTO:1\n"));
             t.service->start();
             t.settle();
         },
         true, 1, "AUTO:1\n"},
        {"without the helper nothing runs",
         [](InlineAssistLifecycle& t) {
             std::filesystem::remove(t.helpers / "fieldwatch");
             t.service->start();
         },
         false, 0, ""},
        {"a helper that ends by itself is replaced 1.5 s later and told the flag again",
         [](InlineAssistLifecycle& t) {
             t.service->start();
             ASSERT_TRUE(t.helperRead(1, "AUTO:1\n"));
             ASSERT_TRUE(t.crash(1));
             t.main->drain();
             EXPECT_FALSE(t.service->isRunning()) << "at once";
             EXPECT_EQ(t.changes, 2) << "started, ended";
             t.advance(1499ms);
             t.settle();
             EXPECT_FALSE(t.service->isRunning()) << "before 1.5 s";
             t.advance(1ms);
             ASSERT_TRUE(t.runMainUntil([&] { return t.service->isRunning(); }));
             ASSERT_TRUE(t.helperRead(2, "AUTO:1\n"));
             EXPECT_EQ(t.changes, 3);
         },
         true, 2, "AUTO:1\n"},
        {"restart() replaces a helper whose end is still on its way",
         [](InlineAssistLifecycle& t) {
             t.service->start();
             ASSERT_TRUE(t.helperRead(1, "AUTO:1\n"));
             ASSERT_TRUE(t.crash(1));
             t.service->restart();
             t.advance(400ms);
             ASSERT_TRUE(t.runMainUntil([&] { return t.service->isRunning(); }));
             ASSERT_TRUE(t.helperRead(2, "AUTO:1\n"));
             t.settle();
         },
         true, 2, "AUTO:1\n"},
        {"the end of a helper already replaced leaves the new one running",
         [](InlineAssistLifecycle& t) {
             t.service->start();
             ASSERT_TRUE(t.helperRead(1, "AUTO:1\n"));
             ASSERT_TRUE(t.crash(1));
             t.service->stop();
             t.service->start();  // before the old notice is taken
             t.main->drain();
             ASSERT_TRUE(t.helperRead(2, "AUTO:1\n"));
             t.clock.advance(1h);  // no restart was scheduled for the old one
             t.settle();
         },
         true, 2, "AUTO:1\n"},
        {"restart() and then stop() within 0.4 s starts nothing",
         [](InlineAssistLifecycle& t) {
             t.service->start();
             ASSERT_TRUE(t.helperRead(1, "AUTO:1\n"));
             t.service->restart();
             t.advance(300ms);
             t.service->stop();
             t.clock.advance(1h);
             t.settle();
         },
         false, 1, "AUTO:1\nQUIT\n"},
        {"syncAutomatic() without a helper sends and records nothing",
         [](InlineAssistLifecycle& t) {
             t.service->syncAutomatic();
             std::vector<std::string> sent;
             t.service->sendCommand = [&](const std::string& command) { sent.push_back(command); };
             t.service->syncAutomatic();
             EXPECT_EQ(sent, std::vector<std::string>{"AUTO:1"}) << "the flag goes out once something listens";
             t.service->sendCommand = nullptr;
         },
         false, 0, ""},
        {"settings that leave the flag as it was send nothing",
         [](InlineAssistLifecycle& t) {
             t.service->start();
             ASSERT_TRUE(t.helperRead(1, "AUTO:1\n"));
             t.state->settings().store().save({{"enableNextWordPrediction", true}});
             t.service->syncAutomatic();
             t.service->requestOnDemand("probe");  // comes after anything sent before it
             ASSERT_TRUE(t.helperRead(1, "AUTO:1\nINSPECT:probe\n")) << t.input(1);
         },
         true, 1, "AUTO:1\nINSPECT:probe\n"},
        {"a line cut between two chunks waits for its end",
         [](InlineAssistLifecycle& t) {
             t.writeFile("say", R"({"type":"need_perm)");
             t.writeFile("reply-INSPECT:rest", "ission\"}\n");
             t.service->start();
             // The stand-in prints its start before it reads a command: the half line is in the pipe by now.
             ASSERT_TRUE(t.helperRead(1, "AUTO:1\n"));
             t.settle();
             EXPECT_EQ(t.permissionAsks, 0);
             t.service->requestOnDemand("rest");
             EXPECT_TRUE(t.runMainUntil([&] { return t.permissionAsks == 1; }));
         },
         true, 1, "AUTO:1\nINSPECT:rest\n"},
        {"everything the helper wrote is taken before its end",
         [](InlineAssistLifecycle& t) {
             std::string lines;
             for (int i = 0; i < 3000; ++i) lines += "{\"type\":\"need_permission\"}\n";
             t.writeFile("reply-INSPECT:bye", lines);
             t.writeFile("exit-INSPECT:bye", "");
             t.service->start();
             t.service->requestOnDemand("bye");
             ASSERT_TRUE(t.runMainUntil([&] { return !t.service->isRunning(); }));
             EXPECT_EQ(t.permissionAsks, 3000);
             t.service->stop();
         },
         false, 1, "AUTO:1\nINSPECT:bye\n"},
        {"\"ready\" changes nothing",
         [](InlineAssistLifecycle& t) {
             t.writeFile("say", "{\"type\":\"ready\"}\n");
             t.recorded.ghostShown = true;
             const int before = t.queue->posted;
             t.service->start();
             ASSERT_TRUE(t.postedMore(before));
             t.main->drain();
             EXPECT_TRUE(t.recorded.ghostShown);
             EXPECT_EQ(t.permissionAsks, 0);
             t.service->requestOnDemand("probe");
             ASSERT_TRUE(t.helperRead(1, "AUTO:1\nINSPECT:probe\n")) << t.input(1);
         },
         true, 1, "AUTO:1\nINSPECT:probe\n"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        for (const auto& entry : std::filesystem::directory_iterator(helpers)) {
            if (entry.path().filename() != "fieldwatch") std::filesystem::remove(entry.path());
        }
        if (!std::filesystem::exists(helpers / "fieldwatch")) {
            writeFile("fieldwatch", standInHelper);
            std::filesystem::permissions(helpers / "fieldwatch", std::filesystem::perms::owner_all);
        }
        makeService();
        recorded = {};
        permissionAsks = 0;
        test.steps(*this);
        EXPECT_EQ(service->isRunning(), test.running);
        EXPECT_EQ(launches(), test.launches);
        if (test.launches > 0) {
            EXPECT_TRUE(helperRead(test.launches, test.lastInput)) << input(test.launches);
        }
        service.reset();
        settle();
    }
}

TEST_F(InlineAssistLifecycle, RunsTheHelperWithItsArgumentAndAFilteredEnvironment) {
    switches({{"HOME", dir.path().string()}, {"TOLVEX_DEBUG", "1"}, {"CLOUD_API_KEY", "sk-secret"}});
    makeService();
    service->start();
    ASSERT_TRUE(helperRead(1, "AUTO:1\n"));
    EXPECT_EQ(readFile(helpers / "arguments"), "--include-parent\n");
    const std::string environment = "\n" + readFile(helpers / "environment");
    EXPECT_NE(environment.find("\nHOME=" + dir.path().string() + "\n"), std::string::npos) << environment;
    EXPECT_NE(environment.find("\nTOLVEX_DEBUG=errors\n"), std::string::npos) << environment;
    EXPECT_EQ(environment.find("sk-secret"), std::string::npos) << environment;
    service->stop();
    EXPECT_TRUE(helperRead(1, "AUTO:1\nQUIT\n")) << input(1);
}

// A helper that reads no command and ignores the end of its input still ends with stop() or with the service.
TEST_F(InlineAssistLifecycle, LeavesNoHelperRunning) {
    writeFile("fieldwatch", "#!/bin/sh\necho $$ > \"$(dirname \"$0\")/pid-1\"\nexec sleep 1000\n");
    for (const bool byStop : {true, false}) {
        SCOPED_TRACE(byStop ? "stop()" : "the service's end");
        std::filesystem::remove(helpers / "pid-1");
        makeService();
        service->start();
        const pid_t helper = pidOf(1);
        ASSERT_GT(helper, 0);
        ASSERT_FALSE(processGone(helper));
        if (byStop) {
            service->stop();
        } else {
            service.reset();
        }
        EXPECT_TRUE(waitFor([&] { return processGone(helper); }));
        service.reset();
    }
}

// What a helper said just before it was stopped or replaced arrives late; it must not act on the new state.
TEST_F(InlineAssistLifecycle, DropsTheLateLinesOfAStoppedOrReplacedHelper) {
    enum class Then { stop, restart, stopAndStart };
    struct Case {
        std::string name;
        std::string line;
        Then then;
    };
    const std::string ownContext = R"({"type":"context","text":"Hello","cursor":5,"pid":4242})";
    const std::string permission = R"({"type":"need_permission"})";
    const std::vector<Case> cases = {
        {"a context after stop()", ownContext, Then::stop},
        {"a context after restart()", ownContext, Then::restart},
        {"a context to the next helper", ownContext, Then::stopAndStart},
        {"a permission request after stop()", permission, Then::stop},
        {"a permission request after restart()", permission, Then::restart},
        {"a permission request to the next helper", permission, Then::stopAndStart},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        for (const auto& entry : std::filesystem::directory_iterator(helpers)) {
            if (entry.path().filename() != "fieldwatch") std::filesystem::remove(entry.path());
        }
        makeService();
        service->ownPid = 4242;  // a context of the app's own field, none of its editors focused: hides the ghost
        permissionAsks = 0;
        writeFile("say", test.line + "\n");
        const int before = queue->posted;
        service->start();
        ASSERT_TRUE(postedMore(before));
        std::filesystem::remove(helpers / "say");
        test.then == Then::restart ? service->restart() : service->stop();
        recorded = {.ghostShown = true};
        if (test.then == Then::stopAndStart) service->start();  // the line is still on its way
        if (test.then == Then::restart) advance(400ms);
        settle();
        EXPECT_EQ(permissionAsks, 0);
        EXPECT_EQ(recorded.ghostHides, 0);
        if (test.then != Then::stop) {
            EXPECT_TRUE(helperRead(2, "AUTO:1\n")) << input(2);
        }
        service.reset();
    }
}

}  // namespace
}  // namespace tolvex::test
