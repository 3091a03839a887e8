#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "Shell/LaunchLinks.hpp"
#include "Shell/SingleInstance.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

TEST(LaunchLinks, OnlyStrictLinksOfTheSchemeTolvexPass) {
    struct Case {
        std::string argument;
        bool passes;
    };
    for (const auto& c :
         {Case{"tolvex://account?code=abc&state=xyz", true}, Case{"tolvex://account/путь?имя=значение", true},
          Case{"tolvex:account", true}, Case{"TOLVEX://account", false}, Case{"tolvex-fix://accept/1", false},
          Case{"https://example.org/", false}, Case{"file:///etc/passwd", false}, Case{"tolvex://acc ount", false},
          Case{"tolvex://[::1", false}, Case{"--platform", false}, Case{"", false}}) {
        SCOPED_TRACE(c.argument);
        EXPECT_EQ(LaunchLinks::from({QString::fromStdString(c.argument)}).size(), c.passes ? 1u : 0u);
    }
}

TEST(SingleInstance, TheSocketFolderIsTheRuntimeFolderElseAPrivateOneOfOurs) {
    test::TempDir dir;
    const auto own = dir / ("tolvex-" + std::to_string(getuid()));
    EXPECT_EQ(SingleInstance::folder("/run/user/1000", dir.path()), std::filesystem::path("/run/user/1000"));
    EXPECT_FALSE(std::filesystem::exists(own));
    // Made when missing, refused when others may enter it or when it is a link.
    EXPECT_EQ(SingleInstance::folder(nullptr, dir.path()), own);
    EXPECT_EQ(test::fileMode(own) & 0777, 0700u);
    EXPECT_EQ(SingleInstance::folder("relative", dir.path()), own);
    chmod(own.c_str(), 0755);
    EXPECT_EQ(SingleInstance::folder(nullptr, dir.path()), std::nullopt);
    std::filesystem::remove(own);
    std::filesystem::create_directory(dir / "elsewhere");
    chmod((dir / "elsewhere").c_str(), 0700);
    std::filesystem::create_directory_symlink(dir / "elsewhere", own);
    EXPECT_EQ(SingleInstance::folder(nullptr, dir.path()), std::nullopt);
}

}  // namespace
}  // namespace tolvex
