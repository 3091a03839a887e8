#include <gtest/gtest.h>

#include <pulse/pulseaudio.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Interpreter/OwnVoiceCanceller.hpp"
#include "Platform/PulseConnection.hpp"
#include "Platform/PulseRecordStream.hpp"
#include "support/PulseAudioFixture.hpp"
#include "support/SpokenAudio.hpp"
#include "support/TestPaths.hpp"
#include "support/Tones.hpp"

namespace tolvex {
namespace {

using namespace std::chrono_literals;
using platform::PulseConnection;

constexpr std::uint32_t echoRate = 16000;
constexpr std::size_t echoBlock = 320;  // 20 ms
constexpr std::size_t echoChunk = 320;  // 20 ms: reads come often enough to time the stream closely

double echoNow() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// Plays mono float samples on one sink, handed over in 20 ms blocks as the stream has room. Like the app's player it
// keeps two seconds on the server: with less, a busy machine starves the stream, and every underrun plays the rest
// of the voice later than it was handed over, which moves the echo for good.
class EchoTestPlayer {
public:
    EchoTestPlayer(PulseConnection& connection, const std::string& sink) : connection_(connection) {
        PulseConnection::Lock lock(connection_);
        const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, echoRate, 1};
        stream_ = pa_stream_new(connection_.context(), "echo test player", &spec, nullptr);
        pa_stream_set_state_callback(
            stream_, [](pa_stream*, void* connection) { static_cast<PulseConnection*>(connection)->wake(); },
            &connection_);
        pa_buffer_attr buffer{};
        buffer.maxlength = UINT32_MAX;
        buffer.tlength = std::uint32_t(2 * echoRate * sizeof(float));
        buffer.prebuf = std::uint32_t(echoBlock * sizeof(float));
        buffer.minreq = std::uint32_t(echoBlock * sizeof(float));
        buffer.fragsize = UINT32_MAX;
        pa_stream_connect_playback(stream_, sink.c_str(), &buffer, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr);
        connection_.waitUntil([this] { return pa_stream_get_state(stream_) != PA_STREAM_CREATING; }, 5000ms);
        ready_ = pa_stream_get_state(stream_) == PA_STREAM_READY;
    }

    ~EchoTestPlayer() {
        PulseConnection::Lock lock(connection_);
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
    }

    bool ready() const { return ready_; }

    // Waits until the stream has room for `block`, then writes it; answers the time it was handed over.
    double play(std::span<const float> block) {
        const std::size_t bytes = block.size() * sizeof(float);
        while (true) {
            {
                PulseConnection::Lock lock(connection_);
                if (pa_stream_writable_size(stream_) >= bytes) {
                    pa_stream_write(stream_, block.data(), bytes, nullptr, 0, PA_SEEK_RELATIVE);
                    return echoNow();
                }
            }
            std::this_thread::sleep_for(2ms);
        }
    }

private:
    PulseConnection& connection_;
    pa_stream* stream_ = nullptr;
    bool ready_ = false;
};

struct EchoChunk {
    std::vector<float> raw;
    OwnVoiceCanceller::Result result;
    std::optional<std::int64_t> delay;  // known after the chunk
    OwnVoiceCanceller::Result withoutReference;
};

// Plays `speech` on `sink` while recording `source`, passing every block played and every chunk recorded through
// a canceller, and a second canceller that never hears the reference.
std::vector<EchoChunk> echoRun(const std::string& sink, const std::string& source, const std::vector<float>& speech) {
    PulseConnection connection;
    EXPECT_EQ(connection.connect(5000ms), 0);
    std::mutex lock;
    std::vector<std::pair<std::vector<float>, double>> recorded;
    std::atomic<bool> recording{false};
    platform::PulseRecordStream capture(
        connection, {.samples =
                         [&](std::span<const float> chunk) {
                             const double readAt = echoNow();
                             std::lock_guard guard(lock);
                             recorded.emplace_back(std::vector<float>(chunk.begin(), chunk.end()), readAt);
                             recording = true;
                         },
                     .interrupted = [] {}});
    EXPECT_EQ(capture.open(source, {echoRate, std::uint32_t(echoChunk)}, 5000ms), 0);
    EchoTestPlayer player(connection, sink);
    EXPECT_TRUE(player.ready());

    OwnVoiceCanceller canceller;
    OwnVoiceCanceller deaf;
    std::jthread playback([&] {
        // The first chunk comes about two seconds after the recording opens (the null sink starts at its longest
        // latency): speech played before it would echo beyond the search.
        while (!recording) std::this_thread::sleep_for(10ms);
        std::optional<double> next;
        for (std::size_t start = 0; start + echoBlock <= speech.size(); start += echoBlock) {
            const auto block = std::span(speech).subspan(start, echoBlock);
            // Each block plays right after the one before; the first as it is handed over.
            const double handedOver = player.play(block);
            canceller.reference(block, next.value_or(handedOver));
            next = next.value_or(handedOver) + double(echoBlock) / echoRate;
        }
    });
    std::vector<EchoChunk> chunks;
    const double until = echoNow() + double(speech.size()) / echoRate + 3;
    while (echoNow() < until) {
        std::vector<std::pair<std::vector<float>, double>> taken;
        {
            std::lock_guard guard(lock);
            taken.swap(recorded);
        }
        for (auto& [raw, readAt] : taken) {
            EchoChunk chunk{raw, canceller.processReadAt(raw, readAt), canceller.delaySamples(),
                            deaf.processReadAt(raw, readAt)};
            chunks.push_back(std::move(chunk));
        }
        std::this_thread::sleep_for(5ms);
    }
    playback.join();
    capture.close();
    connection.close();
    return chunks;
}

TEST(OwnVoiceCancellerOnPulseAudio, TakesThePlayedVoiceOutOfItsEcho) {
    test::PulseAudioFixture pulse;
    pulse.pactl({"load-module", "module-null-sink", "sink_name=echo", "rate=16000", "channels=1", "format=float32le"});
    pulse.pactl({"load-module", "module-remap-source", "master=echo.monitor", "source_name=echomic", "rate=16000",
                 "channels=1", "format=float32le"});
    test::TempDir dir;
    const test::SpokenAudio audio = test::SpokenAudio::make(
        dir.path(), "We will take the early train to the coast and walk along the beach until the sun goes down.", 0.5);

    const std::vector<EchoChunk> chunks = echoRun("echo", "echomic", audio.samples);
    ASSERT_GT(chunks.size(), 150u);
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < chunks.size() && !found; ++i) {
        if (chunks[i].delay) found = i;
    }
    ASSERT_TRUE(found);
    // Found within the first seconds of speech (after half a second of silence), and held.
    EXPECT_LT(double(*found * echoChunk) / echoRate, 3.0);
    const std::int64_t delay = *chunks[*found].delay;
    double raw = 0;
    double cleaned = 0;
    // The delay is held: the sound server's monitor path shifts by a few samples while its latency settles (25 after 29
    // on an idle machine), and on a loaded machine it jumps now and then (by 20 to 300 samples, seen a few times in
    // seven seconds), which the canceller must follow to cancel at all. An estimate that wandered would change at
    // nearly every chunk.
    std::size_t changes = 0;
    for (std::size_t i = *found; i < chunks.size(); ++i) {
        SCOPED_TRACE("chunk " + std::to_string(i));
        ASSERT_TRUE(chunks[i].delay);
        if (i > *found && std::abs(*chunks[i].delay - *chunks[i - 1].delay) > 6) ++changes;
        if (test::rms(chunks[i].raw) < 0.01) continue;  // not while speech plays
        raw += std::pow(test::rms(chunks[i].raw), 2);
        cleaned += std::pow(test::rms(chunks[i].result.samples), 2);
    }
    const double heldSeconds = double((chunks.size() - *found) * echoChunk) / echoRate;
    EXPECT_LE(double(changes), heldSeconds) << "the delay changed " << changes << " times in " << heldSeconds << " s";
    ASSERT_GT(raw, 0);
    const double reductionDb = 10 * std::log10(raw / std::max(cleaned, 1e-12));
    RecordProperty("reductionDb", std::to_string(reductionDb));
    RecordProperty("delaySamples", std::to_string(delay));
    EXPECT_GE(reductionDb, 10);
    for (const EchoChunk& chunk : chunks) {
        EXPECT_EQ(chunk.withoutReference.samples, chunk.raw);
        EXPECT_FALSE(chunk.withoutReference.voiceInChunk);
    }
}

}  // namespace
}  // namespace tolvex
