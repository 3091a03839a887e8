#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "FieldwatchHarness.hpp"
#include "Platform/AccessibilityBus.hpp"
#include "Platform/X11Desktop.hpp"

namespace tolvex::test {
namespace {

// The root window's AT_SPI_BUS property, where the accessibility bus launcher puts the bus's address when it starts
// on the display; with `remove`, it is taken off first, as by a launcher started without the display.
std::optional<std::string> rootAddress(bool remove = false) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return std::nullopt;
    const Atom property = XInternAtom(display, "AT_SPI_BUS", False);
    if (remove) XDeleteProperty(display, DefaultRootWindow(display), property);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display, DefaultRootWindow(display), property, 0, 4096, False, XA_STRING, &type, &format, &count,
                       &left, &data);
    std::optional<std::string> address;
    if (data && type == XA_STRING) address = std::string(reinterpret_cast<const char*>(data), count);
    if (data) XFree(data);
    XCloseDisplay(display);
    return address;
}

bool holdsHello(const json& context) { return context.value("text", "") == "hello"; }

// A Qt 5 application publishes its tree only when it finds the bus's address on the root window: with a launcher
// that left it out, fieldwatch puts it there while it runs, so that featherpad started meanwhile is read, and takes it
// off at its end.
TEST(FieldwatchBusAddress, AQt5ApplicationStartedWhileItRunsIsRead) {
    DesktopFixture desktop;
    ASSERT_TRUE(rootAddress()) << "the launcher puts the address there when it starts on the display";
    ASSERT_FALSE(rootAddress(true));
    FieldwatchProcess fieldwatch;
    ASSERT_TRUE(fieldwatch.nextOfType("ready"));
    EXPECT_TRUE(waitFor([] { return rootAddress() && rootAddress() == platform::AccessibilityBus::address(); }));

    ChildProcess featherpad(
        "featherpad", {"--standalone"},
        {.environment = {{"QT_QPA_PLATFORM", "xcb"}}, .output = desktop.folder() / "featherpad.log"});
    platform::X11Desktop x11;
    ASSERT_TRUE(waitFor([&] { return x11.activate(featherpad.pid()) && x11.frontPid() == featherpad.pid(); }));
    DesktopUser user;
    user.focus(*x11.frontWindow());
    user.type("hello");
    const auto context = fieldwatch.inspectUntil(holdsHello);
    ASSERT_TRUE(context) << fieldwatch.transcript();
    EXPECT_EQ((*context)["text"], "hello") << fieldwatch.transcript();
    EXPECT_EQ((*context)["pid"], featherpad.pid());

    fieldwatch.send("QUIT");
    EXPECT_EQ(fieldwatch.exitStatus(), 0);
    EXPECT_FALSE(rootAddress());
}

// The launcher's own address stays when fieldwatch ends.
TEST(FieldwatchBusAddress, TheLaunchersAddressStays) {
    DesktopFixture desktop;
    const auto launchers = rootAddress();
    ASSERT_TRUE(launchers);
    FieldwatchProcess fieldwatch;
    ASSERT_TRUE(fieldwatch.nextOfType("ready"));
    fieldwatch.send("QUIT");
    EXPECT_EQ(fieldwatch.exitStatus(), 0);
    EXPECT_EQ(rootAddress(), launchers);
}

}  // namespace
}  // namespace tolvex::test
