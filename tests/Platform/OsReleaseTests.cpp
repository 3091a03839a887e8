#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "Platform/OsRelease.hpp"
#include "support/TestPaths.hpp"

namespace tolvex::platform {
namespace {

TEST(OsRelease, ParsesAssignmentsAndUnquotesValues) {
    const auto values = OsRelease::parse(
        "# a comment\n"
        "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"
        "ID=debian\r\n"
        "VERSION_ID='12'\n"
        "  \n"
        "QUOTED=\"say \\\"hi\\\" \\\\ \\$HOME\"\n"
        "EMPTY=\n"
        "not an assignment\n"
        "1BAD=x\n"
        "BROKEN=\"unclosed\n"
        "SPACED = no\n"
        "LAST=end");
    const std::map<std::string, std::string> expected{{"PRETTY_NAME", "Debian GNU/Linux 12 (bookworm)"},
                                                      {"ID", "debian"},
                                                      {"VERSION_ID", "12"},
                                                      {"QUOTED", "say \"hi\" \\ $HOME"},
                                                      {"EMPTY", ""},
                                                      {"LAST", "end"}};
    EXPECT_EQ(values, expected);
}

TEST(OsRelease, ReadsEtcFirstThenUsrLib) {
    test::TempDir root;
    EXPECT_TRUE(OsRelease::values(root.path()).empty());
    std::filesystem::create_directories(root / "usr/lib");
    std::ofstream(root / "usr/lib/os-release") << "ID=arch\n";
    EXPECT_EQ(OsRelease::values(root.path()).at("ID"), "arch");
    std::filesystem::create_directories(root / "etc");
    std::ofstream(root / "etc/os-release") << "ID=fedora\n";
    EXPECT_EQ(OsRelease::values(root.path()).at("ID"), "fedora");
}

TEST(OsRelease, ThisSystemNamesItsDistribution) { EXPECT_FALSE(OsRelease::values().at("ID").empty()); }

}  // namespace
}  // namespace tolvex::platform
