#include "Data/PrivateFiles.hpp"

#include "support/TestPaths.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace tolvex {
namespace {

namespace fs = std::filesystem;

TEST(PrivateFiles, AppendMakesOwnerOnlyFoldersAndFileAndAppends) {
    test::TempDir temp;
    const auto file = temp / "a" / "b" / "log.txt";
    appendPrivately(file, "one\n");
    appendPrivately(file, "two\n");
    EXPECT_EQ(test::readFile(file), "one\ntwo\n");
    EXPECT_EQ(test::fileMode(temp / "a"), 0700u);
    EXPECT_EQ(test::fileMode(temp / "a" / "b"), 0700u);
    EXPECT_EQ(test::fileMode(file), 0600u);
}

TEST(PrivateFiles, AppendRefusesASymbolicLinkAndAFileInPlaceOfTheFolder) {
    test::TempDir temp;
    const auto outside = temp / "outside.txt";
    std::ofstream(outside) << "kept\n";
    fs::create_symlink(outside, temp / "link.txt");
    appendPrivately(temp / "link.txt", "line\n");
    EXPECT_EQ(test::readFile(outside), "kept\n");

    appendPrivately(outside / "log.txt", "line\n");
    EXPECT_EQ(test::readFile(outside), "kept\n");
}

}  // namespace
}  // namespace tolvex
