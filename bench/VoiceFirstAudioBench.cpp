// bench_voice_first_audio [runs]: the time from asking the local voice for a sentence to its first sample on the
// sound output, on the tests' private PulseAudio with the test voice model: synthesis (VoicegenServer through soloexec
// and the real voicegen_server; the engine's own share as the server reports it), reply to play (the samples handed
// to OutsoundTap::play), play to sound (the real outsound until the first sample of the speech shows on the sink's
// monitor, recorded in 10 ms fragments). Warm runs find the server ready; cold runs start it (its start, until it is
// ready, apart). The sound server's own floor comes first: a bare stream of this process holding a tone, uncorked,
// until the monitor carries it. Prints the medians and the machine's core count. Build with
// `cmake --build build --target bench_voice_first_audio` (it builds outsound, soloexec and voicegen_server too).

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

// The least the sound server takes from an uncorked stream to its monitor: a stream of this process with outsound's
// format and target latency, filled with a tone while corked, then uncorked. The median of `runs`.
double serverFloor(platform::PulseConnection& connection, FirstSound& first, int runs) {
    using Lock = platform::PulseConnection::Lock;
    constexpr pa_sample_spec format{PA_SAMPLE_FLOAT32LE, 48000, 1};
    constexpr auto limit = std::chrono::seconds(5);
    pa_stream* stream = nullptr;
    {
        Lock lock(connection);
        stream = pa_stream_new(connection.context(), "floor", &format, nullptr);
        pa_stream_set_state_callback(
            stream, [](pa_stream*, void* waiter) { static_cast<platform::PulseConnection*>(waiter)->wake(); },
            &connection);
        pa_buffer_attr buffer{};
        buffer.maxlength = buffer.prebuf = buffer.minreq = buffer.fragsize = static_cast<std::uint32_t>(-1);
        buffer.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(50'000, &format));
        const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_START_CORKED);
        if (pa_stream_connect_playback(stream, nullptr, &buffer, flags, nullptr, nullptr) != 0 ||
            connection.settleStream(stream, limit) != 0)
            runs = 0;
    }
    std::vector<double> floor;
    for (int run = 0; run < runs; ++run) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        Steady::time_point played;
        {
            Lock lock(connection);
            const std::vector<float> tone(pa_stream_writable_size(stream) / sizeof(float), 0.5f);
            first.arm();
            played = Steady::now();
            pa_stream_write(stream, tone.data(), tone.size() * sizeof(float), nullptr, 0, PA_SEEK_RELATIVE);
            if (auto* operation = pa_stream_cork(stream, 0, nullptr, nullptr)) pa_operation_unref(operation);
        }
        floor.push_back(millisecondsBetween(played, first.wait()));
        Lock lock(connection);
        connection.complete(pa_stream_cork(stream, 1, nullptr, nullptr), limit);
        connection.complete(pa_stream_flush(stream, nullptr, nullptr), limit);
    }
    Lock lock(connection);
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    pa_stream_disconnect(stream);
    pa_stream_unref(stream);
    return floor.empty() ? -1 : bench::median(floor);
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

    std::printf("sound server floor: median over %d runs %.1f ms from an uncorked stream to the monitor\n", runs,
                serverFloor(connection, first, runs));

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
        std::vector<double> start, synthesis, engine, handOver, sound, total;
        if (!cold) voice.start(Supertonic::Device::cpu);
        for (int run = 0; run < runs; ++run) {
            if (cold) voice.stop();
            std::this_thread::sleep_for(std::chrono::milliseconds(cold ? 300 : 100));
            const auto asked = Steady::now();
            if (cold) voice.start(Supertonic::Device::cpu);
            const auto ready = Steady::now();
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
            start.push_back(millisecondsBetween(asked, ready));
            synthesis.push_back(millisecondsBetween(asked, replied));
            engine.push_back(voice.lastWorked().value_or(0) * 1000);
            handOver.push_back(millisecondsBetween(replied, played));
            sound.push_back(millisecondsBetween(played, heard) - silence);
            total.push_back(millisecondsBetween(asked, heard) - silence);
            tap.stopSpeaking();
            while (speaking) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::printf(
            "%s: medians over %d runs: synthesis %.1f ms (the server's start %.1f, its engine %.1f), reply to play "
            "%.2f ms, play to sound %.1f ms, first audio %.1f ms\n",
            cold ? "cold" : "warm", runs, bench::median(synthesis), bench::median(start), bench::median(engine),
            bench::median(handOver), bench::median(sound), bench::median(total));
    }
    std::printf("cores: %u\n", std::thread::hardware_concurrency());
    tap.stop();
    return 0;
}
