#include <gtest/gtest.h>

#include "Platform/AccessibilityBus.hpp"
#include "Shell/AppLaunch.hpp"
#include "State/AppState.hpp"
#include "helpers/fieldwatch/FieldwatchHarness.hpp"

namespace tolvex::test {
namespace {

// fieldwatch turns the session's switch on for itself and off again at its exit; once the app has asked for
// accessibility, the user wants it on, and a fieldwatch that ends leaves it on.
TEST(AccessibilityTrust, OurRequestKeepsTheSwitchOnWhenFieldwatchEnds) {
    for (const bool requested : {false, true}) {
        SCOPED_TRACE(requested ? "requested by the app" : "turned on by fieldwatch alone");
        DesktopFixture desktop;
        ASSERT_EQ(platform::AccessibilityBus::enabled(), false) << desktop.logs();
        FieldwatchProcess fieldwatch;
        ASSERT_TRUE(fieldwatch.nextOfType("ready"));
        ASSERT_TRUE(waitFor([] { return platform::AccessibilityBus::enabled() == true; }));
        if (requested) AppLaunch::liveRequestTrust();
        fieldwatch.send("QUIT");
        ASSERT_EQ(fieldwatch.exitStatus(), 0);
        EXPECT_TRUE(waitFor([&] { return platform::AccessibilityBus::enabled() == requested; }));
    }
}

}  // namespace
}  // namespace tolvex::test
