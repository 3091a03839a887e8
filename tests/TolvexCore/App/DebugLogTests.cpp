#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <ctime>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "App/DebugLog.hpp"
#include "Platform/UniqueFd.hpp"
#include "support/ScopedDebugEnvironment.hpp"
#include "support/SpecialFiles.hpp"

namespace tolvex {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using test::ScopedDebugEnvironment;
using test::ScopedEnv;
using test::TempDir;

// "[HH:mm:ss.SSS]" with a plausible time of day.
bool startsWithTime(std::string_view line) {
    if (line.size() < 14 || line[0] != '[' || line[13] != ']') return false;
    const std::string_view shape = "dd:dd:dd.ddd";
    for (std::size_t i = 0; i < shape.size(); ++i) {
        const char c = line[i + 1];
        if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(c)) : c != shape[i]) return false;
    }
    return std::stoi(std::string(line.substr(1, 2))) < 24 && std::stoi(std::string(line.substr(4, 2))) < 60 &&
           std::stoi(std::string(line.substr(7, 2))) < 61;
}

// Logs into <temp>/state/Tolvex, two new folders deep, with the switch as given.
class DebugLogTest : public testing::Test {
protected:
    void log(std::optional<std::string> debug, bool customerBuild, bool error, const std::string& message,
             int* calls = nullptr) {
        ScopedDebugEnvironment env({{"TOLVEX_DEBUG", debug}});
        debugLogInto(
            folder, customerBuild, "test",
            [&] {
                if (calls) ++*calls;
                return message;
            },
            error);
    }

    TempDir temp;
    const fs::path folder = temp / "state/Tolvex";
    const fs::path file = folder / "debug.log";
};

struct GateCase {
    const char* what;
    std::optional<std::string> debug;
    bool customerBuild;
    bool error;
    bool written;
};

class DebugLogGate : public DebugLogTest, public testing::WithParamInterface<GateCase> {};

TEST_P(DebugLogGate, WritesOnlyWhenSwitchedOnAndWanted) {
    const auto& c = GetParam();
    int calls = 0;
    log(c.debug, c.customerBuild, c.error, "hello", &calls);
    EXPECT_EQ(calls, c.written ? 1 : 0) << c.what << ": the message is built only for a written line";
    EXPECT_EQ(fs::exists(temp / "state"), c.written) << c.what << ": nothing is created for a dropped line";
    if (c.written) {
        const std::string text = test::readFile(file);
        EXPECT_TRUE(startsWithTime(text)) << text;
        EXPECT_EQ(text.substr(14), "[test] hello\n");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DebugLogGate,
                         testing::Values(GateCase{"off in a shipped build", std::nullopt, true, true, false},
                                         GateCase{"off in a development build", std::nullopt, false, true, false},
                                         GateCase{"empty value switches it on", "", true, true, true},
                                         GateCase{"any value switches it on", "errors", true, true, true},
                                         GateCase{"shipped build drops activity lines", "1", true, false, false},
                                         GateCase{"development build keeps activity lines", "1", false, false, true},
                                         GateCase{"development build keeps errors", "1", false, true, true}));

TEST_F(DebugLogTest, FolderAndFileAreOwnerOnlyAndLinesAppend) {
    log("1", true, true, "first");
    log("1", true, true, "second\ncontinued");
    EXPECT_EQ(test::fileMode(temp / "state"), 0700u);
    EXPECT_EQ(test::fileMode(folder), 0700u);
    EXPECT_EQ(test::fileMode(file), 0600u);

    std::istringstream lines(test::readFile(file));
    std::vector<std::string> all;
    for (std::string line; std::getline(lines, line);) all.push_back(line);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].substr(14), "[test] first");
    EXPECT_EQ(all[1].substr(14), "[test] second");
    EXPECT_EQ(all[2], "continued") << "no escaping, no prefix on continued lines";
}

TEST_F(DebugLogTest, ExistingFileKeepsItsMode) {
    fs::create_directories(folder);
    std::ofstream(file) << "old\n";
    chmod(file.c_str(), 0644);
    log("1", true, true, "new");
    EXPECT_EQ(test::fileMode(file), 0644u);
    EXPECT_EQ(test::readFile(file).substr(0, 4), "old\n");
}

TEST_F(DebugLogTest, NonAsciiIsWrittenAsUtf8) {
    const std::string message =
        "za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 \xF0\x9F\x87\xB5\xF0\x9F\x87\xB1 \xE6\x97\xA5\xE6\x9C\xAC";
    log("1", true, true, message);
    EXPECT_EQ(test::readFile(file).substr(14), "[test] " + message + "\n");
}

enum class Obstacle { linkToFile, danglingLink, folderNamedLikeTheFile, fileForTheFolder, fileForTheParent };

class DebugLogObstacle : public DebugLogTest, public testing::WithParamInterface<Obstacle> {};

TEST_P(DebugLogObstacle, DropsTheLineSilently) {
    const fs::path outside = temp / "outside.txt";
    switch (GetParam()) {
        case Obstacle::linkToFile:
            std::ofstream(outside) << "untouched";
            fs::create_directories(folder);
            fs::create_symlink(outside, file);
            break;
        case Obstacle::danglingLink:
            fs::create_directories(folder);
            fs::create_symlink(outside, file);
            break;
        case Obstacle::folderNamedLikeTheFile:
            fs::create_directories(file);
            break;
        case Obstacle::fileForTheFolder:
            fs::create_directories(folder.parent_path());
            std::ofstream(folder) << "untouched";
            break;
        case Obstacle::fileForTheParent:
            std::ofstream(temp / "state") << "untouched";
            break;
    }
    EXPECT_NO_THROW(log("1", true, true, "dropped"));
    switch (GetParam()) {
        case Obstacle::linkToFile:
            EXPECT_EQ(test::readFile(outside), "untouched");
            break;
        case Obstacle::danglingLink:
            EXPECT_FALSE(fs::exists(outside));
            break;
        case Obstacle::folderNamedLikeTheFile:
            EXPECT_TRUE(fs::is_empty(file));
            break;
        case Obstacle::fileForTheFolder:
            EXPECT_EQ(test::readFile(folder), "untouched");
            break;
        case Obstacle::fileForTheParent:
            EXPECT_EQ(test::readFile(temp / "state"), "untouched");
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DebugLogObstacle,
                         testing::Values(Obstacle::linkToFile, Obstacle::danglingLink, Obstacle::folderNamedLikeTheFile,
                                         Obstacle::fileForTheFolder, Obstacle::fileForTheParent));

TEST_F(DebugLogTest, ConcurrentWritersNeverSplitLines) {
    constexpr int threads = 8;
    constexpr int linesEach = 200;
    const std::string padding(3000, 'x');  // long lines make a split likely if writes were not whole
    {
        ScopedDebugEnvironment env({{"TOLVEX_DEBUG", "1"}});
        std::vector<std::jthread> writers;
        for (int t = 0; t < threads; ++t) {
            writers.emplace_back([&, t] {
                for (int i = 0; i < linesEach; ++i) {
                    debugLogInto(
                        folder, true, "t" + std::to_string(t), [&] { return std::to_string(i) + " " + padding; }, true);
                }
            });
        }
    }
    std::istringstream lines(test::readFile(file));
    std::set<std::pair<std::string, int>> seen;
    for (std::string line; std::getline(lines, line);) {
        ASSERT_TRUE(startsWithTime(line)) << line.substr(0, 40);
        const auto tagEnd = line.find("] ", 14);
        ASSERT_NE(tagEnd, std::string::npos);
        const std::string tag = line.substr(15, tagEnd - 15);
        const std::string rest = line.substr(tagEnd + 2);
        const auto space = rest.find(' ');
        ASSERT_EQ(rest.substr(space + 1), padding) << tag;
        seen.emplace(tag, std::stoi(rest.substr(0, space)));
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(threads * linesEach));
}

// A FIFO at the log's place, with or without a reader: the line is dropped at once and nothing reaches the FIFO.
TEST_F(DebugLogTest, AFifoAtTheFilesPlaceNeitherHoldsTheCallNorGetsTheLine) {
    fs::create_directories(folder);
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    const auto call = [&] { log("1", true, true, "dropped"); };
    EXPECT_TRUE(test::writeEndsPromptly(call, file)) << "without a reader";
    const platform::UniqueFd reader(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    ASSERT_TRUE(reader);
    EXPECT_TRUE(test::writeEndsPromptly(call, file)) << "with a reader";
    char byte = 0;
    EXPECT_LE(::read(reader.get(), &byte, 1), 0) << "a line reached the FIFO";
    EXPECT_EQ(fs::status(file).type(), fs::file_type::fifo);
}

TEST(DebugLog, DefaultFolderIsTheLogsFolder) {
    TempDir state;
    ScopedDebugEnvironment env({{"TOLVEX_DEBUG", "1"}, {"XDG_STATE_HOME", state.path().string()}});
    debugLog(
        "app", [] { return "failed"; }, true);
    EXPECT_EQ(test::readFile(state / "Tolvex/debug.log").substr(14), "[app] failed\n");
}

// Sets the time zone for one test; localtime_r needs tzset() to see the change.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const std::string& zone) : env_(std::in_place, "TZ", zone) { tzset(); }
    ~ScopedTimeZone() {
        env_.reset();
        tzset();
    }

private:
    std::optional<ScopedEnv> env_;
};

struct TimeCase {
    const char* zone;
    sys_time<milliseconds> at;
    const char* expected;
};

class DebugLogLine : public testing::TestWithParam<TimeCase> {};

constexpr sys_days day = sys_days{2024y / March / 10};

TEST_P(DebugLogLine, LocalTimeOfDay) {
    const auto& c = GetParam();
    ScopedTimeZone zone(c.zone);
    EXPECT_EQ(debugLogLine(c.at, "interp", "msg"), std::string(c.expected) + "[interp] msg\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, DebugLogLine,
                         testing::Values(TimeCase{"UTC0", day + 21h + 5min + 7s + 42ms, "[21:05:07.042]"},
                                         TimeCase{"UTC0", day + 9h + 5min + 7s + 42ms, "[09:05:07.042]"},
                                         TimeCase{"UTC0", day, "[00:00:00.000]"},
                                         TimeCase{"UTC0", day - 1ms, "[23:59:59.999]"},
                                         TimeCase{"CET-1", day + 20h + 5min + 7s + 42ms, "[21:05:07.042]"},
                                         TimeCase{"EST5", day + 2h + 5min + 7s + 42ms, "[21:05:07.042]"}));

TEST(DebugLog, LineKeepsTheMessageAsItIs) {
    ScopedTimeZone zone("UTC0");
    EXPECT_EQ(debugLogLine(sys_days{2024y / March / 10}, "", ""), "[00:00:00.000][] \n");
    EXPECT_EQ(debugLogLine(sys_days{2024y / March / 10}, "t", "a\nb] %s"), "[00:00:00.000][t] a\nb] %s\n");
}

}  // namespace
}  // namespace tolvex
