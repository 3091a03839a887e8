#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "Concurrency/Clock.hpp"
#include "Concurrency/SerialQueue.hpp"
#include "ModelFiles/DeviceSpeed.hpp"
#include "ModelFiles/LocalLlmCatalog.hpp"
#include "Processes/ServerLaunch.hpp"
#include "Processes/ServerPort.hpp"
#include "Processes/ServerSlot.hpp"
#include "Processes/ServingCheck.hpp"
#include "Processes/Subprocess.hpp"

namespace tolvex {

// The one llama-server child process of the local language models: started on the first request for a model file,
// reused while the same file runs on the same device, restarted when either changes, and stopped after an idle
// time or on request. It listens on 127.0.0.1 only, on a port picked at each start, and wants the manager's bearer
// key (given to it as LLAMA_API_KEY) on every request but "/health".
//
// Every request brackets itself with begin() and end() and asks ensureRunning() for the port each time; the idle
// countdown runs only while no request is in flight. Any thread may call; callers of ensureRunning() block until
// the server answers, and concurrent callers for the same model and device share one start.
class LocalLlmServer {
public:
    using Environment = std::map<std::string, std::string>;
    using ProgramPath = std::function<std::optional<std::filesystem::path>()>;
    using Launcher = std::function<Subprocess::Command(const std::filesystem::path&, const std::vector<std::string>&)>;
    using DeviceChoice = std::function<EngineDevice(const LocalLlmModel&)>;

    // A start gives up this long after it began, moves to other ports included.
    static constexpr auto readyLimit = std::chrono::seconds(60);
    static constexpr auto healthPause = std::chrono::milliseconds(250);
    static constexpr auto healthTimeout = std::chrono::seconds(2);

    // Starts nothing. `idleMinutes` is asked at every touch(): idle minutes before the stop, below 0 never; 0 counts
    // as one. `idleMinute` is the length of one idle minute (60 s in the app). `device` chooses the device of each
    // model. Empty `environment` and `llamaServer` take the defaults: the debug environment snapshot, and
    // "llama-server" in the helper folder. `disclaim` puts soloexec in front of the program. `clock` times the
    // start's deadline and pauses and the idle countdown. `stillServes` checks a running server before each reuse.
    LocalLlmServer(std::function<std::int64_t()> idleMinutes, std::chrono::duration<double> idleMinute,
                   std::function<int()> pickPort, DeviceChoice device, std::function<Environment()> environment = {},
                   ProgramPath llamaServer = {}, Launcher disclaim = Subprocess::disclaimed,
                   Clock& clock = Clock::real(), ServerPort::Check stillServes = ServingCheck::make());
    // Ends the process (forced kill after 5 s if it lingers) without waiting for it, and the pending work.
    ~LocalLlmServer();
    LocalLlmServer(const LocalLlmServer&) = delete;
    LocalLlmServer& operator=(const LocalLlmServer&) = delete;

    // The bearer key (two random UUIDs, 72 characters), constant for this manager; never logged.
    const std::string& apiKey() const { return apiKey_; }

    bool isRunning() const;                             // a process exists and runs
    bool busy() const;                                  // a request is between begin() and end()
    std::optional<EngineDevice> runningDevice() const;  // the device of the running process, if one runs
    int threads() const;  // the compute threads the last process was started with; 0 before the first start

    // Makes sure llama-server runs the model file `path` of `model` on the device chosen for it, and gives the port
    // on which it answers. Throws ModelError ("err.helperMissing", "err.localExited", "err.localPortTaken",
    // "err.localStartTimeout"), the launch's std::system_error, or CancellationError (the start was stopped, or
    // `stop` was requested while waiting: the start then goes on for others).
    int ensureRunning(const LocalLlmModel& model, const std::filesystem::path& path, std::stop_token stop = {});

    void begin();  // a request starts: the idle countdown is held off
    void end();    // a request ended: when none is left, the idle countdown starts
    void touch();  // restarts the idle countdown, unless a request is in flight
    void stop();   // ends the process at once and forgets the start
    // As stop(), then waits until the process has exited, so that the model's file can go.
    void stopAndWait();

    // The program's arguments for one start (without the program itself), with `threads` for generation and for
    // prompts alike.
    static std::vector<std::string> arguments(const std::filesystem::path& path, int port, EngineDevice device,
                                              bool instruct, int threads);

private:
    std::shared_ptr<platform::Process> spawn(const LocalLlmModel& model, const std::filesystem::path& path, int port,
                                             int threads);
    static ServerProbe healthProbe();
    void cancelIdleLocked();
    // Clears the process and the start; gives the start back to be released outside the lock.
    std::shared_ptr<ServerLaunch> stopLocked();
    void idleStop(std::uint64_t generation);

    const std::string apiKey_;
    const std::function<std::int64_t()> idleMinutes_;
    const std::chrono::duration<double> idleMinute_;
    const std::function<Environment()> environment_;
    const ProgramPath llamaServer_;
    const Launcher disclaim_;
    const DeviceChoice device_;
    Clock& clock_;

    mutable std::mutex mutex_;
    ServerSlot slot_;                                  // guarded by mutex_
    std::optional<std::string> modelPath_;             // guarded by mutex_: the path, a line feed, "gpu" or "cpu"
    std::optional<SerialQueue::DelayedJob> idleTask_;  // guarded by mutex_
    std::uint64_t idleGeneration_ = 0;                 // guarded by mutex_: a cancelled countdown does nothing
    int inFlight_ = 0;                                 // guarded by mutex_
    EngineDevice launchDevice_ = EngineDevice::gpu;    // guarded by mutex_
    SerialQueue idleQueue_;                            // last: its jobs end before the state above goes
};

}  // namespace tolvex
