#include <gtest/gtest.h>

#include <cstdlib>

#include "App/DebugEnvironment.hpp"
#include "support/ScopedDebugEnvironment.hpp"

namespace tolvex {
namespace {

using test::ScopedDebugEnvironment;
using test::ScopedEnv;

bool inProcess(const char* name) { return std::getenv(name) != nullptr; }

// A shipped build keeps TOLVEX_DEBUG and every non-"TOLVEX_" variable, in the process and in
// the snapshot, whether or not the snapshot was taken before the clearing.
class ClearForCustomers : public testing::TestWithParam<bool> {};

TEST_P(ClearForCustomers, ShippedBuildKeepsOnlyTheDebugSwitch) {
    const bool snapshotTakenBefore = GetParam();
    ScopedDebugEnvironment env({{"TOLVEX_DEBUG", "1"},
                                {"TOLVEX_DATA_ROOT", "/tmp/tolvex-data"},
                                {"TOLVEX_ZB", "b"},
                                {"TOLVEX_ZA", "a"},
                                {"tolvex_lower", "kept"},
                                {"HOME", "/home/someone"}});
    if (snapshotTakenBefore) {
        ASSERT_TRUE(DebugEnvironment::values().contains("TOLVEX_DATA_ROOT"));
    }

    DebugEnvironment::clearForCustomers(true);

    const auto values = DebugEnvironment::values();
    EXPECT_EQ(values.at("TOLVEX_DEBUG"), "1");
    EXPECT_EQ(values.at("HOME"), "/home/someone");
    EXPECT_EQ(values.at("tolvex_lower"), "kept");
    for (const char* name : {"TOLVEX_DATA_ROOT", "TOLVEX_ZA", "TOLVEX_ZB"}) {
        EXPECT_FALSE(values.contains(name)) << name;
        EXPECT_FALSE(inProcess(name)) << name;
    }
    EXPECT_TRUE(inProcess("TOLVEX_DEBUG"));
    EXPECT_TRUE(inProcess("tolvex_lower"));
}

INSTANTIATE_TEST_SUITE_P(SnapshotTakenBefore, ClearForCustomers, testing::Bool());

TEST(DebugEnvironment, DevelopmentBuildClearsNothing) {
    ScopedDebugEnvironment env({{"TOLVEX_DATA_ROOT", "/tmp/tolvex-data"}});
    DebugEnvironment::clearForCustomers(false);
    EXPECT_TRUE(inProcess("TOLVEX_DATA_ROOT"));
    EXPECT_EQ(DebugEnvironment::value("TOLVEX_DATA_ROOT"), "/tmp/tolvex-data");
}

TEST(DebugEnvironment, SnapshotIsTakenOnceAndNeverRefreshed) {
    ScopedDebugEnvironment env({{"TOLVEX_EARLY", ""}, {"TOLVEX_LATE", std::nullopt}});
    EXPECT_EQ(DebugEnvironment::value("TOLVEX_EARLY"), "");  // present, though empty

    ScopedEnv late("TOLVEX_LATE", "set after the snapshot");
    ScopedEnv early("TOLVEX_EARLY", std::nullopt);
    EXPECT_FALSE(DebugEnvironment::value("TOLVEX_LATE"));
    EXPECT_FALSE(DebugEnvironment::values().contains("TOLVEX_LATE"));
    EXPECT_EQ(DebugEnvironment::value("TOLVEX_EARLY"), "");
}

TEST(DebugEnvironment, ValuesIsTheWholeEnvironment) {
    ScopedDebugEnvironment env({{"TOLVEX_TEST_PLAIN_VARIABLE_NAME", "x"}, {"LANGUAGE_TEST_VALUE", "a=b"}});
    const auto values = DebugEnvironment::values();
    EXPECT_EQ(values.at("LANGUAGE_TEST_VALUE"), "a=b");
    EXPECT_EQ(values.at("TOLVEX_TEST_PLAIN_VARIABLE_NAME"), "x");
}

struct RemovedCase {
    const char* what;
    DebugEnvironment::Values from;
    bool customerBuild;
    std::vector<std::string> expected;
};

class Removed : public testing::TestWithParam<RemovedCase> {};

TEST_P(Removed, Names) {
    const auto& c = GetParam();
    EXPECT_EQ(DebugEnvironment::removed(c.from, c.customerBuild), c.expected) << c.what;
}

const DebugEnvironment::Values mixed{{"TOLVEX_B", ""},          {"TOLVEX_A", "1"},     {"TOLVEX_DEBUG", "1"},
                                     {"tolvex_lower", "1"},     {"Tolvex_Mixed", "1"}, {"TOLVEXNOUNDERSCORE", "1"},
                                     {"HOME", "/home/someone"}, {"TOLVEX_", "bare"}};

INSTANTIATE_TEST_SUITE_P(
    Cases, Removed,
    testing::Values(
        RemovedCase{
            "customer: exact prefix only, sorted, debug kept", mixed, true, {"TOLVEX_", "TOLVEX_A", "TOLVEX_B"}},
        RemovedCase{"development removes nothing", mixed, false, {}},
        RemovedCase{"only the exact kept name survives", {{"TOLVEX_DEBUG_LEVEL", "2"}}, true, {"TOLVEX_DEBUG_LEVEL"}},
        RemovedCase{"empty environment", {}, true, {}}));

struct LoggedCase {
    const char* what;
    std::string text;
    bool customerBuild;
    std::string expected;
};

class Logged : public testing::TestWithParam<LoggedCase> {};

TEST_P(Logged, Text) {
    const auto& c = GetParam();
    EXPECT_EQ(DebugEnvironment::logged(c.text, c.customerBuild), c.expected) << c.what;
}

std::string repeated(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

const std::string decomposedE = "e\xCC\x81";  // e + combining acute: one character
const std::string polishFlag = "\xF0\x9F\x87\xB5\xF0\x9F\x87\xB1";

INSTANTIATE_TEST_SUITE_P(
    Cases, Logged,
    testing::Values(
        LoggedCase{"one character", "a", true, "1 characters"}, LoggedCase{"empty", "", true, "0 characters"},
        LoggedCase{"flag emoji is one character", polishFlag, true, "1 characters"},
        LoggedCase{"family emoji is one character",
                   "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7", true, "1 characters"},
        LoggedCase{"counts characters, not bytes", repeated(decomposedE, 100), true, "100 characters"},
        LoggedCase{"development: first 80 of 100", repeated("x", 100), false, repeated("x", 80)},
        LoggedCase{"development: cuts between characters", repeated(decomposedE, 100), false,
                   repeated(decomposedE, 80)},
        LoggedCase{"development: flags kept whole", repeated(polishFlag, 81), false, repeated(polishFlag, 80)},
        LoggedCase{"development: shorter text whole", "short", false, "short"},
        LoggedCase{"development: empty", "", false, ""}));

TEST(DebugEnvironment, OnlyDevelopmentBuildsLogActivity) {
    EXPECT_TRUE(DebugEnvironment::logsActivity(false));
    EXPECT_FALSE(DebugEnvironment::logsActivity(true));
}

}  // namespace
}  // namespace tolvex
