#include <gtest/gtest.h>

#include "Platform/ProcessInfo.hpp"
#include "support/TestPaths.hpp"

namespace tolvex::platform {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnv;

TEST(ProcessInfo, EnvironmentAsItIsNow) {
    ScopedEnv withEquals("TOLVEX_TEST_EQUALS", "a=b=c");
    ScopedEnv empty("TOLVEX_TEST_EMPTY", "");
    ScopedEnv gone("TOLVEX_TEST_GONE", std::nullopt);
    const auto values = ProcessInfo::environment();
    EXPECT_EQ(values.at("TOLVEX_TEST_EQUALS"), "a=b=c");
    EXPECT_EQ(values.at("TOLVEX_TEST_EMPTY"), "");
    EXPECT_FALSE(values.contains("TOLVEX_TEST_GONE"));
}

TEST(ProcessInfo, ExecutableFolderIsTheBuildsBinFolder) {
    const auto folder = ProcessInfo::executableFolder();
    ASSERT_TRUE(folder);
    EXPECT_TRUE(folder->is_absolute());
    EXPECT_TRUE(fs::exists(*folder / "test_Platform"));
    EXPECT_TRUE(fs::equivalent(*folder / ".." / "libexec" / "tolvex", test::helperDir()));
}

TEST(ProcessInfo, MachineIsNamed) { EXPECT_FALSE(ProcessInfo::machine().empty()); }

}  // namespace
}  // namespace tolvex::platform
