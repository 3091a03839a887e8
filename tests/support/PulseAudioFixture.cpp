/*
 * Starts a PulseAudio daemon on a socket in a temporary folder, waits until pactl gets an answer
 * from it, and drives it through pactl and signals. The constructor points the environment at the
 * socket before its first probe, because the pactl runs name no server themselves. Answers pass
 * through files in the temporary folder, which also holds the daemon's log that goes into the
 * error messages.
 */
#include "support/PulseAudioFixture.hpp"

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace tolvex::test {

namespace {

constexpr auto pulseStartLimit = std::chrono::seconds(10);

}  // namespace

PulseAudioFixture::PulseAudioFixture() : runtime_(root_ / "runtime") {
    for (const char* folder : {"home", "runtime"}) std::filesystem::create_directory(root_ / folder);
    ::chmod(runtime_.c_str(), 0700);
    const auto socket = runtime_ / "pulse" / "native";
    std::filesystem::create_directory(runtime_ / "pulse");

    // Run as root it only warns; --system=no keeps it a per-user daemon all the same. No realtime or
    // priority changes, no idle exit, no configuration files (-n): only the modules named here.
    daemon_ = std::make_unique<ChildProcess>(
        "pulseaudio",
        std::vector<std::string>{"-n", "--daemonize=no", "--system=no", "--exit-idle-time=-1", "--use-pid-file=no",
                                 "--realtime=no", "--high-priority=no", "--log-target=stderr", "-L",
                                 "module-native-protocol-unix auth-anonymous=1 socket=" + socket.string(), "-L",
                                 "module-null-sink sink_name=one", "-L", "module-null-sink sink_name=two"},
        ChildProcess::Options{.environment = {{"HOME", (root_ / "home").string()},
                                              {"XDG_CONFIG_HOME", (root_ / "home" / ".config").string()},
                                              {"XDG_RUNTIME_DIR", runtime_.string()}},
                              .output = root_ / "pulseaudio.log"});
    // Set before the probes below, which find the daemon through these variables. When the
    // constructor throws later, the members already made are still destroyed, though the
    // destructor's body does not run.
    server_ = std::make_unique<ScopedEnv>("PULSE_SERVER", "unix:" + socket.string());
    runtimeVariable_ = std::make_unique<ScopedEnv>("XDG_RUNTIME_DIR", runtime_.string());

    const auto deadline = std::chrono::steady_clock::now() + pulseStartLimit;
    for (;;) {
        ChildProcess probe("pactl", {"info"}, {.environment = {}, .output = root_ / "probe.log"});
        if (probe.wait() == 0) break;
        // A daemon that has already ended fails at once instead of using up the whole limit. The
        // probe comes first, so a success is accepted even just past the deadline.
        if (!daemon_->running() || std::chrono::steady_clock::now() > deadline) {
            throw std::runtime_error("PulseAudio did not start\n" + log());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Two sinks are loaded, so the default is named explicitly.
    pactl({"set-default-sink", "one"});
}

// The daemon goes first, while its folder and log file still exist.
PulseAudioFixture::~PulseAudioFixture() { daemon_.reset(); }

std::string PulseAudioFixture::pactl(const std::vector<std::string>& arguments) const {
    // Standard error apart, so that warnings cannot spoil the answer.
    std::vector<std::string> command{"-c", "exec pactl \"$@\" 2> \"$0\"", (root_ / "pactl.err").string()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    // Each call uses the same two file names, so calls on one fixture must not overlap.
    ChildProcess child("sh", command, {.environment = {}, .output = root_ / "pactl.out"});
    if (child.wait() != 0) {
        throw std::runtime_error("pactl failed: " + readFile(root_ / "pactl.err") + "\n" + log());
    }
    return readFile(root_ / "pactl.out");
}

nlohmann::json PulseAudioFixture::pactlJson(const std::vector<std::string>& arguments) const {
    std::vector<std::string> command{"-f", "json"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return nlohmann::json::parse(pactl(command));
}

bool PulseAudioFixture::records(pid_t pid) const {
    // The id is compared as text, as the property list holds it; a stream without that property
    // yields "" and matches no process.
    for (const auto& stream : pactlJson({"list", "source-outputs"}))
        if (stream["properties"].value("application.process.id", "") == std::to_string(pid)) return true;
    return false;
}

std::string PulseAudioFixture::log() const { return readFile(root_ / "pulseaudio.log"); }

// Reaches the daemon's own process only, not its group. A pactl call made while it is frozen gets
// no answer until continueDaemon.
void PulseAudioFixture::stopDaemon() { ::kill(daemon_->pid(), SIGSTOP); }

void PulseAudioFixture::continueDaemon() { ::kill(daemon_->pid(), SIGCONT); }

void PulseAudioFixture::killDaemon() { daemon_->stop(); }

}  // namespace tolvex::test
