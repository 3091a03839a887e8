#include <gtest/gtest.h>

#include "Processes/EngineEnvironment.hpp"

namespace tolvex {
namespace {

using Environment = EngineEnvironment::Environment;

TEST(EngineEnvironment, ChildrenGetOnlyTheBasicVariables) {
    const Environment app{{"HOME", "/h"},
                          {"PATH", "/bin"},
                          {"LC_ALL", "pl_PL.UTF-8"},
                          {"EDITOR", "vi"},
                          {"TOLVEX_DATA_ROOT", "/d"},
                          {"XDG_DATA_HOME", "/x"},
                          {"XDG_RUNTIME_DIR", "/r"},
                          {"DISPLAY", ":0"},
                          {"PULSE_SERVER", "unix:/p"}};
    EXPECT_EQ(EngineEnvironment::of(app), (Environment{{"HOME", "/h"},
                                                       {"PATH", "/bin"},
                                                       {"LC_ALL", "pl_PL.UTF-8"},
                                                       {"XDG_DATA_HOME", "/x"},
                                                       {"XDG_RUNTIME_DIR", "/r"}}));
}

struct HelperCase {
    const char* helper;
    bool customerBuild;
    Environment expected;
};

class HelperEnvironment : public testing::TestWithParam<HelperCase> {};

TEST_P(HelperEnvironment, AddsTheHelpersOwnVariables) {
    const Environment app{{"TOLVEX_DEBUG", "1"},
                          {"HOME", "/h"},
                          {"DISPLAY", ":0"},
                          {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/b"},
                          {"PULSE_SERVER", "unix:/p"},
                          {"__CFBundleIdentifier", "com.tolvex.app"},
                          {"EDITOR", "vi"}};
    const auto& c = GetParam();
    EXPECT_EQ(EngineEnvironment::forHelper(c.helper, app, c.customerBuild), c.expected) << c.helper;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HelperEnvironment,
    testing::Values(HelperCase{"fieldwatch",
                               true,
                               {{"TOLVEX_DEBUG", "errors"},
                                {"HOME", "/h"},
                                {"DISPLAY", ":0"},
                                {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/b"},
                                {"__CFBundleIdentifier", "com.tolvex.app"}}},
                    HelperCase{"fieldwatch",
                               false,
                               {{"TOLVEX_DEBUG", "1"},
                                {"HOME", "/h"},
                                {"DISPLAY", ":0"},
                                {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/b"},
                                {"__CFBundleIdentifier", "com.tolvex.app"}}},
                    HelperCase{
                        "outsound",
                        true,
                        {{"HOME", "/h"}, {"PULSE_SERVER", "unix:/p"}, {"__CFBundleIdentifier", "com.tolvex.app"}}},
                    HelperCase{"voicegen_server", true, {{"HOME", "/h"}, {"__CFBundleIdentifier", "com.tolvex.app"}}}),
    [](const auto& info) { return std::string(info.param.helper) + (info.param.customerBuild ? "Shipped" : "Dev"); });

TEST(EngineEnvironment, FieldWatcherWithoutDebugSwitchGetsNone) {
    EXPECT_EQ(EngineEnvironment::forHelper("fieldwatch", {{"HOME", "/h"}}, true), (Environment{{"HOME", "/h"}}));
}

}  // namespace
}  // namespace tolvex
