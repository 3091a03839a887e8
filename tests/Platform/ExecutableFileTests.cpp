#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "Platform/ExecutableFile.hpp"
#include "support/TestPaths.hpp"

namespace tolvex::platform {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

TEST(ExecutableFile, OnlyRegularFilesWithExecutePermission) {
    TempDir dir;
    const auto file = [&](const char* name, mode_t mode) {
        std::ofstream(dir / name) << "#!/bin/sh\n";
        chmod((dir / name).c_str(), mode);
        return dir / name;
    };
    const auto program = file("program", 0755);
    const auto ownerOnly = file("owner-only", 0700);
    const auto plain = file("plain", 0644);
    fs::create_directory(dir / "folder");
    fs::create_symlink(program, dir / "link-to-program");
    fs::create_symlink(dir / "folder", dir / "link-to-folder");
    fs::create_symlink(dir / "missing", dir / "dangling");

    struct Case {
        fs::path path;
        bool executable;
    };
    for (const auto& c : {Case{program, true}, Case{ownerOnly, true}, Case{plain, false}, Case{dir / "folder", false},
                          Case{dir / "missing", false}, Case{dir / "link-to-program", true},
                          Case{dir / "link-to-folder", false}, Case{dir / "dangling", false}}) {
        EXPECT_EQ(isExecutableFile(c.path), c.executable) << c.path;
    }
}

}  // namespace
}  // namespace tolvex::platform
