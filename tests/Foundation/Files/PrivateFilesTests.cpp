/*
 * Checks how moveAside takes whatever stands at a path out of the way, under a name made from that
 * path and a given moment, and what becomes of its permissions. Several moves share one moment, so
 * that their names would collide. The tests find the moved item either by working out the name
 * with asideName or through the optional last argument, which receives the new path.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "Files/PrivateFiles.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

namespace fs = std::filesystem;

TEST(MoveAside, ASecondDamagedFileInTheSameSecondGetsANameOfItsOwn) {
    test::TempDir dir;
    const auto file = dir / "config.json";
    // One moment serves all three moves, so each would take the same name and the later ones have
    // to find another.
    const auto when = std::chrono::system_clock::now();
    for (const char* text : {"first", "second", "third"}) {
        std::ofstream(file) << text;
        ASSERT_TRUE(moveAside(file, when)) << text;
        EXPECT_FALSE(fs::exists(file));
    }
    // The first file gets the plain name, the next two the same name with "-2" and "-3" at the
    // end, so no earlier copy is overwritten.
    const auto first = asideName(file, when);
    EXPECT_EQ(test::readFile(first), "first");
    EXPECT_EQ(test::readFile(fs::path(first).concat("-2")), "second");
    EXPECT_EQ(test::readFile(fs::path(first).concat("-3")), "third");
    // The stream created the file with whatever mode the umask left; once moved, its owner alone
    // may read and write it.
    EXPECT_EQ(test::fileMode(fs::path(first).concat("-3")), 0600u);
    EXPECT_TRUE(moveAside(dir / "missing.json", when)) << "a file already gone is out of the way";
}

// A link in the file's place is moved itself; what it points to, outside the data folder, keeps its mode and contents.
TEST(MoveAside, MovesALinkWithoutTouchingWhatItPointsTo) {
    test::TempDir dir;
    test::TempDir elsewhere;
    std::ofstream(elsewhere / "file") << "the user's own";
    fs::create_directory(elsewhere / "folder");
    const auto when = std::chrono::system_clock::now();
    for (const char* name : {"file", "folder"}) {
        SCOPED_TRACE(name);
        const auto target = elsewhere / name;
        // These rights add up to 0744, a mode that would visibly change if the move made the
        // target owner-only through the link.
        fs::permissions(target, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
        const auto link = dir / (std::string(name) + ".json");
        fs::create_symlink(target, link);
        fs::path aside;
        ASSERT_TRUE(moveAside(link, when, &aside));
        // symlink_status looks at the link itself. A plain exists(link) follows it, and would call
        // a link left dangling gone.
        EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
        EXPECT_TRUE(fs::is_symlink(aside));
        EXPECT_EQ(fs::read_symlink(aside), target);
        EXPECT_EQ(test::fileMode(target), 0744u);
    }
    EXPECT_EQ(test::readFile(elsewhere / "file"), "the user's own");
}

// A folder in the file's place keeps its search right; a FIFO keeps its mode.
TEST(MoveAside, AFolderBecomesOwnerOnlyAndAFifoIsLeftAlone) {
    test::TempDir dir;
    const auto when = std::chrono::system_clock::now();
    fs::create_directory(dir / "folder.json");
    fs::permissions(dir / "folder.json", fs::perms::owner_all | fs::perms::group_all);
    ASSERT_EQ(::mkfifo((dir / "fifo.json").c_str(), 0644), 0);
    // The umask may take bits from the mode given to mkfifo, so it is set again to be exactly
    // 0644.
    fs::permissions(dir / "fifo.json", static_cast<fs::perms>(0644));
    fs::path folder, fifo;
    ASSERT_TRUE(moveAside(dir / "folder.json", when, &folder));
    ASSERT_TRUE(moveAside(dir / "fifo.json", when, &fifo));
    // From 0770 the group's rights go, but the owner's execute bit stays, without which nothing
    // inside the folder could be reached.
    EXPECT_EQ(test::fileMode(folder), 0700u);
    EXPECT_EQ(test::fileMode(fifo), 0644u);
}

}  // namespace
}  // namespace tolvex
