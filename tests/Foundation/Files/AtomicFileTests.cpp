#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>

#include "Files/AtomicFile.hpp"
#include "support/SpecialFiles.hpp"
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
    const std::string left = history.filename().string();  // ".history.json.<dead pid>.<random>.tmp"
    const std::string dead = left.substr(0, left.size() - std::string_view(".tmp").size());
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

    removeLeftoverTemporaries(dir.path(), "config.json");
    EXPECT_FALSE(fs::exists(config));
    EXPECT_TRUE(fs::exists(history)) << "another file's";
    removeLeftoverTemporaries(dir.path());
    EXPECT_FALSE(fs::exists(history));
    for (const auto& name : kept) EXPECT_EQ(test::readFile(dir / name), "kept") << name;
    EXPECT_TRUE(fs::is_directory(dir / folder));
}

}  // namespace
}  // namespace tolvex
