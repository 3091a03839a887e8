#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/ChildProcess.hpp"
#include "support/TestPaths.hpp"

namespace tolvex::test {

// A private D-Bus session bus, optionally with gnome-keyring's Secret Service on it, its keyring
// unlocked by password and kept in a temporary home, so the user's own keyring is never touched.
// While the fixture lives, DBUS_SESSION_BUS_ADDRESS points at its bus. The bus activates nothing:
// no second keyring daemon can start behind the test's back, and no password prompt can appear
// (an unlock that would need one fails at once). Everything is killed when it is destroyed.
// Throws std::runtime_error, with the daemons' output, when something does not come up in time.
class SecretServiceFixture {
public:
    enum class Start { withKeyring, busOnly };

    explicit SecretServiceFixture(Start start = Start::withKeyring);
    ~SecretServiceFixture();
    SecretServiceFixture(const SecretServiceFixture&) = delete;
    SecretServiceFixture& operator=(const SecretServiceFixture&) = delete;

    // Starts the keyring daemon (unlocking the login keyring with the password) and waits until it
    // owns org.freedesktop.secrets.
    void startKeyring();

    // Stops the keyring daemon; its items stay on disk.
    void stopKeyring();

    // Locks the login collection through the Secret Service's Lock method.
    void lockKeyring();

    // Stops the keyring daemon with SIGSTOP: it keeps its name on the bus but answers nothing until thawed.
    void freezeKeyring();
    void thawKeyring();

private:
    // Runs a program to its end with the bus in its environment; throws unless it exits with 0.
    void run(const std::string& program, const std::vector<std::string>& arguments, const std::string& what);
    std::string logs() const;

    TempDir root_;
    std::string address_;
    std::unique_ptr<ScopedEnv> busVariable_;
    std::unique_ptr<ChildProcess> bus_;
    std::unique_ptr<ChildProcess> keyring_;
};

}  // namespace tolvex::test
