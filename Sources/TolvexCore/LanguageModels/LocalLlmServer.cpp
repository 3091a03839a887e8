/*
 * Runs one llama-server process for the local models and hands callers the port it answers on. A
 * request calls begin(), then ensureRunning(), which compares the wanted path and device with
 * those of the current start and has slot_ reuse it or launch another through spawn(); end() then
 * re-arms the idle countdown. The public calls and the countdown's job share their state under
 * mutex_, and methods ending in "Locked" expect it to be held already.
 */
#include "LanguageModels/LocalLlmServer.hpp"

#include <algorithm>

#include "App/DebugEnvironment.hpp"
#include "App/HelperBinaries.hpp"
#include "Localization/ModelError.hpp"
#include "Processes/EngineEnvironment.hpp"
#include "Processes/EngineThreads.hpp"
#include "Processes/ServerPort.hpp"
#include "Processes/ServerProcess.hpp"

namespace tolvex {

namespace {

// The same file gives "model.gguf\ngpu" on one device and "model.gguf\ncpu" on the other, so a
// change of device alone also counts as a different server.
std::string identityOf(const std::filesystem::path& path, EngineDevice device) {
    return path.string() + "\n" + (device == EngineDevice::gpu ? "gpu" : "cpu");
}

}  // namespace

// Empty `environment` and `llamaServer` are replaced here because calling an empty std::function
// throws. slot_ works with this object's own mutex_, so mutex_ has to stay declared before it.
LocalLlmServer::LocalLlmServer(std::function<std::int64_t()> idleMinutes, std::chrono::duration<double> idleMinute,
                               std::function<int()> pickPort, DeviceChoice device,
                               std::function<Environment()> environment, ProgramPath llamaServer, Launcher disclaim,
                               Clock& clock, ServerPort::Check stillServes)
    : apiKey_(ServerProcess::bearerKey()),
      idleMinutes_(std::move(idleMinutes)),
      idleMinute_(idleMinute),
      environment_(environment ? std::move(environment) : [] { return DebugEnvironment::values(); }),
      llamaServer_(llamaServer ? std::move(llamaServer) : [] { return HelperBinaries::path("llama-server"); }),
      disclaim_(std::move(disclaim)),
      device_(std::move(device)),
      clock_(clock),
      slot_(mutex_, std::move(pickPort), healthProbe(), std::move(stillServes), clock, EngineThreads::count),
      idleQueue_(clock) {}

LocalLlmServer::~LocalLlmServer() { stop(); }

std::vector<std::string> LocalLlmServer::arguments(const std::filesystem::path& path, int port, EngineDevice device,
                                                   bool instruct, int threads) {
    std::vector<std::string> args{"-m", path.string(), "--host",     "127.0.0.1", "--port", std::to_string(port),
                                  "-c", "8192",        "--no-webui", "--no-slots"};
    // Left to itself, llama-server runs a thread on every core of the machine, whatever the app may use.
    args.insert(args.end(), {"--threads", std::to_string(threads), "--threads-batch", std::to_string(threads)});
    // "-ngl" is the number of model layers placed on the GPU; for the CPU, "--device none" also
    // keeps llama.cpp from picking a GPU by itself.
    if (device == EngineDevice::gpu)
        args.insert(args.end(), {"-ngl", "99"});
    else
        args.insert(args.end(), {"-ngl", "0", "--device", "none"});
    if (instruct) args.insert(args.end(), {"--reasoning", "off"});
    return args;
}

ServerProbe LocalLlmServer::healthProbe() {
    return {.request =
                [](int port) {
                    return HttpRequest{.url = "http://127.0.0.1:" + std::to_string(port) + "/health",
                                       .timeout = healthTimeout};
                },
            .pause = healthPause,
            .limit = readyLimit,
            .ownerChecked = true,
            .exitedKey = "err.localExited",
            .timeoutKey = "err.localStartTimeout",
            .takenKey = "err.localPortTaken"};
}

int LocalLlmServer::threads() const {
    std::lock_guard lock(mutex_);
    return slot_.threads();
}

bool LocalLlmServer::isRunning() const {
    std::lock_guard lock(mutex_);
    return slot_.running();
}

bool LocalLlmServer::busy() const {
    std::lock_guard lock(mutex_);
    return inFlight_ > 0;
}

// launchDevice_ keeps its last value after a stop and starts out as gpu, so it means something
// only while the slot runs.
std::optional<EngineDevice> LocalLlmServer::runningDevice() const {
    std::lock_guard lock(mutex_);
    return slot_.running() ? std::optional(launchDevice_) : std::nullopt;
}

void LocalLlmServer::cancelIdleLocked() {
    if (idleTask_) idleTask_->cancel();
    idleTask_.reset();
    // Cancelling can come too late for a job that has already begun and waits for mutex_; the new
    // number makes idleStop() ignore it.
    ++idleGeneration_;
}

std::shared_ptr<ServerLaunch> LocalLlmServer::stopLocked() {
    cancelIdleLocked();
    // An empty modelPath_ equals no identity, so the next ensureRunning() starts afresh.
    modelPath_.reset();
    return slot_.clear();
}

// Releasing the last hold on a start waits for its work to end; that never happens under the lock, which the work
// may be waiting for.
void LocalLlmServer::stop() {
    // Declared before the lock so that it is destroyed after it: locals go in reverse order, and
    // the mutex is free by then.
    std::shared_ptr<ServerLaunch> old;
    std::lock_guard lock(mutex_);
    old = stopLocked();
}

void LocalLlmServer::stopAndWait() {
    std::shared_ptr<platform::Process> process;
    {
        std::shared_ptr<ServerLaunch> old;
        std::lock_guard lock(mutex_);
        // Fetched before stopLocked(), which clears the slot. It stays null when there is no
        // process, and then there is nothing to wait for.
        process = slot_.process();
        old = stopLocked();
    }
    if (process) process->waitUntilExit();
}

void LocalLlmServer::touch() {
    // Asked before locking, so the callback never runs under mutex_.
    const std::int64_t minutes = idleMinutes_();
    std::lock_guard lock(mutex_);
    // Comes before the checks below, so a setting changed to "never" also drops a countdown that
    // is already running.
    cancelIdleLocked();
    if (minutes < 0 || inFlight_ != 0) return;
    // With a 60 s idle minute, 5 gives 300 s, and 0 is raised to 1 and gives 60 s.
    const auto delay = std::chrono::duration_cast<Clock::Duration>(std::max<std::int64_t>(minutes, 1) * idleMinute_);
    idleTask_ = idleQueue_.asyncAfter(delay, [this, generation = idleGeneration_] { idleStop(generation); });
}

void LocalLlmServer::idleStop(std::uint64_t generation) {
    std::shared_ptr<ServerLaunch> old;
    std::lock_guard lock(mutex_);
    // A countdown armed as generation 5 does nothing once a touch() or begin() has moved the
    // number to 6.
    if (generation == idleGeneration_ && inFlight_ == 0) old = stopLocked();
}

void LocalLlmServer::begin() {
    std::lock_guard lock(mutex_);
    ++inFlight_;
    cancelIdleLocked();
}

void LocalLlmServer::end() {
    {
        std::lock_guard lock(mutex_);
        // With two requests in flight the first end() only lowers the count to 1. An end() without
        // a begin() leaves it at 0, never below.
        if (inFlight_ > 1) {
            --inFlight_;
            return;
        }
        inFlight_ = 0;
    }
    // touch() locks mutex_ itself, hence the inner scope above. If a begin() slips in between,
    // touch() sees its count and arms nothing.
    touch();
}

std::shared_ptr<platform::Process> LocalLlmServer::spawn(const LocalLlmModel& model, const std::filesystem::path& path,
                                                         int port, int threads) {
    const auto program = llamaServer_();
    if (!program) throw ModelError::keyed("err.helperMissing", {{"name", "llama-server"}});
    const auto command = disclaim_(*program, arguments(path, port, launchDevice_, model.instruct, threads));
    auto environment = EngineEnvironment::of(environment_());
    // Set after the base environment is built, so these two entries win over inherited ones of the
    // same name.
    environment["LLAMA_API_KEY"] = apiKey_;
    environment[std::string(EngineEnvironment::serverMarker)] = "1";
    return Subprocess::spawn(command.executable, command.arguments, environment);
}

int LocalLlmServer::ensureRunning(const LocalLlmModel& model, const std::filesystem::path& path, std::stop_token stop) {
    // Inside begin() and end() this arms nothing; outside them it gives the server a full idle
    // period again.
    touch();
    const EngineDevice device = device_(model);
    const std::string identity = identityOf(path, device);

    // Callers that arrive together for the same model share one start.
    return slot_.ensure([&] { return modelPath_ == identity; },
                        [&] {
                            auto replaced = stopLocked();
                            // Must follow stopLocked(), which resets modelPath_; set earlier, the
                            // identity would be lost and the next caller would restart the server.
                            modelPath_ = identity;
                            launchDevice_ = device;
                            return replaced;
                        },
                        [this, model, path](int port, int threads) { return spawn(model, path, port, threads); }, stop);
}

}  // namespace tolvex
