#include <gtest/gtest.h>

#include "FieldwatchHarness.hpp"

namespace tolvex::test {
namespace {

// The user's accessibility setting, which the accessibility bus launcher keeps in GSettings.
std::optional<bool> accessibilitySetting(const DesktopFixture& desktop) {
    const auto output = desktop.folder() / "gsettings.out";
    ChildProcess gsettings("gsettings", {"get", "org.gnome.desktop.interface", "toolkit-accessibility"},
                           {.environment = {}, .output = output});
    if (gsettings.wait() != 0) return std::nullopt;
    const std::string value = readFile(output);
    if (value.starts_with("true")) return true;
    if (value.starts_with("false")) return false;
    return std::nullopt;
}

// The user flips the session's switch, as a settings panel does: the launcher saves it in GSettings.
bool switchAccessibility(const DesktopFixture& desktop, bool on) {
    ChildProcess gdbus(
        "gdbus",
        {"call", "--session", "--dest", "org.a11y.Bus", "--object-path", "/org/a11y/bus", "--method",
         "org.freedesktop.DBus.Properties.Set", "org.a11y.Status", "IsEnabled", on ? "<true>" : "<false>"},
        {.environment = {}, .output = desktop.folder() / "gdbus.out"});
    return gdbus.wait() == 0 && waitFor([&] { return accessibilitySetting(desktop) == on; });
}

struct SwitchCase {
    const char* name;
    bool userHadItOn;
    bool killed;  // the first fieldwatch is killed; the next one ends normally
};

void PrintTo(const SwitchCase& test, std::ostream* out) { *out << test.name; }

class FieldwatchAccessibilitySwitch : public testing::TestWithParam<SwitchCase> {};

// fieldwatch needs the switch on while it runs; once no fieldwatch runs, the user's own setting is back, also
// after one was killed.
TEST_P(FieldwatchAccessibilitySwitch, IsLeftAsTheUserHadIt) {
    const SwitchCase& test = GetParam();
    DesktopFixture desktop;
    ASSERT_TRUE(switchAccessibility(desktop, test.userHadItOn)) << desktop.logs();
    {
        FieldwatchProcess fieldwatch;
        ASSERT_TRUE(fieldwatch.nextOfType("ready"));
        EXPECT_TRUE(waitFor([&] { return accessibilitySetting(desktop) == true; }));
        if (test.killed) {
            ::kill(fieldwatch.pid(), SIGKILL);
        } else {
            fieldwatch.send("QUIT");
        }
        ASSERT_TRUE(fieldwatch.exitStatus());
    }
    if (test.killed) {
        ASSERT_EQ(accessibilitySetting(desktop), true);
        FieldwatchProcess next;
        ASSERT_TRUE(next.nextOfType("ready"));
        EXPECT_EQ(accessibilitySetting(desktop), true);
        next.send("QUIT");
        EXPECT_EQ(next.exitStatus(), 0);
    }
    EXPECT_TRUE(waitFor([&] { return accessibilitySetting(desktop) == test.userHadItOn; }))
        << "the setting is " << accessibilitySetting(desktop).value_or(false);
}

INSTANTIATE_TEST_SUITE_P(Cases, FieldwatchAccessibilitySwitch,
                         testing::Values(SwitchCase{"OffAndQuit", false, false},
                                         SwitchCase{"OffAndKilled", false, true}, SwitchCase{"OnAndQuit", true, false},
                                         SwitchCase{"OnAndKilled", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tolvex::test
