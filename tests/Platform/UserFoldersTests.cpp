/*
 * Checks where a user's home and XDG base folders are looked up, by setting environment variables
 * and comparing the resulting paths. Home comes from HOME or else the passwd entry. The base
 * folder tests run once per row of a table that pairs each variable with its fallback under home.
 */
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <functional>

#include "Platform/UserFolders.hpp"
#include "support/TestPaths.hpp"

namespace tolvex::platform {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnv;
using test::TempDir;

fs::path passwdHome() { return getpwuid(getuid())->pw_dir; }

TEST(UserFolders, HomeIsTheVariableElseThePasswdEntry) {
    {
        ScopedEnv home("HOME", "/home/from-variable");
        EXPECT_EQ(UserFolders::home(), fs::path("/home/from-variable"));
    }
    {
        ScopedEnv home("HOME", std::nullopt);
        EXPECT_EQ(UserFolders::home(), passwdHome());
    }
    {
        ScopedEnv home("HOME", "");
        EXPECT_EQ(UserFolders::home(), passwdHome()) << "an empty HOME would make every folder relative";
    }
}

struct BaseFolder {
    const char* variable;
    // Relative on purpose: joining an absolute path with `/` would discard the home in front of
    // it.
    const char* fallback;
    fs::path (*withHome)(const fs::path&);
    fs::path (*underHome)();
};

// Each function is named twice because the member's pointer type picks the overload: one takes a
// home, the other takes nothing.
const BaseFolder baseFolders[] = {
    {"XDG_DATA_HOME", ".local/share", UserFolders::dataHome, UserFolders::dataHome},
    {"XDG_STATE_HOME", ".local/state", UserFolders::stateHome, UserFolders::stateHome},
    {"XDG_CACHE_HOME", ".cache", UserFolders::cacheHome, UserFolders::cacheHome},
    {"XDG_CONFIG_HOME", ".config", UserFolders::configHome, UserFolders::configHome},
};

class XdgBaseFolder : public testing::TestWithParam<BaseFolder> {};

TEST_P(XdgBaseFolder, OnlyAnAbsoluteValueCounts) {
    const auto& folder = GetParam();
    const fs::path home = "/home/someone";
    const fs::path fallback = home / folder.fallback;
    struct Case {
        std::optional<std::string> value;
        fs::path expected;
    };
    // With XDG_CACHE_HOME as the variable, "/custom/place" is taken as it is, while the relative,
    // empty and unset cases all give /home/someone/.cache.
    for (const auto& c : {Case{"/custom/place", "/custom/place"}, Case{"relative/place", fallback}, Case{"", fallback},
                          Case{std::nullopt, fallback}}) {
        ScopedEnv variable(folder.variable, c.value);
        EXPECT_EQ(folder.withHome(home), c.expected) << folder.variable << "=" << c.value.value_or("(unset)");
    }
}

TEST_P(XdgBaseFolder, WithoutArgumentUsesTheUsersHome) {
    const auto& folder = GetParam();
    TempDir home;
    ScopedEnv homeVariable("HOME", home.path().string());
    // Unset because an absolute value already in the environment would win over the temporary
    // home.
    ScopedEnv variable(folder.variable, std::nullopt);
    EXPECT_EQ(folder.underHome(), home / folder.fallback);
}

INSTANTIATE_TEST_SUITE_P(All, XdgBaseFolder, testing::ValuesIn(baseFolders));

}  // namespace
}  // namespace tolvex::platform
