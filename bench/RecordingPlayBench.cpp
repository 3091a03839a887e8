// bench_recording_play [rounds]: the session page's play press on a 180 s part of heard audio, to the moment its
// samples are handed to the tests' private PulseAudio, against the audio_decoder helper's own decoding of that part
// (goal: ratio at most 1.2); and the memory the process holds more while it plays than before (goal: about one part,
// 180 s of mono floats). Prints the medians.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "BenchSupport.hpp"
#include "Concurrency/ManualMainQueue.hpp"
#include "Pages/RecordingPlayer.hpp"
#include "Storage/InterpreterSessionStore.hpp"
#include "Storage/SegmentedAudioWriter.hpp"
#include "support/PulseAudioFixture.hpp"
#include "support/TestPaths.hpp"
#include "support/Tones.hpp"

using namespace tolvex;

namespace {

constexpr double rate = 16'000;
constexpr double seconds = 180;

// Resident memory of this process in MB.
double residentMegabytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    test::PulseAudioFixture pulse;
    test::TempDir folder;
    auto queue = std::make_shared<ManualMainQueue>();
    MainQueue::install(queue);

    InterpreterSessionStore store(folder.path());
    const auto session = store.create("en", "de");
    store.save(session);
    {
        SegmentedAudioWriter writer(store.newRecordingURL(session.id, Clock::real().date()), rate, 32'000);
        writer.write(test::sine(440, rate, seconds, 0.3));
    }
    const auto recordings = RecordingPlayer::load(store, session.id, std::nullopt, false);
    if (recordings.size() != 1) return std::fprintf(stderr, "the recording cannot be read\n"), 1;
    const auto& recording = recordings[0];

    std::vector<double> megabytes;
    const auto turns = bench::timeInTurns(
        rounds, std::chrono::milliseconds(200),
        [&] {
            const double before = residentMegabytes();
            const auto player = RecordingPlayer::make();
            player->toggle(recording);
            queue->runUntil([&] { return player->isPlaying(); });
            megabytes.push_back(residentMegabytes() - before);
            player->stop();
        },
        [&] { RecordingDecoder::decode(recording.parts[0].url, 0, recording.parts[0].frames); });

    const double ours = bench::median(turns.ours);
    const double direct = bench::median(turns.direct);
    std::printf(
        "play press to samples handed over: %.0f ms; helper's own decoding: %.0f ms; ratio %.2f (goal <= 1.2)\n", ours,
        direct, ours / direct);
    std::printf("memory held while playing: %.1f MB; one part: %.1f MB\n", bench::median(megabytes),
                seconds * rate * sizeof(float) / 1e6);
    MainQueue::install(nullptr);
    return 0;
}
