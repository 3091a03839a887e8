#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/ChildProcess.hpp"
#include "support/SecretServiceFixture.hpp"
#include "support/TestPaths.hpp"

namespace tolvex::test {

// The size of a desktop's one screen, in pixels.
struct ScreenSize {
    int width = 1280;
    int height = 800;
};

// A private desktop session: an Xvfb display (a free number, picked by Xvfb itself) of one screen, a private D-Bus
// session bus and the accessibility bus with its registry, so that AT-SPI clients see the applications
// started on the display. While it lives, the test process points DISPLAY, DBUS_SESSION_BUS_ADDRESS, HOME
// and the XDG folders at it (children inherit them), so nothing of the user's session or settings is
// touched; GSettings keeps its settings in a key file there. Everything it started is killed, process group by process
// group, when it is destroyed. Throws std::runtime_error, with the programs' output, when something does not come up in
// time.
class DesktopFixture {
public:
    explicit DesktopFixture(ScreenSize screen = {});
    ~DesktopFixture();
    DesktopFixture(const DesktopFixture&) = delete;
    DesktopFixture& operator=(const DesktopFixture&) = delete;

    const std::string& display() const { return display_; }
    std::filesystem::path home() const { return root_ / "home"; }
    std::filesystem::path stateHome() const { return root_ / "state"; }
    // A folder of the session's temporary folder, for the test's own files.
    std::filesystem::path folder() const { return root_.path(); }

    // What the session's programs wrote, for failure messages.
    std::string logs() const;

private:
    void startDisplay(ScreenSize screen);
    void startAccessibilityBus();
    // Runs a program to its end; throws unless it exits with 0.
    void run(const std::string& program, const std::vector<std::string>& arguments, const std::string& what);

    TempDir root_;
    std::vector<std::unique_ptr<ScopedEnv>> environment_;
    std::string display_;
    std::unique_ptr<ChildProcess> xvfb_;
    std::unique_ptr<SecretServiceFixture> bus_;
    std::unique_ptr<ChildProcess> accessibility_;
};

}  // namespace tolvex::test
