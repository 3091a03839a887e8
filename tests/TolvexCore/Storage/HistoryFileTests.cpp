#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Concurrency/ManualClock.hpp"
#include "Storage/HistoryStore.hpp"
#include "Text/InternetDate.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// 2026-01-31T12:00:00Z
const Clock::Date now = std::chrono::sys_days{std::chrono::year{2026} / 1 / 31} + 12h;

// The kilobytes of a line of /proc/self/status, such as "VmRSS".
long statusKilobytes(const std::string& name) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(name + ":")) return std::stol(line.substr(name.size() + 1));
    }
    return -1;
}

// 50,000 entries of about 2 KB, not in date order: entry i is i seconds newer than entry 0.
constexpr int bigCount = 50'000;
int fileOrder(int position) { return static_cast<int>((std::int64_t{position} * 7'919) % bigCount); }

void writeBigHistory(const std::filesystem::path& file) {
    std::ofstream out(file, std::ios::binary);
    const std::string filler(2'000, 'x');
    out << '[';
    for (int position = 0; position < bigCount; ++position) {
        const int i = fileOrder(position);
        const json entry = {{"id", std::to_string(i)},
                            {"kind", "dictation"},
                            {"date", InternetDate::format(now - std::chrono::seconds(bigCount - i), false)},
                            {"source", ""},
                            {"result", filler}};
        out << (position ? "," : "") << entry.dump();
    }
    out << ']';
}

// A start over a history far past the cap holds only the kept entries, also while it reads: measured in a child
// process of its own, whose peak is reset before the read.
TEST(HistoryFileTest, AHugeHistoryIsReadWithinBoundedMemoryAndPrunedToTheCap) {
    test::TempDir dir;
    writeBigHistory(dir / "history.json");
    ASSERT_GT(std::filesystem::file_size(dir / "history.json"), 100'000'000u);

    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(report[0]);
        std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from the current size
        const long before = statusKilobytes("VmRSS");
        ManualClock clock(now);
        HistoryStore history(dir.path(), clock);
        const std::vector<HistoryEntry> entries = history.entries(30);
        bool newest = entries.size() == HistoryStore::maxEntries;
        for (std::size_t k = 0; newest && k < entries.size(); ++k) {
            newest = entries[k].id == std::to_string(bigCount - 1 - static_cast<int>(k));
        }
        const long values[3] = {newest ? 1 : 0, statusKilobytes("VmHWM") - before, statusKilobytes("VmRSS") - before};
        const ssize_t written = ::write(report[1], values, sizeof values);
        ::_exit(written == sizeof values ? 0 : 1);
    }
    ::close(report[1]);
    long values[3] = {};
    const ssize_t got = ::read(report[0], values, sizeof values);
    ::close(report[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_EQ(got, static_cast<ssize_t>(sizeof values));
    EXPECT_EQ(values[0], 1) << "the newest 2000 entries, newest first";
    EXPECT_LT(values[1], 60 * 1024) << "peak growth in KB while reading";
    EXPECT_LT(values[2], 30 * 1024) << "growth in KB held after the start";

    // The start rewrote the file with the kept entries only.
    EXPECT_LT(std::filesystem::file_size(dir / "history.json"), 6'000'000u);
    ManualClock clock(now);
    EXPECT_EQ(HistoryStore(dir.path(), clock).entries(30).size(), HistoryStore::maxEntries);
}

}  // namespace
}  // namespace tolvex
