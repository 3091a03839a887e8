#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <stop_token>
#include <string>
#include <variant>
#include <vector>

#include "Platform/PipeQueue.hpp"
#include "Platform/Process.hpp"
#include "SpeechOutput/OutsoundHelper.hpp"
#include "Text/LineSplitter.hpp"

namespace tolvex {

class ChildOutput;

// The outsound helper as a child of the app: it streams the computer's own sound as 16 kHz mono samples (capture
// mode) and plays speech while lowering the other programs' sound. Commands go to its standard input as JSON
// lines through a bounded queue that never blocks the caller (a helper that lets more than maxWaitingCommands wait
// has its further commands dropped, said in the debug log); its standard output becomes samples and its standard
// error events. Its end is reported once, after everything it wrote. Started directly, not through soloexec, and
// tracked so that quitting the app ends it.
class OutsoundTap final : public OutsoundHelper {
public:
    struct Speaking {
        bool active;  // speech started (true) or has run out (false)
    };
    struct Error {
        std::string message;
    };
    struct Exited {
        platform::Process::Termination termination;
    };
    using Event = std::variant<Speaking, Error, Exited>;
    using Environment = std::map<std::string, std::string>;

    // Launches the helper at once: with `capture` it captures, else it plays only ("--no-capture"). It gets
    // `environment` filtered for a helper. `onAudio` and `onEvent` are called on the descriptor watcher's thread
    // (or the queue of the drain limit), never under the tap's lock; they may call the tap, but must not destroy
    // it. Throws std::system_error when the helper cannot be started; then no callback is ever called.
    OutsoundTap(const std::filesystem::path& binary, bool capture, const Environment& environment,
                std::function<void(std::vector<float>)> onAudio, std::function<void(const Event&)> onEvent);
    // Minutes of speech as play commands carry it: far more than is ever queued ahead of the helper.
    static constexpr std::size_t maxWaitingCommands = std::size_t{64} << 20;

    // Stops reading the helper's output; the commands still waiting go out. A helper still running is left to its
    // owner's stop() or to the app's end.
    ~OutsoundTap() override;
    OutsoundTap(const OutsoundTap&) = delete;
    OutsoundTap& operator=(const OutsoundTap&) = delete;

    bool isRunning() const override;
    void play(std::span<const float> samples) override;
    void stopSpeaking() override;
    void duck(bool enabled, double volume) override;
    // SIGTERM to a running helper; its end follows as Exited.
    void stop() override;

    // Whether the computer's sound can be captured: a temporary capture tap listens while `player` (looked up on
    // PATH when it has no folder) plays one second of a quiet 1 kHz tone from a file in the temporary folder.
    // True when something came through, false when the capture delivered only exact silence, absent when it cannot
    // tell (nothing captured, the helper or the player did not start, or `stop` came before the tone was played).
    // The file is removed on every way out. Blocks for about six seconds.
    static std::optional<bool> probePermission(const std::filesystem::path& binary, std::stop_token stop = {},
                                               const std::filesystem::path& player = "paplay");

    // The probe's tone as a WAV file: 48,000 samples of sin(2π·1000·i/48,000)·0.0001, 32-bit float, mono, 48 kHz.
    static std::string probeTone();

private:
    void send(const nlohmann::json& command);
    // Queues one command line, line feed included.
    void write(std::string line);
    void receiveSamples(std::string_view chunk);
    void receiveErrors(std::string_view chunk);

    std::shared_ptr<platform::Process> process_;
    std::shared_ptr<platform::PipeQueue> input_;
    std::mutex lock_;
    std::string carry_;  // 0 to 3 bytes of a sample not yet complete
    LineSplitter errorLines_;
    const std::function<void(std::vector<float>)> onAudio_;
    const std::function<void(const Event&)> onEvent_;
    std::shared_ptr<ChildOutput> output_;
};

}  // namespace tolvex
