/*
 * Builds each shape on the real file system, asks folderProblem about a path in a fresh temporary
 * folder and compares the error code that comes back. An empty code means the place can be used,
 * whether a folder stands there already or nothing does yet. Links are judged by what they lead
 * to, so a link to a folder passes and one to a file does not. The second test covers folders that
 * exist but whose permissions keep the user out.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "Files/FolderProblem.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

namespace fs = std::filesystem;

// Each shape that can take a store folder's place, made under `dir` as "store".
TEST(FolderProblem, TellsEachShapeInTheFoldersPlaceWithoutOpeningIt) {
    struct Case {
        const char* name;
        // A plain function pointer is enough, since the lambdas below capture nothing and get the
        // folder as their argument.
        void (*make)(const fs::path& dir);
        std::errc expected;  // errc{} for a usable place
    };
    const Case cases[] = {
        {"nothing yet", [](const fs::path&) {}, std::errc{}},
        {"a folder", [](const fs::path& dir) { fs::create_directory(dir / "store"); }, std::errc{}},
        {"a link to an empty folder",
         [](const fs::path& dir) {
             fs::create_directory(dir / "elsewhere");
             fs::create_directory_symlink(dir / "elsewhere", dir / "store");
         },
         std::errc{}},
        {"a file", [](const fs::path& dir) { std::ofstream(dir / "store") << "x"; }, std::errc::not_a_directory},
        {"a FIFO", [](const fs::path& dir) { ASSERT_EQ(::mkfifo((dir / "store").c_str(), 0600), 0); },
         std::errc::not_a_directory},
        {"a link to a file",
         [](const fs::path& dir) {
             std::ofstream(dir / "file") << "x";
             fs::create_symlink(dir / "file", dir / "store");
         },
         std::errc::not_a_directory},
        {"a loop of links",
         [](const fs::path& dir) {
             // Each link names the other, so resolving "store" never arrives anywhere and the
             // system gives up. The first link can be made before "other" exists, because a link's
             // target is not checked.
             fs::create_symlink(dir / "other", dir / "store");
             fs::create_symlink(dir / "store", dir / "other");
         },
         std::errc::too_many_symbolic_link_levels},
        {"a link to nothing", [](const fs::path& dir) { fs::create_symlink(dir / "gone", dir / "store"); },
         std::errc::no_such_file_or_directory},
        {"a file where its parent should be", [](const fs::path& dir) { std::ofstream(dir / "parent") << "x"; },
         std::errc::not_a_directory},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        c.make(dir.path());
        // Here the path asked about lies below a plain file, so its parent is no folder. Every
        // other case asks about "store" directly.
        const fs::path store =
            std::string_view(c.name) == "a file where its parent should be" ? dir / "parent" / "store" : dir / "store";
        const std::error_code found = folderProblem(store);
        // errc{} has the value zero, which stands for no error, so the result is then tested as
        // false.
        if (c.expected == std::errc{})
            EXPECT_FALSE(found) << found.message();
        else
            EXPECT_EQ(found, c.expected) << found.message();
    }
}

TEST(FolderProblem, AFolderThisUserMayNotWriteCannotBeUsed) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads and writes it all the same";
    test::TempDir dir;
    // The first mode shuts the owner out altogether; the second still lets the folder be listed
    // and entered, but nothing be created in it. Both must give the same error.
    for (const fs::perms perms : {fs::perms::none, fs::perms::owner_read | fs::perms::owner_exec}) {
        fs::create_directory(dir / "store");
        fs::permissions(dir / "store", perms);
        EXPECT_EQ(folderProblem(dir / "store"), std::errc::permission_denied);
        // A failed EXPECT_EQ does not leave the test, so the rights are given back and the folder
        // removed before the next round makes it anew.
        fs::permissions(dir / "store", fs::perms::owner_all);
        fs::remove(dir / "store");
    }
}

}  // namespace
}  // namespace tolvex
