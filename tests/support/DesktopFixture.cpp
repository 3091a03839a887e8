#include "support/DesktopFixture.hpp"

#include <sys/stat.h>

#include <chrono>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "Platform/ExecutableFile.hpp"

namespace tolvex::test {

namespace {

constexpr auto desktopStartLimit = std::chrono::seconds(10);

// Where distributions put the accessibility bus launcher.
std::filesystem::path accessibilityBusLauncher() {
    for (const char* candidate :
         {"/usr/libexec/at-spi-bus-launcher", "/usr/lib/at-spi2-core/at-spi-bus-launcher",
          "/usr/lib/at-spi2/at-spi-bus-launcher", "/usr/lib/x86_64-linux-gnu/at-spi2-core/at-spi-bus-launcher"}) {
        if (platform::isExecutableFile(candidate)) return candidate;
    }
    throw std::runtime_error("at-spi-bus-launcher is not installed");
}

// The display number Xvfb wrote with -displayfd: a line of digits.
std::string displayNumber(const std::string& output) {
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) return line;
    }
    return "";
}

}  // namespace

DesktopFixture::DesktopFixture(ScreenSize screen) {
    for (const char* folder : {"home", "data", "config", "cache", "state", "runtime"}) {
        std::filesystem::create_directory(root_ / folder);
    }
    ::chmod((root_ / "runtime").c_str(), 0700);
    const std::pair<const char*, std::string> variables[] = {{"HOME", (root_ / "home").string()},
                                                             {"XDG_DATA_HOME", (root_ / "data").string()},
                                                             {"XDG_CONFIG_HOME", (root_ / "config").string()},
                                                             {"XDG_CACHE_HOME", (root_ / "cache").string()},
                                                             {"XDG_STATE_HOME", (root_ / "state").string()},
                                                             {"XDG_RUNTIME_DIR", (root_ / "runtime").string()}};
    for (const auto& [name, value] : variables) environment_.push_back(std::make_unique<ScopedEnv>(name, value));
    // Settings persist in a key file of the session's own configuration folder, as on a desktop (where they
    // persist too), never in the user's.
    environment_.push_back(std::make_unique<ScopedEnv>("GSETTINGS_BACKEND", "keyfile"));
    for (const char* name : {"AT_SPI_BUS_ADDRESS", "WAYLAND_DISPLAY"}) {
        environment_.push_back(std::make_unique<ScopedEnv>(name, std::nullopt));
    }
    startDisplay(screen);
    bus_ = std::make_unique<SecretServiceFixture>(SecretServiceFixture::Start::busOnly);
    startAccessibilityBus();
}

DesktopFixture::~DesktopFixture() {
    accessibility_.reset();
    bus_.reset();
    xvfb_.reset();
}

void DesktopFixture::startDisplay(ScreenSize screen) {
    // Without -noreset the server starts afresh whenever its last client leaves, forgetting the keyboard
    // layout and locks that a test set up, as a desktop session never does.
    const std::string size = std::to_string(screen.width) + "x" + std::to_string(screen.height) + "x24";
    xvfb_ = std::make_unique<ChildProcess>(
        "Xvfb", std::vector<std::string>{"-displayfd", "1", "-noreset", "-nolisten", "tcp", "-screen", "0", size},
        ChildProcess::Options{.environment = {}, .output = root_ / "xvfb.log"});
    // Xvfb writes its display number once it accepts connections.
    const auto deadline = std::chrono::steady_clock::now() + desktopStartLimit;
    std::string number;
    while ((number = displayNumber(readFile(root_ / "xvfb.log"))).empty()) {
        if (!xvfb_->running() || std::chrono::steady_clock::now() > deadline) {
            throw std::runtime_error("Xvfb did not start\n" + logs());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    display_ = ":" + number;
    environment_.push_back(std::make_unique<ScopedEnv>("DISPLAY", display_));
}

void DesktopFixture::startAccessibilityBus() {
    // The launcher keeps the session's accessibility switch in GSettings (the session's key file).
    accessibility_ =
        std::make_unique<ChildProcess>(accessibilityBusLauncher(), std::vector<std::string>{},
                                       ChildProcess::Options{.environment = {}, .output = root_ / "at-spi.log"});
    const std::string limit = std::to_string(std::chrono::seconds(desktopStartLimit).count());
    run("gdbus", {"wait", "--session", "--timeout", limit, "org.a11y.Bus"},
        "the accessibility bus launcher did not take its name");
    run("gdbus",
        {"call", "--session", "--dest", "org.a11y.Bus", "--object-path", "/org/a11y/bus", "--method",
         "org.a11y.Bus.GetAddress"},
        "the accessibility bus did not start");
}

void DesktopFixture::run(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& what) {
    ChildProcess child(program, arguments, {.environment = {}, .output = root_ / "call.log"});
    if (child.wait() != 0) throw std::runtime_error(what + "\n" + readFile(root_ / "call.log") + logs());
}

std::string DesktopFixture::logs() const {
    return "--- Xvfb:\n" + readFile(root_ / "xvfb.log") + "--- at-spi-bus-launcher:\n" + readFile(root_ / "at-spi.log");
}

}  // namespace tolvex::test
