#include "LanguageModels/LocalLlmServer.hpp"

#include <algorithm>

#include "App/DebugEnvironment.hpp"
#include "App/HelperBinaries.hpp"
#include "Concurrency/Errors.hpp"
#include "Net/HTTP.hpp"
#include "Processes/EngineEnvironment.hpp"
#include "Processes/ServerPort.hpp"
#include "Processes/ServerProcess.hpp"
#include "Localization/ModelError.hpp"

namespace tolvex {

namespace {

ModelError exitedError(const platform::Process& process) {
    return ModelError::keyed("err.localExited", {{"status", ServerProcess::exitStatus(process)}});
}

std::string identityOf(const std::filesystem::path& path, EngineDevice device) {
    return path.string() + "\n" + (device == EngineDevice::gpu ? "gpu" : "cpu");
}

}  // namespace

LocalLlmServer::LocalLlmServer(std::function<std::int64_t()> idleMinutes, std::chrono::duration<double> idleMinute,
                               std::function<int()> pickPort, DeviceChoice device,
                               std::function<Environment()> environment, ProgramPath llamaServer, Launcher disclaim,
                               Clock& clock, ServerPort::Check stillServes)
    : apiKey_(ServerProcess::bearerKey()),
      idleMinutes_(std::move(idleMinutes)),
      idleMinute_(idleMinute),
      pickPort_(std::move(pickPort)),
      environment_(environment ? std::move(environment) : [] { return DebugEnvironment::values(); }),
      llamaServer_(llamaServer ? std::move(llamaServer) : [] { return HelperBinaries::path("llama-server"); }),
      disclaim_(std::move(disclaim)),
      device_(std::move(device)),
      clock_(clock),
      stillServes_(std::move(stillServes)),
      idleQueue_(clock) {}

LocalLlmServer::~LocalLlmServer() { stop(); }

std::vector<std::string> LocalLlmServer::arguments(const std::filesystem::path& path, int port, EngineDevice device,
                                                   bool instruct) {
    std::vector<std::string> args{"-m",   path.string(), "--host", "127.0.0.1",  "--port",    std::to_string(port),
                                  "-c",   "8192",        "--no-webui", "--no-slots"};
    if (device == EngineDevice::gpu)
        args.insert(args.end(), {"-ngl", "99"});
    else
        args.insert(args.end(), {"-ngl", "0", "--device", "none"});
    if (instruct) args.insert(args.end(), {"--reasoning", "off"});
    return args;
}

bool LocalLlmServer::runningLocked() const { return process_ && process_->isRunning(); }

bool LocalLlmServer::isRunning() const {
    std::lock_guard lock(mutex_);
    return runningLocked();
}

bool LocalLlmServer::busy() const {
    std::lock_guard lock(mutex_);
    return inFlight_ > 0;
}

std::optional<EngineDevice> LocalLlmServer::runningDevice() const {
    std::lock_guard lock(mutex_);
    return runningLocked() ? std::optional(launchDevice_) : std::nullopt;
}

void LocalLlmServer::cancelIdleLocked() {
    if (idleTask_) idleTask_->cancel();
    idleTask_.reset();
    ++idleGeneration_;
}

std::shared_ptr<ServerLaunch> LocalLlmServer::stopLocked() {
    cancelIdleLocked();
    auto launch = std::move(ready_);
    if (launch) launch->cancel();
    modelPath_.reset();
    ServerProcess::end(process_);
    process_.reset();
    return launch;
}

// Releasing the last hold on a start waits for its work to end; that never happens under the lock, which the work
// may be waiting for.
void LocalLlmServer::stop() {
    std::shared_ptr<ServerLaunch> old;
    std::lock_guard lock(mutex_);
    old = stopLocked();
}

void LocalLlmServer::touch() {
    const std::int64_t minutes = idleMinutes_();
    std::lock_guard lock(mutex_);
    cancelIdleLocked();
    if (minutes < 0 || inFlight_ != 0) return;
    const auto delay = std::chrono::duration_cast<Clock::Duration>(std::max<std::int64_t>(minutes, 1) * idleMinute_);
    idleTask_ = idleQueue_.asyncAfter(delay, [this, generation = idleGeneration_] { idleStop(generation); });
}

void LocalLlmServer::idleStop(std::uint64_t generation) {
    std::shared_ptr<ServerLaunch> old;
    std::lock_guard lock(mutex_);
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
        if (inFlight_ > 1) {
            --inFlight_;
            return;
        }
        inFlight_ = 0;
    }
    touch();
}

std::shared_ptr<platform::Process> LocalLlmServer::spawn(const LocalLlmModel& model, const std::filesystem::path& path,
                                                         int port) {
    const auto program = llamaServer_();
    if (!program) throw ModelError::keyed("err.helperMissing", {{"name", "llama-server"}});
    const auto command = disclaim_(*program, arguments(path, port, launchDevice_, model.instruct));
    auto environment = EngineEnvironment::of(environment_());
    environment["LLAMA_API_KEY"] = apiKey_;
    environment[std::string(EngineEnvironment::serverMarker)] = "1";
    process_ = Subprocess::spawn(command.executable, command.arguments, environment);
    return process_;
}

int LocalLlmServer::ensureRunning(const LocalLlmModel& model, const std::filesystem::path& path,
                                  std::stop_token stop) {
    touch();
    const EngineDevice device = device_(model);
    const std::string identity = identityOf(path, device);

    // Declared before the lock, so that a start dropped here is released after it: releasing the last hold on a
    // start waits for its work, which may be waiting for the lock. (A start that was waited for has no work left.)
    std::shared_ptr<ServerLaunch> launch;
    std::shared_ptr<ServerLaunch> old;
    std::unique_lock lock(mutex_);

    // Reuse: wait for the current start; a start replaced meanwhile by another caller is looked at once more. The
    // check that the process still owns its port reads kernel tables, so it runs outside the lock.
    for (int pass = 0; pass < 2 && ready_ && modelPath_ == identity && runningLocked(); ++pass) {
        launch = ready_;
        lock.unlock();
        const int port = launch->wait(stop);
        lock.lock();
        if (ready_ != launch || !runningLocked()) continue;
        const auto process = process_;
        lock.unlock();
        const bool serves = stillServes_(port, *process);
        lock.lock();
        if (ready_ != launch) continue;
        if (serves && runningLocked()) return port;
        break;
    }

    // A fresh start, decided under the same hold of the lock as the look above, so that callers that arrive
    // together for the same model share one start.
    old = stopLocked();
    modelPath_ = identity;
    launchDevice_ = device;
    const int port = pickPort_();
    auto process = spawn(model, path, port);
    launch = ServerLaunch::start(
        [this, model, path, port, process](const ServerLaunch* self, std::stop_token taskStop) {
            return readiness(model, path, port, process, self, taskStop);
        },
        [this](const ServerLaunch* self) { failed(self); });
    ready_ = launch;
    lock.unlock();
    old.reset();

    return launch->wait(stop);
}

// A failed start leaves nothing running: its failure goes to the callers that waited for it, and the next call
// starts afresh. The start itself is released by that call or by stop(), never on its own thread.
void LocalLlmServer::failed(const ServerLaunch* launch) {
    std::lock_guard lock(mutex_);
    if (ready_.get() != launch) return;
    ServerProcess::end(process_);
    process_.reset();
}

int LocalLlmServer::readiness(const LocalLlmModel& model, const std::filesystem::path& path, int port,
                              std::shared_ptr<platform::Process> process, const ServerLaunch* launch,
                              std::stop_token stop) {
    const auto deadline = clock_.now() + readyLimit;
    const auto relaunch = [&](int newPort) {
        std::lock_guard lock(mutex_);
        if (ready_.get() != launch) throw CancellationError();
        return spawn(model, path, newPort);
    };
    const auto listening = ServerLaunch::awaitListener(port, process, deadline, pickPort_, relaunch, stop, clock_);
    port = listening.port;
    process = listening.process;
    if (listening.outcome == ServerPort::Wait::exited) throw exitedError(*process);
    if (listening.outcome == ServerPort::Wait::timeout) throw ModelError::keyed("err.localStartTimeout");
    if (listening.outcome == ServerPort::Wait::taken) throw ModelError::keyed("err.localPortTaken");

    const HttpRequest health{.url = "http://127.0.0.1:" + std::to_string(port) + "/health", .timeout = healthTimeout};
    for (;;) {
        if (!process->isRunning()) throw exitedError(*process);
        std::optional<int> status;
        try {
            status = HTTP::shared().data(health, stop).response.status;
        } catch (const CancellationError&) {
            throw;
        } catch (const std::exception&) {
            // not listening or not answering yet
        }
        if (status == 200) {
            // A foreign server that answers on the port is not ours.
            if (ServerPort::owner(port, process->pid()) == ServerPort::Wait::own) return port;
            throw ModelError::keyed("err.localPortTaken");
        }
        if (clock_.now() > deadline) throw ModelError::keyed("err.localStartTimeout");
        clock_.sleepFor(healthPause, stop);
    }
}

}  // namespace tolvex
