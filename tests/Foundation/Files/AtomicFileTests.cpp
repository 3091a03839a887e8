#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <thread>

#include "Files/AtomicFile.hpp"
#include "support/ChildProcess.hpp"
#include "support/SpecialFiles.hpp"
#include "support/StoppedWriter.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::UnorderedElementsAre;

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    return names;
}

// Sets the process umask for one test and restores it.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : previous_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(previous_); }

private:
    mode_t previous_;
};

TEST(AtomicFile, CreatesAndReplacesContentsLeavingNoTemporaryFiles) {
    test::TempDir dir;
    const fs::path file = dir / "config.json";
    writeFileAtomically(file, "first, longer contents");
    EXPECT_EQ(test::readFile(file), "first, longer contents");
    writeFileAtomically(file, "second");
    EXPECT_EQ(test::readFile(file), "second");
    writeFileAtomically(file, "");
    EXPECT_EQ(test::readFile(file), "");
    std::string large(5 * 1024 * 1024, '\0');
    for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7);
    writeFileAtomically(file, large);
    EXPECT_EQ(test::readFile(file), large);
    EXPECT_THAT(namesIn(dir.path()), UnorderedElementsAre("config.json"));
}

TEST(AtomicFile, AppliesTheModeExactlyWhateverTheUmask) {
    test::TempDir dir;
    const fs::path file = dir / "secret";
    {
        ScopedUmask mask(0);
        writeFileAtomically(file, "a", 0600);
        EXPECT_EQ(test::fileMode(file), 0600u);
    }
    {
        ScopedUmask mask(077);
        writeFileAtomically(file, "b", 0644);
        EXPECT_EQ(test::fileMode(file), 0644u);
        writeFileAtomically(file, "c", 0600);
        EXPECT_EQ(test::fileMode(file), 0600u);
    }
}

TEST(AtomicFile, WithoutAModeANewFileFollowsTheUmask) {
    test::TempDir dir;
    ScopedUmask mask(022);
    writeFileAtomically(dir / "plain", "x");
    EXPECT_EQ(test::fileMode(dir / "plain"), 0644u);
}

TEST(AtomicFile, MissingFolderFailsAndCreatesNothing) {
    test::TempDir dir;
    const fs::path file = dir / "missing" / "file.json";
    try {
        writeFileAtomically(file, "x", 0600);
        FAIL() << "wrote into a missing folder";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code().value(), ENOENT);
        EXPECT_THAT(error.what(), HasSubstr(file.string()));
    }
    EXPECT_TRUE(namesIn(dir.path()).empty());
}

TEST(AtomicFile, TargetThatIsAFolderFailsAndStaysUntouched) {
    test::TempDir dir;
    const fs::path target = dir / "taken";
    fs::create_directory(target);
    std::ofstream(target / "inside") << "kept";
    try {
        writeFileAtomically(target, "x");
        FAIL() << "replaced a folder";
    } catch (const std::system_error& error) {
        EXPECT_THAT(error.what(), HasSubstr(target.string()));
    }
    EXPECT_TRUE(fs::is_directory(target));
    EXPECT_EQ(test::readFile(target / "inside"), "kept");
    EXPECT_THAT(namesIn(dir.path()), UnorderedElementsAre("taken"));
}

TEST(AtomicFile, ReplacesASymbolicLinkInsteadOfWritingThroughIt) {
    test::TempDir dir;
    std::ofstream(dir / "elsewhere") << "original";
    fs::create_symlink(dir / "elsewhere", dir / "link");
    writeFileAtomically(dir / "link", "new");
    EXPECT_FALSE(fs::is_symlink(dir / "link"));
    EXPECT_EQ(test::readFile(dir / "link"), "new");
    EXPECT_EQ(test::readFile(dir / "elsewhere"), "original");
}

// A writer killed mid-write leaves its temporary file; the sweep removes it, and only it: other files' when a target
// is named, a live writer's (this process's), names that only look alike, and what is not a regular file stay.
TEST(AtomicFile, TheSweepRemovesWhatKilledWritersLeftAndNothingElse) {
    test::TempDir dir;
    const fs::path history = test::killedWriterLeftover(dir / "history.json");
    const fs::path config = test::killedWriterLeftover(dir / "config.json");
    ASSERT_FALSE(history.empty()) << "no writer was caught mid-write";
    ASSERT_FALSE(config.empty()) << "no writer was caught mid-write";
    const std::string left = history.filename().string();  // ".history.json.<dead pid>.<random>.locked.tmp"
    ASSERT_TRUE(left.ends_with(".locked.tmp")) << left;
    // The older form of the name, without ".locked", with the dead writer's pid.
    const std::string dead = left.substr(0, left.size() - std::string_view(".locked.tmp").size());
    const std::vector<std::string> kept{
        ".history.json." + std::to_string(::getpid()) + ".0123456789abcdef.tmp",
        left.substr(1),
        dead + ".tmpx",
        dead.substr(0, dead.size() - 1) + ".tmp",
        dead.substr(0, dead.size() - 1) + "g.tmp",
        ".history.json.0123456789abcdef.tmp",
        "history.json",
    };
    for (const auto& name : kept) std::ofstream(dir / name) << "kept";
    const std::string folder = dead.substr(0, dead.size() - 16) + "ffffffffffffffff.tmp";
    fs::create_directory(dir / folder);
    const std::string lockedFolder = dead.substr(0, dead.size() - 16) + "eeeeeeeeeeeeeeee.locked.tmp";
    fs::create_directory(dir / lockedFolder);
    const std::string fifo = dead.substr(0, dead.size() - 16) + "dddddddddddddddd.locked.tmp";
    ASSERT_EQ(::mkfifo((dir / fifo).c_str(), 0600), 0);

    removeLeftoverTemporaries(dir.path(), "config.json");
    EXPECT_FALSE(fs::exists(config));
    EXPECT_TRUE(fs::exists(history)) << "another file's";
    removeLeftoverTemporaries(dir.path());
    EXPECT_FALSE(fs::exists(history));
    for (const auto& name : kept) EXPECT_EQ(test::readFile(dir / name), "kept") << name;
    EXPECT_TRUE(fs::is_directory(dir / folder));
    EXPECT_TRUE(fs::is_directory(dir / lockedFolder));
    EXPECT_EQ(fs::status(dir / fifo).type(), fs::file_type::fifo);
}

// A temporary file is judged by the lock its writer holds while writing, not by the process id in its name alone: a
// file whose id now belongs to another live process (here a child `sleep`) is stale, a stopped live writer's is kept
// until that writer is killed. A file of the older form, whose writers held no lock, is kept while its id lives.
TEST(AtomicFile, TheSweepJudgesAFileByItsWritersLockNotByItsProcessIdAlone) {
    test::TempDir dir;
    test::StoppedWriter writer(dir / "history.json");
    ASSERT_FALSE(writer.temporary().empty()) << "no writer was caught mid-write";
    test::ChildProcess other("sleep", {"1000"});
    const std::string pid = std::to_string(other.pid());
    const fs::path reused = dir / (".history.json." + pid + ".0123456789abcdef.locked.tmp");
    const fs::path older = dir / (".history.json." + pid + ".0123456789abcdef.tmp");
    std::ofstream(reused) << "cut";
    std::ofstream(older) << "cut";

    removeLeftoverTemporaries(dir.path());
    EXPECT_FALSE(fs::exists(reused)) << "a reused process id kept a stale file";
    EXPECT_TRUE(fs::exists(writer.temporary())) << "a live writer's file was removed";
    EXPECT_TRUE(fs::exists(older));
    writer.end();
    removeLeftoverTemporaries(dir.path(), "history.json");
    EXPECT_FALSE(fs::exists(writer.temporary()));
    EXPECT_TRUE(fs::exists(older));
    EXPECT_FALSE(fs::exists(dir / "history.json")) << "the stopped writer never finished";
}

// A sweep that runs while writers are under way, in this process, never takes a file from them: every write lands.
TEST(AtomicFile, WritesUnderWayAreNeverSweptAway) {
    test::TempDir dir;
    const std::jthread sweeper([&](std::stop_token stop) {
        while (!stop.stop_requested()) removeLeftoverTemporaries(dir.path());
    });
    for (int i = 0; i < 1000; ++i) {
        const std::string text = "write " + std::to_string(i);
        ASSERT_NO_THROW(writeFileAtomically(dir / "config.json", text)) << i;
        EXPECT_EQ(test::readFile(dir / "config.json"), text);
    }
}

}  // namespace
}  // namespace tolvex
