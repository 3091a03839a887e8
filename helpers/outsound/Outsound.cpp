/*
 * Runs the program around one sound server connection. start() connects, reads the output's
 * format, sets up ducking and optional capture, and starts the timers last; run() then blocks
 * until a signal, the end of the commands, a lost connection or a changed output sets the exit
 * status; finish() gives the volumes back and closes everything. Server callbacks run with the
 * connection lock held, commands and the speaking poll share one serial queue, and captured sound
 * is written from a second queue.
 */
#include "outsound/Outsound.hpp"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "outsound/CommandReader.hpp"
#include "outsound/DuckLevel.hpp"

namespace tolvex::outsound {

namespace {

using namespace std::chrono_literals;

constexpr auto serverLimit = 5000ms;   // for each answer the start waits for
constexpr auto restoreLimit = 2000ms;  // for the volumes to be back at the end
constexpr auto writePeriod = 30ms;
constexpr auto speakingPeriod = 80ms;

// A source of the mix gathers 60 ms before it joins; more than 400 ms waiting is cut back to that.
constexpr std::size_t reserveMs = 60;
constexpr std::size_t backlogMs = 400;
constexpr std::size_t sourceCapacity = 524'288;

// Runs `job` on `queue` every `period`, first after one period, until the queue is torn down.
void every(SerialQueue& queue, std::chrono::milliseconds period, std::function<void()> job) {
    // The next round is scheduled only after the job has returned, so rounds never overlap and
    // their spacing is the period plus the job's own time. The queue is held by reference and must
    // outlive its rounds.
    queue.asyncAfter(period, [&queue, period, job] {
        job();
        every(queue, period, job);
    });
}

}  // namespace

Outsound::Outsound(bool capture)
    : capture_(capture),
      events_(STDERR_FILENO),
      inputs_(std::make_unique<SinkInputs>(connection_,
                                           SinkInputs::Listener{[this](const SinkInput& input) { seen(input); },
                                                                [this](std::uint32_t index) { gone(index); }})),
      player_(std::make_unique<SpeechPlayer>(connection_)) {}

bool Outsound::start() {
    const int code = connection_.connect(serverLimit);
    if (code != 0) return fail("Could not create the system audio tap", code);
    platform::PulseConnection::Lock lock(connection_);
    connection_.onLost([this] { outputChanged(); });
    if (!readServer() || facts_.format.rate == 0) return fail("Could not read the tap format", connection_.error());
    player_->start(serverLimit);
    // Needs the server identity that readServer() has filled in, and has to exist before capture
    // starts, whose gain callback uses it unchecked.
    ducker_ = std::make_unique<Ducker>(
        connection_, *inputs_, [this](const SinkInput& input) { return isOther(input); },
        DuckRecordFiles::inRuntimeFolder(), facts_.identity);
    // Subscribing comes before loading the list, so that a stream starting between the two is
    // still reported by an event.
    if (!subscribe()) return fail("Could not create the capture device", connection_.error());
    if (!inputs_->load(serverLimit)) return fail("Could not attach to the capture device", connection_.error());
    // The volumes given back reach the streams' list only with their change events; a lowering asked for before
    // those arrive would start from the killed one's lowered level.
    if (ducker_->restoreLeftovers(serverLimit) && !inputs_->load(serverLimit)) {
        return fail("Could not attach to the capture device", connection_.error());
    }
    if (capture_) startCapture();
    // Until this is set, onServerInfo() passes over a changed default output.
    started_ = true;
    events_.started(facts_.format.rate, facts_.format.channels);
    // A change of the default output while starting would have gone unnoticed: ask once more.
    if (auto* operation = pa_context_get_server_info(connection_.context(), onServerInfo, this)) {
        pa_operation_unref(operation);
    }
    startTimers();
    return true;
}

int Outsound::run() {
    std::thread([this] {
        sigset_t signals;
        sigemptyset(&signals);
        sigaddset(&signals, SIGTERM);
        sigaddset(&signals, SIGINT);
        int received = 0;
        // sigwait() collects only blocked signals, so SIGTERM and SIGINT must be blocked before
        // other threads start; otherwise one of those could take the signal and its default action
        // would end the process with the volumes still lowered.
        while (sigwait(&signals, &received) != 0) {
        }
        requestExit(0);
    }).detach();
    std::thread([this] {
        // Returns when standard input ends or fails, which ends the program with status 0 just as
        // a signal does.
        readCommands(STDIN_FILENO, [this](Command command) { post(std::move(command)); });
        requestExit(0);
    }).detach();
    std::unique_lock lock(exitMutex_);
    exitChanged_.wait(lock, [this] { return exitStatus_.has_value(); });
    return *exitStatus_;
}

void Outsound::finish() {
    {
        std::lock_guard lock(queueMutex_);
        // Dropped under the mutex that post() takes: the detached reader thread may still deliver
        // commands, which then find no queue and are ignored.
        commands_.reset();
    }
    // Both queues go before the connection lock is taken. A running duck command needs that lock,
    // so waiting for it here while holding the lock would hang.
    writes_.reset();
    {
        platform::PulseConnection::Lock lock(connection_);
        // Needs the connection still open, as it waits for the server's answers. The null checks
        // let this method follow a start() that failed halfway.
        if (ducker_) ducker_->restoreAll(restoreLimit);
        if (streams_) streams_->stopAll();
        player_->close();
    }
    connection_.close();
}

bool Outsound::fail(const char* text, int code) {
    events_.error(text, code);
    return false;
}

// The capture format is that of the default output (the server's default format when there is none), so
// that the server converts nothing but the sample type.
bool Outsound::readServer() {
    if (!connection_.complete(pa_context_get_server_info(connection_.context(), onServerInfo, this), serverLimit) ||
        !facts_.answered) {
        return false;
    }
    if (facts_.output) {
        // The result is ignored on purpose: without an answer the format stays the server's
        // default, which onServerInfo() has already stored.
        connection_.complete(
            pa_context_get_sink_info_by_name(connection_.context(), facts_.output->c_str(), onSinkInfo, this),
            serverLimit);
    }
    // Only the sample type is replaced; rate and channels stay, so a 48000 Hz stereo output is
    // captured as 48000 Hz stereo floats.
    facts_.format.format = PA_SAMPLE_FLOAT32LE;
    return true;
}

bool Outsound::subscribe() {
    pa_context_set_subscribe_callback(connection_.context(), onEvent, this);
    const auto mask =
        static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SINK_INPUT | PA_SUBSCRIPTION_MASK_SERVER);
    return connection_.complete(pa_context_subscribe(connection_.context(), mask, onSubscribed, this), serverLimit) &&
           subscribed_;
}

void Outsound::startCapture() {
    const auto rate = facts_.format.rate;
    // Multiplying before dividing keeps the frame counts exact: 44100 Hz gives 2646 frames of
    // reserve and 17640 of backlog.
    mixer_ = std::make_unique<CaptureMixer>(
        CaptureMixer::Limits{rate * reserveMs / 1000, rate * backlogMs / 1000, sourceCapacity});
    streams_ = std::make_unique<CaptureStreams>(
        connection_.context(),
        CaptureStreams::Setup{facts_.format, facts_.channels,
                              [this](std::uint32_t index) { return ducker_->gain(index); },
                              [this](std::uint32_t index) { inputs_->refresh(index); }},
        *mixer_);
    // streams_ was null until now, so streams listed earlier have not reached the capture. The
    // ducker gets them again too, but has no factor yet and ignores them.
    for (const auto& input : inputs_->all()) seen(input);
    writer_ = std::make_unique<CaptureWriter>(*mixer_, rate, STDOUT_FILENO, std::chrono::steady_clock::now());
}

void Outsound::startTimers() {
    commands_ = std::make_unique<SerialQueue>();
    every(*commands_, speakingPeriod, [this] { pollSpeaking(); });
    if (writer_) {
        // A queue of its own keeps a slow tick from holding up commands, and a slow command from
        // holding up the output.
        writes_ = std::make_unique<SerialQueue>();
        every(*writes_, writePeriod, [this] { writer_->tick(std::chrono::steady_clock::now()); });
    }
}

void Outsound::seen(const SinkInput& input) {
    if (!isOther(input)) return;
    if (streams_) streams_->seen(input);
    if (ducker_) ducker_->seen(input);
}

void Outsound::gone(std::uint32_t index) {
    // Only the index of an ended stream is known, so isOther() cannot be asked; the ducker ignores
    // an index it does not hold.
    if (streams_) streams_->gone(index);
    if (ducker_) ducker_->gone(index);
}

bool Outsound::isOther(const SinkInput& input) const {
    return isOtherProgram(input, player_->streamIndex(), ::getpid(), ::getppid());
}

void Outsound::onEvent(pa_context* context, pa_subscription_event_type_t type, std::uint32_t index, void* self) {
    auto& outsound = *static_cast<Outsound*>(self);
    const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    const auto kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
    if (facility == PA_SUBSCRIPTION_EVENT_SINK_INPUT) {
        if (kind == PA_SUBSCRIPTION_EVENT_REMOVE) {
            outsound.inputs_->remove(index);
        } else {
            outsound.inputs_->refresh(index);
        }
    } else if (facility == PA_SUBSCRIPTION_EVENT_SERVER) {
        if (auto* operation = pa_context_get_server_info(context, onServerInfo, self)) pa_operation_unref(operation);
    }
}

// The first answer is kept; later ones, once started, are compared with it for the default output.
void Outsound::onServerInfo(pa_context* context, const pa_server_info* info, void* self) {
    if (!info) return;
    auto& outsound = *static_cast<Outsound*>(self);
    auto& facts = outsound.facts_;
    const auto output = info->default_sink_name ? std::optional<std::string>(info->default_sink_name) : std::nullopt;
    if (facts.answered) {
        if (outsound.started_ && output != facts.output) outsound.outputChanged();
        return;
    }
    facts.answered = true;
    facts.output = output;
    facts.format = info->sample_spec;
    facts.channels = info->channel_map;
    const char* server = pa_context_get_server(context);
    // The cookie differs between runs of a server at the same address, so duck records from an
    // earlier run do not match this identity.
    facts.identity = std::string(server ? server : "") + "#" + std::to_string(info->cookie);
}

void Outsound::onSinkInfo(pa_context*, const pa_sink_info* info, int, void* self) {
    // The call that ends the list, or reports an error, carries no info and must leave the stored
    // format as it is.
    if (!info) return;
    auto& facts = static_cast<Outsound*>(self)->facts_;
    facts.format = info->sample_spec;
    facts.channels = info->channel_map;
}

void Outsound::onSubscribed(pa_context*, int success, void* self) {
    static_cast<Outsound*>(self)->subscribed_ = success != 0;
}

void Outsound::outputChanged() {
    // Only the request that sets the status writes the event: a lost connection after a changed
    // output is not reported twice, and a shutdown already under way reports nothing.
    if (requestExit(3)) events_.outputChanged();
}

void Outsound::post(Command command) {
    std::lock_guard lock(queueMutex_);
    if (commands_) commands_->async([this, command = std::move(command)] { carryOut(command); });
}

void Outsound::carryOut(const Command& command) {
    if (const auto* duck = std::get_if<DuckCommand>(&command)) {
        platform::PulseConnection::Lock lock(connection_);
        // The ducker needs no null check, because the command queue is created only at the end of
        // a successful start().
        ducker_->setFactor(DuckLevel::factor(duck->enabled, duck->volume));
    } else if (const auto* play = std::get_if<PlayCommand>(&command)) {
        if (!play->bytes) return;
        if (const auto samples = speechSamples(*play->bytes)) player_->play(*samples);
    } else {
        // Every command that is neither duck nor play lands here, so a new kind needs its own
        // branch above.
        player_->stop();
    }
}

void Outsound::pollSpeaking() {
    const bool speaking = player_->speaking();
    // Only changes are reported, and speech that starts and ends between two polls goes unnoticed.
    // This runs on the command queue alone, so lastSpeaking_ needs no lock.
    if (speaking == lastSpeaking_) return;
    lastSpeaking_ = speaking;
    events_.speaking(speaking);
}

bool Outsound::requestExit(int status) {
    std::lock_guard lock(exitMutex_);
    // The first request wins: after a changed output has set 3, a later SIGTERM leaves it at 3.
    if (exitStatus_) return false;
    exitStatus_ = status;
    exitChanged_.notify_all();
    return true;
}

}  // namespace tolvex::outsound
