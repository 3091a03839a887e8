// bench_voice_first_audio [runs]: the time from asking the local voice for a sentence to its first sample on the
// sound output, on the tests' private PulseAudio with the test voice model: synthesis (VoicegenServer through soloexec
// and the real voicegen_server), reply to play (the samples handed to OutsoundTap::play), play to sound (the real
// outsound until the first sample of the speech shows on the sink's monitor, recorded in 10 ms fragments). Warm runs
// find the server ready; cold runs start it. Prints the medians and the machine's core count.

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "BenchSupport.hpp"
#include "Concurrency/Promise.hpp"
#include "ModelFiles/LocalCapacity.hpp"
#include "Platform/ProcessInfo.hpp"
#include "Platform/PulseConnection.hpp"
#include "Platform/PulseRecordStream.hpp"
#include "SpeechOutput/OutsoundTap.hpp"
#include "SpeechOutput/VoicegenServer.hpp"
#include "support/PulseAudioFixture.hpp"
#include "support/TestPaths.hpp"

using namespace tolvex;
using Steady = std::chrono::steady_clock;

namespace {

// The moment the monitor first carries sound after arm().
class FirstSound {
public:
    void heard(std::span<const float> chunk) {
        if (!armed_.load()) return;
        for (const float sample : chunk) {
            if (std::abs(sample) > 1e-6f) {
                if (armed_.exchange(false)) at_.resolve(Steady::now());
                return;
            }
        }
    }
    void arm() {
        at_ = Promise<Steady::time_point>();
        armed_ = true;
    }
    Steady::time_point wait() { return at_.wait({}); }

private:
    std::atomic<bool> armed_{false};
    Promise<Steady::time_point> at_;
};

double millisecondsBetween(Steady::time_point from, Steady::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 10;
    test::PulseAudioFixture pulse;
    platform::PulseConnection connection;
    if (connection.connect(std::chrono::seconds(5)) != 0) return std::fprintf(stderr, "no sound server\n"), 1;
    FirstSound first;
    platform::PulseRecordStream monitor(connection, {[&](std::span<const float> chunk) { first.heard(chunk); }, [] {}});
    if (monitor.open("one.monitor", {48000, 480}, std::chrono::seconds(5)) != 0)
        return std::fprintf(stderr, "the monitor cannot be recorded\n"), 1;

    std::atomic<bool> speaking{false};
    OutsoundTap tap(
        test::helperDir() / "outsound", false, platform::ProcessInfo::environment(), [](auto) {},
        [&](const OutsoundTap::Event& event) {
            if (const auto* state = std::get_if<OutsoundTap::Speaking>(&event)) speaking = state->active;
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // its speech stream is set up

    test::TempDir cache;
    LocalCapacity capacity;
    VoicegenServer voice(test::testGraphsDir() / "voice" / "supertonic-3", cache / "cache", false, capacity);
    const std::string sentence = "The first sound of a translated sentence should follow its text at once.";

    for (const bool cold : {false, true}) {
        std::vector<double> synthesis, handOver, sound, total;
        if (!cold) voice.start(Supertonic::Device::cpu);
        for (int run = 0; run < runs; ++run) {
            if (cold) voice.stop();
            std::this_thread::sleep_for(std::chrono::milliseconds(cold ? 300 : 100));
            const auto asked = Steady::now();
            auto samples = voice.synthesize(sentence, "en", "supertonic:F1", 1.0, 0.2, 8, Supertonic::Device::cpu);
            const auto replied = Steady::now();
            // Leading silence of the speech itself is no delay of ours.
            std::size_t leading = 0;
            while (leading < samples.size() && std::abs(samples[leading] * 1.15f) <= 1e-6f) ++leading;
            first.arm();
            tap.play(samples);
            const auto played = Steady::now();
            const auto heard = first.wait();
            const double silence = static_cast<double>(leading) / 48.0;
            synthesis.push_back(millisecondsBetween(asked, replied));
            handOver.push_back(millisecondsBetween(replied, played));
            sound.push_back(millisecondsBetween(played, heard) - silence);
            total.push_back(millisecondsBetween(asked, heard) - silence);
            tap.stopSpeaking();
            while (speaking) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::printf(
            "%s: medians over %d runs: synthesis %.1f ms, reply to play %.2f ms, play to sound %.1f ms, "
            "first audio %.1f ms\n",
            cold ? "cold" : "warm", runs, bench::median(synthesis), bench::median(handOver), bench::median(sound),
            bench::median(total));
    }
    std::printf("cores: %u\n", std::thread::hardware_concurrency());
    tap.stop();
    return 0;
}
