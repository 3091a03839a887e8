#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/ChildProcess.hpp"
#include "support/TestPaths.hpp"

namespace tolvex::test {

// A private PulseAudio daemon with two null sinks, "one" (the default) and "two", for tests of programs that
// play and capture sound. Its socket and runtime folder live in a temporary folder; while the fixture lives,
// PULSE_SERVER and XDG_RUNTIME_DIR point at them, so every child process a test starts uses this daemon, never
// the user's. Clients need no cookie. The daemon (its whole process group) is killed when the fixture goes.
// Throws std::runtime_error, with the daemon's log, when it does not answer in time.
class PulseAudioFixture {
public:
    PulseAudioFixture();
    ~PulseAudioFixture();
    PulseAudioFixture(const PulseAudioFixture&) = delete;
    PulseAudioFixture& operator=(const PulseAudioFixture&) = delete;

    const std::filesystem::path& runtimeDir() const { return runtime_; }

    // Runs pactl with `arguments` against the daemon and answers what it printed; throws unless it exits with 0.
    std::string pactl(const std::vector<std::string>& arguments) const;

    // pactl's JSON output ("-f json") for `arguments`.
    nlohmann::json pactlJson(const std::vector<std::string>& arguments) const;

    // Whether the process records: a stream of its own on the daemon (a remapped microphone has one of its
    // module's).
    bool records(pid_t pid) const;

    // The daemon's log so far.
    std::string log() const;

    // Freezes the daemon (SIGSTOP), so that it takes connections and requests but answers none.
    void stopDaemon();
    // Lets a frozen daemon run on (SIGCONT).
    void continueDaemon();
    // Kills the daemon (its whole process group) and waits until it is gone; the fixture has no server after.
    void killDaemon();

private:
    TempDir root_;
    std::filesystem::path runtime_;
    std::unique_ptr<ScopedEnv> server_;
    std::unique_ptr<ScopedEnv> runtimeVariable_;
    std::unique_ptr<ChildProcess> daemon_;
};

}  // namespace tolvex::test
