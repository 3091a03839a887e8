/*
 * Drives the outsound helper as a child process and translates in both directions. Play, duck and
 * stop commands become JSON lines pushed into one queue, while the helper's two output pipes feed
 * receiveSamples and receiveErrors, which put back together what was split between reads and then
 * call the owner's callbacks. The permission probe is built on the same class: it starts a
 * capturing tap, has a separate player sound a faint tone and judges the result by what reached a
 * SoundMeter. A tap's destructor does not end the helper, so whoever creates one has to call
 * stop() first.
 */
#include "SpeechOutput/OutsoundTap.hpp"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <numbers>
#include <utility>

#include "App/DebugEnvironment.hpp"
#include "App/DebugLog.hpp"
#include "Concurrency/Clock.hpp"
#include "Files/Crypto.hpp"
#include "Platform/ProcessInfo.hpp"
#include "Processes/ChildOutput.hpp"
#include "Processes/EngineEnvironment.hpp"
#include "Processes/HelperLines.hpp"
#include "Processes/Subprocess.hpp"
#include "SpeechOutput/SoundMeter.hpp"
#include "SpeechOutput/SpeechPCM.hpp"
#include "SpeechOutput/SpeechWav.hpp"
#include "Text/LossyUtf8.hpp"

namespace tolvex {

using platform::Process;
using namespace std::chrono_literals;

namespace {

// Event lines are short; a longer one is not the helper's and is dropped.
constexpr std::size_t maxEventLine = 1 << 20;

// What a standard-error line says, when it says anything the tap passes on.
std::optional<OutsoundTap::Event> eventOf(const std::string& line) {
    if (!line.starts_with('{')) return std::nullopt;
    // The false turns exceptions off: a malformed line gives a discarded value, which is not an
    // object and so is dropped by the next check.
    const auto object = nlohmann::json::parse(line, nullptr, false);
    if (!object.is_object()) return std::nullopt;
    const auto type = object.find("type");
    if (type == object.end() || !type->is_string()) return std::nullopt;
    if (*type == "speaking") {
        const auto active = object.find("active");
        // A missing or non-boolean "active" counts as false. The type is tested before
        // get<bool>(), which would throw on another type.
        return OutsoundTap::Speaking{active != object.end() && active->is_boolean() && active->get<bool>()};
    }
    if (*type == "error") {
        const auto message = object.find("message");
        return OutsoundTap::Error{message != object.end() && message->is_string() ? message->get<std::string>()
                                                                                  : "error"};
    }
    return std::nullopt;
}

// A program name without a folder is looked up on PATH, as a shell would.
std::filesystem::path onPath(const std::filesystem::path& program) {
    if (program.has_parent_path()) return program;
    const auto environment = platform::ProcessInfo::environment();
    const auto path = environment.find("PATH");
    if (path == environment.end()) return program;
    std::string_view folders = path->second;
    while (!folders.empty()) {
        const auto colon = folders.find(':');
        const auto folder = folders.substr(0, colon);
        // With "/usr/bin:/bin" the first pass takes "/usr/bin" and leaves "/bin"; the second finds
        // no colon, takes the rest and empties the view, which ends the loop.
        folders.remove_prefix(colon == std::string_view::npos ? folders.size() : colon + 1);
        if (folder.empty()) continue;
        const auto candidate = std::filesystem::path(folder) / program;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    // Nothing matched, so the bare name goes back and the launch decides what becomes of it.
    return program;
}

// Removes the probe's file on every way out.
struct RemovedAtEnd {
    std::filesystem::path file;
    ~RemovedAtEnd() {
        std::error_code ignored;
        // The error_code overload reports failure without throwing; an exception leaving a
        // destructor would end the program.
        std::filesystem::remove(file, ignored);
    }
};

}  // namespace

OutsoundTap::OutsoundTap(const std::filesystem::path& binary, bool capture, const Environment& environment,
                         std::function<void(std::vector<float>)> onAudio, std::function<void(const Event&)> onEvent)
    : errorLines_(maxEventLine), onAudio_(std::move(onAudio)), onEvent_(std::move(onEvent)) {
    Process::Pipes pipes;
    process_ = Subprocess::launch(
        {.executable = binary,
         .arguments = capture ? std::vector<std::string>{} : std::vector<std::string>{"--no-capture"},
         .environment = EngineEnvironment::forHelper("outsound", environment, true),
         .input = Process::Stream::pipe,
         .output = capture ? Process::Stream::pipe : Process::Stream::null,
         .error = Process::Stream::pipe},
        pipes);
    input_ = platform::PipeQueue::start(std::move(pipes.input), maxWaitingCommands);
    std::vector<ChildOutput::Pipe> outputs;
    // Without capture the standard output was sent to null above, so there is no pipe to read and
    // only the error pipe gets a handler.
    if (capture)
        outputs.push_back({std::move(pipes.output), [this](std::string_view chunk) { receiveSamples(chunk); }});
    outputs.push_back({std::move(pipes.error), [this](std::string_view chunk) { receiveErrors(chunk); }});
    // Reading starts last because the handlers use this object from another thread, and a callback
    // may already call play(), which needs input_ to be set.
    output_ = ChildOutput::start(process_, std::move(outputs),
                                 [this](const Process::Termination& termination) { onEvent_(Exited{termination}); });
}

OutsoundTap::~OutsoundTap() {
    // The output is closed first, since its handlers hold a bare pointer to this tap and its
    // members are about to go.
    output_->close();
    input_->finish();
}

void OutsoundTap::receiveSamples(std::string_view chunk) {
    std::vector<float> samples;
    {
        std::lock_guard lock(lock_);
        carry_ += chunk;
        // Samples are 4 bytes each and a read may end inside one. With 3 bytes carried and 10
        // arriving, 13 are held: 12 become three floats and 1 stays for the next chunk.
        const auto whole = carry_.size() - carry_.size() % 4;
        samples = SpeechPCM::floats(std::string_view(carry_).substr(0, whole));
        carry_.erase(0, whole);
    }
    if (!samples.empty()) onAudio_(std::move(samples));
}

void OutsoundTap::receiveErrors(std::string_view chunk) {
    // Cut as bytes first, so that a character split between two reads is decoded whole.
    for (const auto& line : errorLines_.split(chunk)) {
        if (line.tooLong)
            logDroppedHelperLine("outsound", maxEventLine);
        else if (const auto event = eventOf(lossyUtf8(line.text)))
            onEvent_(*event);
    }
}

bool OutsoundTap::isRunning() const { return process_->isRunning(); }

void OutsoundTap::play(std::span<const float> samples) {
    if (samples.empty() || !process_->isRunning()) return;
    // Base64 needs no escaping: the line is put together as it stands, not copied and scanned once more.
    std::string line = R"({"type":"play_pcm","pcm":")";
    line += SpeechPCM::encode(samples);
    line += "\"}\n";
    write(std::move(line));
}

void OutsoundTap::stopSpeaking() { send({{"type", "stop_speak"}}); }

void OutsoundTap::duck(bool enabled, double volume) {
    send({{"type", "duck"}, {"enabled", enabled}, {"volume", volume}});
}

void OutsoundTap::stop() {
    if (process_->isRunning()) process_->terminate();
}

void OutsoundTap::send(const nlohmann::json& command) {
    // This check only saves work: the helper can still end between it and the push, which is the
    // case write() describes.
    if (!process_->isRunning()) return;
    std::string line;
    try {
        line = command.dump() + "\n";
    } catch (const nlohmann::json::exception&) {
        return;  // a number that JSON cannot carry
    }
    write(std::move(line));
}

void OutsoundTap::write(std::string line) {
    // A helper that has died makes the write fail, which its Exited event reports; one that reads no more keeps
    // what waits and loses what comes after.
    if (input_->push(std::move(line)) == platform::PipeQueue::Pushed::full)
        debugLog(
            "helpers", [] { return std::string("outsound reads no commands: one dropped"); }, true);
}

std::string OutsoundTap::probeTone() {
    std::vector<float> samples(SpeechWav::rate);
    // One period spans 48 samples, so i = 12 gives the peak of 0.0001. The tone is faint but must
    // not be zero, because probePermission tells captured sound from silence by a peak above 0.
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<float>(std::sin(double(i) * 2 * std::numbers::pi * 1000 / SpeechWav::rate) * 0.0001);
    return SpeechWav::data(samples, SpeechWav::rate);
}

std::optional<bool> OutsoundTap::probePermission(const std::filesystem::path& binary, std::stop_token stop,
                                                 const std::filesystem::path& player) {
    auto& clock = Clock::real();
    // Declared before the tap, so that it outlives the tap whose callback refers to it.
    SoundMeter heard;
    std::error_code noFolder;
    // The random part of the name keeps two probes running at once from sharing a file.
    const RemovedAtEnd file{std::filesystem::temp_directory_path(noFolder) /
                            ("tolvex-probe-" + crypto::randomUuid() + ".wav")};
    {
        std::ofstream out(file.file, std::ios::binary);
        out << probeTone();
        // A failed open, write or flush all show up here. Leaving the block closes the file before
        // the player opens it.
        if (!out.flush()) return std::nullopt;
    }
    std::unique_ptr<OutsoundTap> tap;
    try {
        tap = std::make_unique<OutsoundTap>(
            binary, true, DebugEnvironment::values(), [&heard](std::vector<float> block) { heard.add(block); },
            [](const Event&) {});
    } catch (const std::system_error&) {
        return std::nullopt;
    }
    // The tap captures before the tone starts.
    clock.waitUntil(clock.now() + 700ms, stop);
    if (stop.stop_requested()) {
        // Needed on each way out from here on, because destroying the tap would leave the helper
        // running.
        tap->stop();
        return std::nullopt;
    }
    std::shared_ptr<Process> playing;
    try {
        playing = Process::launch({.executable = onPath(player), .arguments = {file.file.string()}});
    } catch (const std::system_error&) {
        tap->stop();
        return std::nullopt;
    }
    // The tone lasts one second, so this limit matters only for a player that hangs. Such a player
    // is terminated below, and what was heard up to then still counts.
    const auto deadline = clock.now() + 5s;
    while (playing->isRunning() && clock.now() < deadline && !stop.stop_requested())
        clock.waitUntil(clock.now() + 50ms, stop);
    if (playing->isRunning()) playing->terminate();
    if (stop.stop_requested()) {
        tap->stop();
        return std::nullopt;
    }
    // The empty stop token means a request arriving during this last wait neither shortens it nor
    // changes the answer.
    clock.waitUntil(clock.now() + 300ms, {});  // the tail of the tone reaches the tap
    const SoundMeter::Reading reading = heard.reading();
    tap->stop();
    // No samples means the capture delivered nothing to judge. 16,000 samples of exactly 0 give
    // false, while a single one of 0.00005 gives true, whether it came from the tone or from
    // another program.
    if (reading.samples == 0) return std::nullopt;
    return reading.peak > 0;
}

}  // namespace tolvex
