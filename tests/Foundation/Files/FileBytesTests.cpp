#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <system_error>

#include "Files/FileBytes.hpp"
#include "support/SpecialFiles.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

namespace fs = std::filesystem;

TEST(FileBytes, ReadsARegularFileAlsoThroughALink) {
    test::TempDir dir;
    std::ofstream(dir / "file") << "contents";
    fs::create_symlink(dir / "file", dir / "link");
    EXPECT_EQ(readFileBytes(dir / "file"), "contents");
    EXPECT_EQ(readFileBytes(dir / "link"), "contents");
}

// What is not a regular file fails at once, with nothing read from it: a FIFO without a writer would block for
// good, a socket or a folder has no contents to give.
TEST(FileBytes, WhatIsNotARegularFileFailsAtOnce) {
    const std::vector<std::tuple<std::string, std::function<void(const fs::path&)>, int>> cases{
        {"fifo", [](const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, EINVAL},
        {"folder", [](const fs::path& path) { fs::create_directory(path); }, EISDIR},
        {"socket", test::makeSocketFile, ENXIO},
    };
    for (const auto& [what, make, error] : cases) {
        SCOPED_TRACE(what);
        test::TempDir dir;
        const auto file = dir / "history.json";
        make(file);
        int code = 0;
        const bool prompt = test::endsPromptly(
            [&] {
                try {
                    readFileBytes(file);
                } catch (const std::system_error& failure) {
                    code = failure.code().value();
                }
            },
            file);
        EXPECT_TRUE(prompt) << "the read waited";
        EXPECT_EQ(code, error);
    }
}

// A small file is read up to its limit and not a byte past it; anything else is none, at once.
TEST(FileBytes, ASmallFileIsReadWithinItsLimitOnly) {
    test::TempDir dir;
    std::ofstream(dir / "file") << "twelve bytes";
    EXPECT_EQ(readSmallFile(dir / "file", 12), "twelve bytes");
    EXPECT_EQ(readSmallFile(dir / "file", 11), std::nullopt);
    EXPECT_EQ(readSmallFile(dir / "missing", 12), std::nullopt);
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    std::optional<std::string> read = "not read";
    EXPECT_TRUE(test::endsPromptly([&] { read = readSmallFile(dir / "fifo", 12); }, dir / "fifo"));
    EXPECT_EQ(read, std::nullopt);
}

}  // namespace
}  // namespace tolvex
