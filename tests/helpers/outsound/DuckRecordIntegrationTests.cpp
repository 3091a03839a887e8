#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "outsound/DuckRecord.hpp"
#include "support/ChildProcess.hpp"
#include "support/TestPaths.hpp"

namespace tolvex::outsound {
namespace {

// Whether a record's process still runs is asked of the system, so these tests start real processes.
class DuckRecordFilesTest : public testing::Test {
protected:
    test::TempDir folder_;
    DuckRecordFiles files_{folder_.path()};
};

DuckRecord sampleRecord() {
    pa_cvolume lowered;
    pa_cvolume_set(&lowered, 2, 20000);
    pa_cvolume original;
    pa_cvolume_set(&original, 2, PA_VOLUME_NORM);
    return DuckRecord{"unix:/run/pulse/native#77", {{3, "Music", original, lowered, ""}}};
}

TEST_F(DuckRecordFilesTest, LeftoversAreTheRecordsOfProcessesThatNoLongerRun) {
    pid_t ended = 0;
    {
        test::ChildProcess child("true", {});
        ended = child.pid();
        child.wait();
    }
    test::ChildProcess otherProgram("sleep", {"600"});
    // A running process of this same program (a program's name is its file's name) still owns its record.
    std::filesystem::create_directory(folder_ / "bin");
    const auto sameName = folder_ / "bin" / std::filesystem::read_symlink("/proc/self/exe").filename();
    std::filesystem::copy_file("/bin/sleep", sameName);
    test::ChildProcess sameProgram(sameName, {"600"});
    // A record under the caller's own pid is an earlier process's.
    const pid_t self = ::getpid();
    for (const pid_t pid : {ended, otherProgram.pid(), sameProgram.pid(), self}) {
        ASSERT_TRUE(files_.save(pid, sampleRecord()));
    }

    std::vector<pid_t> pids;
    for (const auto& [pid, record] : files_.leftovers(self)) {
        pids.push_back(pid);
        EXPECT_EQ(record.encoded(), sampleRecord().encoded());
    }
    std::sort(pids.begin(), pids.end());
    std::vector<pid_t> expected{ended, otherProgram.pid(), self};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(pids, expected);
}

}  // namespace
}  // namespace tolvex::outsound
