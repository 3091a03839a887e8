#include "SelfCheck/AudioChecks.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <sstream>
#include <vector>

#include "Platform/Process.hpp"
#include "SelfCheck/DebugNumbers.hpp"
#include "SelfCheck/DebugSystem.hpp"
#include "SpeechOutput/SoundMeter.hpp"

namespace tolvex {

namespace {

constexpr double tapSampleRate = 16000;
constexpr double leadSeconds = 1.5;       // the tap listens before the command starts
constexpr double tapSettleSeconds = 1.0;  // before the process list, and after the command's end
constexpr double commandPoll = 0.1;

std::string eventText(const OutsoundTap::Event& event) {
    if (const auto* speaking = std::get_if<OutsoundTap::Speaking>(&event))
        return "speaking(" + DebugNumbers::yesNo(speaking->active) + ")";
    if (const auto* error = std::get_if<OutsoundTap::Error>(&event)) return "error(\"" + error->message + "\")";
    return "exited(" + std::to_string(std::get<OutsoundTap::Exited>(event).termination.status) + ")";
}

std::vector<std::string> commandWords(const std::string& command) {
    std::vector<std::string> found;
    std::istringstream pieces(command);
    for (std::string word; std::getline(pieces, word, ' ');)
        if (!word.empty()) found.push_back(word);
    return found;
}

double elapsedSeconds(const DebugSystem& system, Clock::Instant start) {
    return std::chrono::duration<double>(system.now() - start).count();
}

// One tap check under way, shared by its continuations.
struct TapRun {
    DebugSystem system;
    std::string command;
    std::shared_ptr<SoundMeter> meter = std::make_shared<SoundMeter>();
    std::unique_ptr<OutsoundHelper> tap{};
    std::shared_ptr<platform::Process> child{};
    Clock::Instant start{};

    void runCommand(const std::shared_ptr<TapRun>& self) {
        const auto parts = commandWords(command);
        if (parts.empty()) {
            system.print("[tap] no command");
            tap->stop();
            system.exit(1);
            return;
        }
        start = system.now();
        try {
            child =
                platform::Process::launch({.executable = parts.front(), .arguments = {parts.begin() + 1, parts.end()}});
        } catch (const std::exception& error) {
            system.print("[tap] could not run " + command + ": " + error.what());
        }
        system.pause(tapSettleSeconds, [self] {
            self->system.print("[tap] playing or recording now: " + self->system.audioProcesses());
            self->waitForCommand(self);
        });
    }

    void waitForCommand(const std::shared_ptr<TapRun>& self) {
        if (child && child->isRunning()) {
            system.pause(commandPoll, [self] { self->waitForCommand(self); });
            return;
        }
        system.pause(tapSettleSeconds, [self] { self->report(); });
    }

    void report() {
        tap->stop();
        const SoundMeter::Reading heard = meter->reading();
        const auto ended = child ? child->termination() : std::nullopt;
        const std::string status = ended ? std::to_string(ended->status) : "none";
        system.print("[tap] " + command + ": ran " + DebugNumbers::fixed(elapsedSeconds(system, start), 1) +
                     " s, exit " + status + "; tap heard " +
                     DebugNumbers::fixed(static_cast<double>(heard.samples) / tapSampleRate, 1) + " s, peak " +
                     DebugNumbers::fixed(heard.peak, 4));
        system.exit(0);
    }
};

}  // namespace

void AudioChecks::probePermission(const DebugSystem& system) {
    const auto start = system.now();
    const auto finish = [system, start](const std::string& result) {
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(system.now() - start).count();
        system.print("[permission] system audio: " + result + " in " + std::to_string(elapsed) + " ms");
        system.exit(0);
    };
    const auto binary = system.outsoundBinary();
    if (!binary) {
        finish("could not check");
        return;
    }
    system.probeOutsound(*binary, [finish](std::optional<bool> permitted) {
        finish(!permitted ? "could not check" : *permitted ? "allowed" : "denied");
    });
}

void AudioChecks::tap(const std::string& command, const DebugSystem& system) {
    const auto binary = system.outsoundBinary();
    if (!binary) {
        system.print("[tap] no outsound");
        system.exit(1);
        return;
    }
    auto run = std::make_shared<TapRun>(TapRun{.system = system, .command = command});
    try {
        run->tap = system.makeTap(
            *binary, [meter = run->meter](std::vector<float> batch) { meter->add(batch); },
            [print = system.print](const OutsoundTap::Event& event) { print("[tap] event: " + eventText(event)); });
    } catch (const std::exception& error) {
        system.print(std::string("[tap] failed: ") + error.what());
        system.exit(1);
        return;
    }
    system.pause(leadSeconds, [run] { run->runCommand(run); });
}

}  // namespace tolvex
