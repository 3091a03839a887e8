#include <gtest/gtest.h>

#include <fstream>

#include "Files/PrivateFiles.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

namespace fs = std::filesystem;

TEST(MoveAside, ASecondDamagedFileInTheSameSecondGetsANameOfItsOwn) {
    test::TempDir dir;
    const auto file = dir / "config.json";
    const auto when = std::chrono::system_clock::now();
    for (const char* text : {"first", "second", "third"}) {
        std::ofstream(file) << text;
        ASSERT_TRUE(moveAside(file, when)) << text;
        EXPECT_FALSE(fs::exists(file));
    }
    const auto first = asideName(file, when);
    EXPECT_EQ(test::readFile(first), "first");
    EXPECT_EQ(test::readFile(fs::path(first).concat("-2")), "second");
    EXPECT_EQ(test::readFile(fs::path(first).concat("-3")), "third");
    EXPECT_EQ(test::fileMode(fs::path(first).concat("-3")), 0600u);
    EXPECT_TRUE(moveAside(dir / "missing.json", when)) << "a file already gone is out of the way";
}

}  // namespace
}  // namespace tolvex
