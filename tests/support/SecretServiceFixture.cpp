#include "support/SecretServiceFixture.hpp"

#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace tolvex::test {

namespace {

constexpr auto keyringStartLimit = std::chrono::seconds(10);
constexpr const char* password = "tolvex-test-password";

// A session bus that listens on one socket, lets every client talk to every other, and has no
// service folders, so nothing is ever started on demand.
std::string busConfiguration(const std::filesystem::path& socket) {
    return R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=)" +
           socket.string() + R"(</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";
}

void writeText(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

}  // namespace

SecretServiceFixture::SecretServiceFixture(Start start) {
    for (const char* folder : {"home", "data", "config", "cache", "runtime"}) {
        std::filesystem::create_directory(root_ / folder);
    }
    ::chmod((root_ / "runtime").c_str(), 0700);
    writeText(root_ / "bus.conf", busConfiguration(root_ / "bus"));

    bus_ = std::make_unique<ChildProcess>(
        "dbus-daemon",
        std::vector<std::string>{"--config-file=" + (root_ / "bus.conf").string(), "--nofork", "--print-address"},
        ChildProcess::Options{.environment = {}, .output = root_ / "bus.log"});

    // The daemon prints its address once it listens.
    const auto deadline = std::chrono::steady_clock::now() + keyringStartLimit;
    while (readFile(root_ / "bus.log").find("unix:path=") == std::string::npos) {
        if (!bus_->running() || std::chrono::steady_clock::now() > deadline) {
            throw std::runtime_error("the D-Bus daemon did not start\n" + logs());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    address_ = "unix:path=" + (root_ / "bus").string();
    busVariable_ = std::make_unique<ScopedEnv>("DBUS_SESSION_BUS_ADDRESS", address_);

    if (start == Start::withKeyring) startKeyring();
}

SecretServiceFixture::~SecretServiceFixture() {
    keyring_.reset();
    bus_.reset();
}

void SecretServiceFixture::startKeyring() {
    writeText(root_ / "password", password);
    // The password comes on standard input; --foreground keeps the daemon in our process group.
    keyring_ = std::make_unique<ChildProcess>(
        "sh",
        std::vector<std::string>{"-c", "exec gnome-keyring-daemon --foreground --unlock --components=secrets < \"$1\"",
                                 "sh", (root_ / "password").string()},
        ChildProcess::Options{.environment = {{"HOME", (root_ / "home").string()},
                                              {"XDG_DATA_HOME", (root_ / "data").string()},
                                              {"XDG_CONFIG_HOME", (root_ / "config").string()},
                                              {"XDG_CACHE_HOME", (root_ / "cache").string()},
                                              {"XDG_RUNTIME_DIR", (root_ / "runtime").string()}},
                              .output = root_ / "keyring.log"});
    run("gdbus",
        {"wait", "--session", "--timeout", std::to_string(keyringStartLimit.count()), "org.freedesktop.secrets"},
        "the keyring did not take its name on the bus");
}

void SecretServiceFixture::stopKeyring() { keyring_.reset(); }

void SecretServiceFixture::lockKeyring() {
    run("gdbus",
        {"call", "--session", "--dest", "org.freedesktop.secrets", "--object-path", "/org/freedesktop/secrets",
         "--method", "org.freedesktop.Secret.Service.Lock", "['/org/freedesktop/secrets/collection/login']"},
        "the keyring could not be locked");
}

void SecretServiceFixture::freezeKeyring() { ::kill(keyring_->pid(), SIGSTOP); }

void SecretServiceFixture::thawKeyring() { ::kill(keyring_->pid(), SIGCONT); }

void SecretServiceFixture::run(const std::string& program, const std::vector<std::string>& arguments,
                               const std::string& what) {
    ChildProcess child(program, arguments, {.environment = {}, .output = root_ / "call.log"});
    if (child.wait() != 0) throw std::runtime_error(what + "\n" + readFile(root_ / "call.log") + logs());
}

std::string SecretServiceFixture::logs() const {
    return "--- dbus-daemon:\n" + readFile(root_ / "bus.log") + "--- gnome-keyring-daemon:\n" +
           readFile(root_ / "keyring.log");
}

}  // namespace tolvex::test
