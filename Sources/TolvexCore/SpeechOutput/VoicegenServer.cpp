#include "SpeechOutput/VoicegenServer.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "App/DebugEnvironment.hpp"
#include "App/HelperBinaries.hpp"
#include "Concurrency/Errors.hpp"
#include "Localization/ModelError.hpp"
#include "Platform/PipeWrite.hpp"
#include "Processes/ChildOutput.hpp"
#include "Processes/EngineEnvironment.hpp"
#include "Processes/EngineThreads.hpp"
#include "Processes/HelperLines.hpp"
#include "Processes/ProcessWork.hpp"
#include "Processes/ServerProcess.hpp"
#include "SpeechOutput/SpeechLine.hpp"
#include "SpeechOutput/SpeechPCM.hpp"
#include "Text/Graphemes.hpp"
#include "Text/LineSplitter.hpp"
#include "Text/Trim.hpp"

namespace tolvex {

using nlohmann::json;
using platform::Process;

namespace {

constexpr double sampleRate = 48'000;

// The server's standard input: one request is written whole before the next begins.
struct Input {
    explicit Input(platform::UniqueFd end) : fd(std::move(end)) {}
    std::mutex writing;
    const platform::UniqueFd fd;
};

std::exception_ptr keyed(const char* key, TextParams params = {}) {
    return std::make_exception_ptr(ModelError::keyed(key, std::move(params)));
}

Clock::Duration seconds(double value) {
    return std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(value));
}

// A synthesis that took long while the server was not at work (stopped, stuck): its time is not this computer's.
void idleLine(const char* what) {
    std::printf("[voice] the server %s while it was not working: not counted as this computer's speed\n", what);
    std::fflush(stdout);
}

// The voice as the server names it: without the app's prefix.
std::string serverVoice(const std::string& voice) {
    constexpr std::string_view prefix = "supertonic:";
    return voice.starts_with(prefix) ? voice.substr(prefix.size()) : voice;
}

}  // namespace

struct VoicegenServer::Channel {
    std::uint64_t launch;
    std::shared_ptr<Process> process;
    std::shared_ptr<Input> input;
};

VoicegenHooks VoicegenHooks::standard() {
    return {.binary = [] { return HelperBinaries::path("voicegen_server"); },
            .environment = [] { return DebugEnvironment::values(); },
            .disclaim = Subprocess::disclaimed,
            .sentenceTime = [](std::size_t characters) { return 30 + 0.08 * static_cast<double>(characters); },
            .clock = &Clock::real()};
}

VoicegenServer::VoicegenServer(std::filesystem::path modelDir, std::filesystem::path cacheDir, bool markOnly,
                               LocalCapacity& capacity, VoicegenHooks hooks)
    : modelDir_(std::move(modelDir)),
      cacheDir_(std::move(cacheDir)),
      markOnly_(markOnly),
      capacity_(capacity),
      hooks_(std::move(hooks)),
      clock_(*hooks_.clock),
      timers_(clock_) {}

VoicegenServer::~VoicegenServer() {
    std::vector<std::shared_ptr<ChildOutput>> outputs;
    {
        std::lock_guard lock(mutex_);
        stopLocked();
        outputs = outputs_;
    }
    for (const auto& output : outputs) output->close();
}

int VoicegenServer::idleMinutes() const {
    std::lock_guard lock(mutex_);
    return idleMinutes_;
}

void VoicegenServer::setIdleMinutes(int minutes) {
    std::lock_guard lock(mutex_);
    idleMinutes_ = minutes;
    if (channel_ && channel_->process->isRunning()) touchLocked();
}

bool VoicegenServer::isRunning() const {
    std::lock_guard lock(mutex_);
    return channel_ && channel_->process->isRunning();
}

std::optional<std::string> VoicegenServer::runningDevice() const {
    std::lock_guard lock(mutex_);
    return runningDevice_;
}

void VoicegenServer::start(Supertonic::Device device, std::stop_token stop) {
    ensureRunning(device, std::move(stop));
    std::lock_guard lock(mutex_);
    touchLocked();
}

void VoicegenServer::warmUp(Supertonic::Device device, std::stop_token stop) {
    try {
        ensureRunning(device, std::move(stop));
    } catch (...) {
        // A failed warm-up leaves the failure to the first sentence.
    }
    std::lock_guard lock(mutex_);
    touchLocked();
}

void VoicegenServer::ensureRunning(Supertonic::Device device, std::stop_token stop) {
    Promise<void> ready;
    std::uint64_t waiter;
    {
        std::lock_guard lock(mutex_);
        if (channel_ && channel_->process->isRunning() && launchedDevice_ != device) stopLocked();
        if (channel_ && !channel_->process->isRunning()) retireEndedLocked();
        if (!channel_) launchLocked(device);
        if (started_) return;
        waiter = nextWaiter_++;
        startWaiters_.emplace(waiter, ready);
    }
    try {
        ready.wait(stop);
    } catch (const CancellationError&) {
        std::lock_guard lock(mutex_);
        startWaiters_.erase(waiter);
        throw;
    }
}

// The server has ended and its end has not been handled yet (a descendant may still hold its output open): the
// requests written to it can get no answer and fail now, as they would once the end is handled; the callers that
// wait for a ready line wait for the next server's.
void VoicegenServer::retireEndedLocked() {
    const auto end = channel_->process->waitUntilExit();  // it has ended: reaped at once
    const auto error = keyed("err.voiceExited", {{"status", end.description()}});
    for (const auto& [id, reply] : pending_) reply.reject(error);
    pending_.clear();
    worked_.clear();
    started_ = false;
    channel_.reset();
    runningDevice_.reset();
    ++idleGeneration_;
    idleJob_.cancel();
}

void VoicegenServer::launchLocked(Supertonic::Device device) {
    const auto program = hooks_.binary();
    if (!program) throw ModelError::keyed("err.helperMissing", {{"name", "voicegen_server"}});
    std::error_code ignored;
    std::filesystem::create_directories(cacheDir_, ignored);
    std::vector<std::string> arguments{"--model-dir", modelDir_.string(),
                                       "--device",    device == Supertonic::Device::gpu ? "gpu" : "cpu",
                                       "--cache-dir", cacheDir_.string()};
    if (markOnly_)
        arguments.emplace_back("--mark-only");
    else
        arguments.insert(arguments.end(), {"--threads", std::to_string(EngineThreads::voiceCount())});
    const auto command = hooks_.disclaim(*program, arguments);
    Process::Pipes pipes;
    auto process =
        Subprocess::launch({.executable = command.executable,
                            .arguments = command.arguments,
                            .environment = EngineEnvironment::forHelper("voicegen_server", hooks_.environment(), true),
                            .input = Process::Stream::pipe,
                            .output = Process::Stream::pipe,
                            .error = Process::Stream::null},
                           pipes);
    const auto launch = ++launches_;
    auto lines = std::make_shared<LineSplitter>(maxReplyLine);
    std::vector<ChildOutput::Pipe> outputs;
    outputs.push_back({std::move(pipes.output), [this, lines, launch](std::string_view chunk) {
                           std::vector<std::string> complete;
                           for (auto& line : lines->split(chunk)) {
                               if (line.tooLong)
                                   logDroppedHelperLine("voicegen_server", maxReplyLine);
                               else
                                   complete.push_back(std::move(line.text));
                           }
                           if (!complete.empty())
                               inbox_.async(
                                   [this, complete = std::move(complete), launch] { received(complete, launch); });
                       }});
    auto output = ChildOutput::start(
        process, std::move(outputs),
        [this, launch](const Process::Termination& end) { inbox_.async([this, launch, end] { ended(launch, end); }); },
        timers_);
    std::erase_if(outputs_, [](const auto& earlier) { return earlier->hasEnded(); });
    outputs_.push_back(std::move(output));
    channel_ =
        std::make_shared<Channel>(Channel{launch, std::move(process), std::make_shared<Input>(std::move(pipes.input))});
    launchedDevice_ = device;
    started_ = false;
    timers_.asyncAfter(startLimit, [this, launch] {
        std::lock_guard lock(mutex_);
        if (channel_ && channel_->launch == launch && !started_) stopLocked();
    });
}

std::vector<float> VoicegenServer::synthesize(const std::string& text, const std::string& lang,
                                              const std::string& voice, double speed, double pause, int steps,
                                              Supertonic::Device device, std::stop_token stop) {
    const auto spoken = text::trimmed(text);
    if (spoken.empty()) return {};
    ensureRunning(device, stop);
    const auto characters = text::graphemeCount(spoken);
    const double limit = hooks_.sentenceTime(characters);
    const ProcessWork work(serverPid());
    const auto began = clock_.now();
    Exchange answer;
    try {
        answer = exchange(
            [&](std::int64_t id) {
                json request;
                request["id"] = id;
                request["text"] = spoken;
                request["lang"] = lang;
                request["voice"] = serverVoice(voice);
                request["speed"] = speed;
                request["steps"] = steps;
                request["pause"] = pause;
                return request.dump();
            },
            limit, std::move(stop));
    } catch (const ModelError& error) {
        if (error.key() == "err.voiceTimeout") {
            if (work.workedThrough())
                capacity_.recordVoice(limit, static_cast<double>(characters) / 14, Supertonic::normalSpeed);
            else
                idleLine("did not answer in time");
        }
        throw;
    }
    {
        std::lock_guard lock(mutex_);
        lastWorked_ = answer.worked;
    }
    const double worked = answer.worked.value_or(std::chrono::duration<double>(clock_.now() - began).count());
    const double audio = static_cast<double>(answer.samples.size()) / sampleRate;
    if (work.workedThrough())
        capacity_.recordVoice(worked, audio, speed);
    else
        idleLine("answered late");
    std::printf("[voice] synthesis %lld ms for %lld ms at speed %.2f\n", static_cast<long long>(worked * 1000),
                static_cast<long long>(audio * 1000), speed);
    std::fflush(stdout);
    return std::move(answer.samples);
}

// The server's process as it runs now (the launcher, which its program runs under); 0 when none runs.
pid_t VoicegenServer::serverPid() const {
    std::lock_guard lock(mutex_);
    return channel_ ? channel_->process->pid() : 0;
}

std::optional<double> VoicegenServer::lastWorked() const {
    std::lock_guard lock(mutex_);
    return lastWorked_;
}

std::vector<float> VoicegenServer::mark(std::vector<float> samples, std::stop_token stop) {
    if (samples.empty()) return {};
    ensureRunning(Supertonic::Device::cpu, stop);  // marking never changes the device
    const double limit = static_cast<double>(samples.size()) / sampleRate + 30;
    // Encoded before the request takes the lock: ten minutes of audio make 150 MB of text.
    const auto encoded = SpeechPCM::encode(samples);
    const auto request = [&](std::int64_t id) {
        return R"({"id":)" + std::to_string(id) + R"(,"mark":")" + encoded + R"("})";
    };
    return exchange(request, limit, std::move(stop)).samples;
}

VoicegenServer::Exchange VoicegenServer::exchange(const std::function<std::string(std::int64_t id)>& request,
                                                  double limit, std::stop_token stop) {
    Reply reply;
    std::int64_t id;
    std::string line;
    std::shared_ptr<Input> input;
    {
        std::lock_guard lock(mutex_);
        touchLocked();
        id = nextId_++;
        line = request(id) + "\n";
        timers_.asyncAfter(seconds(limit), [this, id] { timeOut(id); });
        // The server ended in the meantime.
        if (!channel_) std::rethrow_exception(keyed("err.voiceStopped"));
        pending_.emplace(id, reply);
        input = channel_->input;
    }
    std::error_code written;
    {
        std::lock_guard writing(input->writing);
        written = platform::writeWhole(input->fd.get(), line);
    }
    if (written) {
        std::lock_guard lock(mutex_);
        if (pending_.erase(id) > 0) throw std::system_error(written, "voicegen_server");
    }
    Exchange answer;
    try {
        answer.samples = reply.wait(stop);
    } catch (const CancellationError&) {
        std::lock_guard lock(mutex_);
        pending_.erase(id);
        worked_.erase(id);
        throw;
    }
    std::lock_guard lock(mutex_);
    touchLocked();
    if (auto node = worked_.extract(id)) answer.worked = node.mapped();
    return answer;
}

void VoicegenServer::received(const std::vector<std::string>& lines, std::uint64_t launch) {
    std::lock_guard lock(mutex_);
    for (const auto& line : lines) {
        if (!channel_ || channel_->launch != launch) return;  // an earlier server's, or after a reset
        if (!line.starts_with('{')) continue;
        auto [object, samples] = SpeechLine::read(line, "pcm", SpeechPCM::maxSamples);
        if (!object.is_object()) continue;
        const auto type = object.find("type");
        if (type != object.end() && type->is_string()) {
            if (*type == "ready") {
                started_ = true;
                const auto device = object.find("device");
                runningDevice_ = device != object.end() && device->is_string()
                                     ? std::optional(device->get<std::string>())
                                     : std::nullopt;
                for (const auto& [waiter, ready] : startWaiters_) ready.resolve();
                startWaiters_.clear();
                continue;
            }
            if (*type == "error") {
                const auto text = object.find("error");
                resetLocked(text != object.end() && text->is_string()
                                ? std::make_exception_ptr(ModelError(text->get<std::string>()))
                                : keyed("err.voiceStart"));
                continue;
            }
        }
        receivedReply(object, std::move(samples));
    }
}

void VoicegenServer::receivedReply(const json& reply, std::optional<std::vector<float>> samples) {
    const auto id = reply.find("id");
    if (id == reply.end() || !id->is_number()) return;
    auto waiting = pending_.extract(id->is_number_float() ? static_cast<std::int64_t>(id->get<double>())
                                                          : id->get<std::int64_t>());
    if (waiting.empty()) return;  // answered after its deadline, or its caller has gone
    const auto& caller = waiting.mapped();
    const auto ok = reply.find("ok");
    if (ok == reply.end() || !ok->is_boolean() || !ok->get<bool>()) {
        const auto text = reply.find("error");
        caller.reject(text != reply.end() && text->is_string()
                          ? std::make_exception_ptr(ModelError(text->get<std::string>()))
                          : keyed("err.voiceFailed"));
        return;
    }
    if (!samples) {
        caller.reject(keyed("err.voiceFailed"));
        return;
    }
    const auto synthMs = reply.find("synth_ms");
    if (synthMs != reply.end() && synthMs->is_number()) {
        const double milliseconds = synthMs->get<double>();
        if (milliseconds > 0 && std::isfinite(milliseconds)) worked_[waiting.key()] = milliseconds / 1000;
    }
    caller.resolve(std::move(*samples));
}

void VoicegenServer::ended(std::uint64_t launch, const platform::Process::Termination& end) {
    std::lock_guard lock(mutex_);
    if (channel_ && channel_->launch == launch) resetLocked(keyed("err.voiceExited", {{"status", end.description()}}));
}

void VoicegenServer::timeOut(std::int64_t id) {
    std::lock_guard lock(mutex_);
    if (auto waiting = pending_.extract(id)) waiting.mapped().reject(keyed("err.voiceTimeout"));
}

void VoicegenServer::touchLocked() {
    idleJob_.cancel();
    const auto generation = ++idleGeneration_;
    if (idleMinutes_ < 0) return;
    idleJob_ = timers_.asyncAfter(std::chrono::minutes(std::max(idleMinutes_, 1)), [this, generation] {
        std::lock_guard lock(mutex_);
        // A request still waiting keeps the server; its answer starts the countdown again.
        if (generation == idleGeneration_ && pending_.empty()) stopLocked();
    });
}

void VoicegenServer::resetLocked(const std::exception_ptr& error) {
    for (const auto& [id, reply] : pending_) reply.reject(error);
    pending_.clear();
    worked_.clear();
    for (const auto& [waiter, ready] : startWaiters_) ready.reject(error);
    startWaiters_.clear();
    started_ = false;
    channel_.reset();  // closes the server's input once a write under way is done
    runningDevice_.reset();
    ++idleGeneration_;
    idleJob_.cancel();
}

void VoicegenServer::stop() {
    std::lock_guard lock(mutex_);
    stopLocked();
}

void VoicegenServer::stopAndWait() {
    std::shared_ptr<Channel> channel;
    {
        std::lock_guard lock(mutex_);
        channel = channel_;
        stopLocked();
    }
    if (channel) channel->process->waitUntilExit();
}

void VoicegenServer::stopLocked() {
    const auto channel = channel_;
    resetLocked(keyed("err.voiceStopped"));
    if (channel) ServerProcess::end(channel->process);
}

}  // namespace tolvex
