#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Audio/MicrophoneCapture.hpp"
#include "Concurrency/MainQueue.hpp"
#include "ModelFiles/LocalCapacity.hpp"
#include "Platform/ProcessTable.hpp"
#include "Processes/ProcessUsageMonitor.hpp"
#include "Storage/InterpreterSessionStore.hpp"
#include "Tolvex/InterpreterService/InterpreterEndToEnd.hpp"
#include "Tolvex/InterpreterService/RecordedTracks.hpp"
#include "support/Tones.hpp"

namespace tolvex::test {
namespace {

using namespace std::chrono_literals;
using Service = InterpreterService;

const std::vector<SpokenSentence> twoSentences = {
    {"The weather is fine today.", "Сегодня хорошая погода."},
    {"Tomorrow we are going to travel to the mountains.", "Завтра мы поедем в горы."},
};

// The computer's sound heard through the real outsound helper, recognised through the real whisper-server pool and
// translated by the cloud provider; the voice stands in with short silences that record what they are asked to say.
class InterpreterOnTheSystemSound : public InterpreterEndToEnd {
protected:
    InterpreterOnTheSystemSound() : InterpreterEndToEnd(twoSentences) {
        // Recognition runs locally; the translations are sent to the cloud, as a development run forces them (a local
        // choice stays local, with or without its model).
        build({{"interpreterTtsEnabled", true}, {"interpreterProvider", "local"}});
        service->debugProvider.set("cloud");
        service->speech().saysPieces = false;
        service->speech().synthesizeForTesting = [this](const std::string& text, const std::string&, double,
                                                        std::stop_token) {
            std::lock_guard lock(mutex);
            said.push_back(text);
            return std::optional(std::vector<float>(2400, 0.0f));
        };
    }

    std::vector<std::string> spokenTexts() {
        std::lock_guard lock(mutex);
        return said;
    }

    std::mutex mutex;
    std::vector<std::string> said;  // guarded by mutex
};

TEST_F(InterpreterOnTheSystemSound, SpokenSentencesBecomeTranslationsInOrderEachSpokenOnce) {
    const auto files = spoken();
    service->start("system", "en", "ru");
    ASSERT_TRUE(runUntil([&] { return service->status() == Service::Status::listening && service->tap(); }))
        << service->message().value_or("");
    ASSERT_TRUE(runUntil([&] { return service->intake().samples() > 16000; })) << "the helper captured nothing";
    ASSERT_TRUE(playApart(files, "one", 1.5));

    ASSERT_TRUE(runUntil([&] { return done().size() == 2 && spokenTexts().size() == 2 && !service->working(); }, 60s))
        << "done " << done().size() << ", spoken " << spokenTexts().size() << ", recognitions " << recognitions()
        << ", working " << service->working() << ", message " << service->message().value_or("");
    const std::vector<std::pair<std::string, std::string>> expected = {
        {twoSentences[0].words, twoSentences[0].translation}, {twoSentences[1].words, twoSentences[1].translation}};
    EXPECT_EQ(done(), expected);
    EXPECT_EQ(recognitions(), 2u);
    // Later turns find nothing new to say.
    runUntil([] { return false; }, 1s);
    EXPECT_EQ(spokenTexts(), (std::vector<std::string>{twoSentences[0].translation, twoSentences[1].translation}));
    EXPECT_FALSE(service->working());
    EXPECT_EQ(service->status(), Service::Status::listening);
}

// The first run of a track, decoded; nothing without one.
std::vector<float> decodedFirstRun(const std::vector<std::vector<std::filesystem::path>>& runs) {
    return runs.empty() ? std::vector<float>{} : decodedParts(runs.front());
}

using WallClock = std::chrono::steady_clock;

// A loud stretch of a recording, in milliseconds from its start.
struct Burst {
    int start;
    int end;
};

// The loud stretches of `samples` at `rate`, judged in steps of 10 ms; stretches closer than 400 ms are one burst.
std::vector<Burst> bursts(const std::vector<float>& samples, int rate) {
    const std::size_t step = static_cast<std::size_t>(rate / 100);
    std::vector<Burst> found;
    for (std::size_t start = 0; start + step <= samples.size(); start += step) {
        if (rms(std::span<const float>(samples).subspan(start, step)) <= 0.01) continue;
        const int ms = static_cast<int>(start * 1000 / static_cast<std::size_t>(rate));
        if (found.empty() || ms - found.back().end > 400)
            found.push_back({ms, ms + 10});
        else
            found.back().end = ms + 10;
    }
    return found;
}

// The bursts as text, for failure messages.
std::string describe(const std::vector<Burst>& found) {
    std::string text;
    for (const auto& burst : found) text += "[" + std::to_string(burst.start) + ", " + std::to_string(burst.end) + "] ";
    return text;
}

// The root mean square of `samples` between two times in milliseconds at `rate`; 0 for an empty stretch.
double rmsBetween(const std::vector<float>& samples, int rate, int fromMs, int toMs) {
    const auto at = [&](int ms) {
        return std::min(samples.size(),
                        static_cast<std::size_t>(std::max(ms, 0)) * static_cast<std::size_t>(rate) / 1000);
    };
    const auto from = at(fromMs);
    const auto to = at(toMs);
    return to > from ? rms(std::span<const float>(samples).subspan(from, to - from)) : 0.0;
}

// A sink's monitor recorded by parec at 16 kHz, and when its first sample was played. parec cannot have written a
// sample before it was played, so the start is the earliest of "now minus what was written" seen in frequent looks.
// A stream of silence keeps the sink playing, so that its monitor runs on without gaps while nothing else plays.
class SinkRecording {
public:
    SinkRecording(const std::filesystem::path& file, const std::string& sink)
        : file_(file),
          silence_("pacat", {"--device=" + sink, "--format=float32le", "--rate=16000", "--channels=1", "/dev/zero"}),
          parec_("parec",
                 {"--device=" + sink + ".monitor", "--format=float32le", "--rate=16000", "--channels=1",
                  "--latency-msec=20"},
                 {.output = file}),
          watcher_([this](std::stop_token stop) { watch(stop); }) {}

    bool started() const { return start().has_value(); }

    std::vector<float> samples() const {
        const std::string bytes = readFile(file_);
        std::vector<float> found(bytes.size() / sizeof(float));
        std::memcpy(found.data(), bytes.data(), found.size() * sizeof(float));
        return found;
    }

    // When the sound `ms` milliseconds into the recording was played.
    WallClock::time_point at(int ms) const {
        return start().value_or(WallClock::time_point{}) + std::chrono::milliseconds(ms);
    }

private:
    std::optional<WallClock::time_point> start() const {
        std::lock_guard lock(mutex_);
        return start_;
    }

    void watch(std::stop_token stop) {
        while (!stop.stop_requested()) {
            std::error_code unread;
            const auto bytes = std::filesystem::file_size(file_, unread);
            const auto now = WallClock::now();
            if (!unread && bytes > 0) {
                const auto start = now - std::chrono::microseconds(bytes / sizeof(float) * 1'000'000 / 16000);
                std::lock_guard lock(mutex_);
                start_ = std::min(start_.value_or(start), start);
            }
            std::this_thread::sleep_for(2ms);
        }
    }

    std::filesystem::path file_;
    ChildProcess silence_;
    ChildProcess parec_;
    mutable std::mutex mutex_;
    std::optional<WallClock::time_point> start_;  // guarded by mutex_
    std::jthread watcher_;
};

// The app's microphone, counting the samples of the blocks the running interpreter takes in: a block reaches the
// service through the main queue, and the count is taken in a job queued right behind it, under the same
// conditions.
class CountedMicrophone final : public MicrophoneCapture {
public:
    bool running() const override { return real_.running(); }
    void setOnLevel(std::function<void(float)> callback) override { real_.setOnLevel(std::move(callback)); }
    void setOnSamples(std::function<void(std::span<const float>)> callback) override {
        real_.setOnSamples([this, callback = std::move(callback)](std::span<const float> chunk) {
            callback(chunk);
            MainQueue::shared()->post([this, size = chunk.size()] {
                if (takesIn && takesIn()) {
                    counted += size;
                    largest = std::max(largest, size);
                }
            });
        });
    }
    bool keep() const override { return real_.keep(); }
    void setKeep(bool keep) override { real_.setKeep(keep); }
    void setOnInterrupted(std::function<void()> callback) override { real_.setOnInterrupted(std::move(callback)); }
    void start(const std::optional<std::string>& deviceUID, bool keepingSamples) override {
        real_.start(deviceUID, keepingSamples);
    }
    void flush() override { real_.flush(); }
    std::vector<float> stop() override { return real_.stop(); }
    std::size_t recordedCount() const override { return real_.recordedCount(); }
    std::vector<float> recordedSamples() const override { return real_.recordedSamples(); }
    std::vector<float> recordedRange(std::size_t lower, std::size_t upper) const override {
        return real_.recordedRange(lower, upper);
    }
    std::vector<float> lastSamples(std::size_t count) const override { return real_.lastSamples(count); }
    void clearSamples() override { real_.clearSamples(); }
    void appendSamples(std::span<const float> samples) override { real_.appendSamples(samples); }

    std::function<bool()> takesIn;  // main queue only, as are the counts
    std::size_t counted = 0;
    std::size_t largest = 0;

private:
    AudioRecorder real_;
};

// The real voice speaks the translations on sink "one" and the run is saved as a session with its audio. The
// interpreter hears a microphone over the monitor of sink `micOver`, or the computer's sound without one. Both
// sinks are recorded from before the run starts.
class InterpreterAloud : public InterpreterEndToEnd {
protected:
    explicit InterpreterAloud(const std::optional<std::string>& micOver,
                              std::vector<SpokenSentence> script = twoSentences)
        : InterpreterEndToEnd(std::move(script)), source_(micOver ? "mic:mic" : "system") {
        if (micOver) {
            pulse.pactl({"load-module", "module-remap-source", "master=" + *micOver + ".monitor", "source_name=mic"});
            auto counting = std::make_shared<CountedMicrophone>();
            microphone = counting.get();
            recorder = std::move(counting);
        }
        build({{"interpreterTtsEnabled", true},
               {"interpreterProvider", "local"},
               {"interpreterSaveSessions", true},
               {"interpreterRecordAudio", true},
               {"interpreterOneChoiceOnce", true}},
              true);
        service->debugProvider.set("cloud");  // local recognition, translations in the cloud
    }

    void SetUp() override {
        ASSERT_TRUE(state->models().supertonicModels().isInstalled());
        files = spoken();
        // Started once the microphone exists, which would take over a recording started before it.
        one = std::make_unique<SinkRecording>(dir / "one.raw", "one");
        two = std::make_unique<SinkRecording>(dir / "two.raw", "two");
        ASSERT_TRUE(waitFor([&] { return one->started() && two->started(); }));
        if (microphone)
            microphone->takesIn = [this] {
                return service->running() && service->micRunning() && !service->inputMuted();
            };
        service->start(source_, "en", "ru");
        ASSERT_TRUE(runUntil([&] {
            return service->status() == Service::Status::listening && (service->micRunning() || service->tap());
        })) << service->message().value_or("");
        if (!microphone) {
            ASSERT_TRUE(runUntil([&] { return service->intake().samples() > 16000; })) << "the helper captured nothing";
        }
    }

    // Plays each sentence into `sink` once the translation of the one before has been spoken, 2 s after it.
    bool playAfterEachVoice(const std::string& sink) {
        for (std::size_t at = 0; at < files.size(); ++at) {
            if (at > 0) {
                if (!allSaid(at)) return false;
                runUntil([] { return false; }, 2s);
            }
            if (!playApart({files[at]}, sink, 0)) return false;
        }
        return allSaid(files.size());
    }

    std::string progress() {
        return "done " + std::to_string(done().size()) + ", recognitions " + std::to_string(recognitions()) +
               ", message " + service->message().value_or("") + ", heard " +
               std::to_string(service->intake().samples()) + " samples peaking at " +
               std::to_string(service->intake().peak()) + ", phrases " +
               std::to_string(service->intake().phraseCount()) + " (" +
               std::to_string(service->intake().queue().size()) + " waiting, busy " +
               std::to_string(service->asrBusy()) + "), muted " + std::to_string(service->inputMuted()) + ", tap " +
               std::to_string(service->capture().tapGeneration());
    }

    // Ends the run, which then is the saved session with its two tracks.
    void finish() {
        service->finishAndStop();
        ASSERT_TRUE(runUntil([&] { return !service->running(); }, 60s));
        const auto id = state->settings().store().string("interpreterLastSessionId");
        ASSERT_TRUE(id && !id->empty());
        sessionId = *id;
        const InterpreterSessionStore store(dir / "sessions");
        heard = decodedFirstRun(store.recordingRuns(sessionId));
        voiced = decodedFirstRun(store.voiceRecordingRuns(sessionId));
    }

    // The heard track holds no sound while the translation track speaks. The voice is cut from the heard track
    // from the moment it is handed to the speaker until it has stopped, so its whole stretch is silent.
    void heardIsSilentWhileTheVoiceSpeaks() {
        const auto spokenBursts = bursts(voiced, 24000);
        EXPECT_EQ(spokenBursts.size(), 2u) << describe(spokenBursts);
        EXPECT_EQ(bursts(heard, 16000).size(), 2u) << describe(bursts(heard, 16000));
        for (const auto& burst : spokenBursts)
            EXPECT_LT(rmsBetween(heard, 16000, burst.start, burst.end), 0.002) << describe({burst});
    }

    const std::vector<std::pair<std::string, std::string>> expected = {
        {twoSentences[0].words, twoSentences[0].translation}, {twoSentences[1].words, twoSentences[1].translation}};
    std::unique_ptr<SinkRecording> one;
    std::unique_ptr<SinkRecording> two;
    CountedMicrophone* microphone = nullptr;
    std::vector<std::filesystem::path> files;
    std::string sessionId;
    std::vector<float> heard;
    std::vector<float> voiced;

private:
    const std::string source_;
};

// A microphone over sink "two" hears the speech, played there; the voice on sink "one" never reaches it.
class InterpreterOnAMicrophone : public InterpreterAloud {
protected:
    InterpreterOnAMicrophone() : InterpreterAloud("two") {}
};

TEST_F(InterpreterOnAMicrophone, TwoSentencesAreTranslatedSpokenInOrderAndSaved) {
    ASSERT_TRUE(playApart(files, "two", 3));
    ASSERT_TRUE(allSaid(2)) << progress();
    finish();
    EXPECT_EQ(done(), expected);
    EXPECT_EQ(recognitions(), 2u);

    // Each voice burst on sink "one" starts after its phrase on sink "two" ended.
    const auto phrases = bursts(two->samples(), 16000);
    const auto voices = bursts(one->samples(), 16000);
    ASSERT_EQ(phrases.size(), 2u) << describe(phrases);
    ASSERT_EQ(voices.size(), 2u) << describe(voices);
    for (std::size_t at = 0; at < 2; ++at)
        EXPECT_GT(one->at(voices[at].start), two->at(phrases[at].end)) << describe(phrases) << "/ " << describe(voices);

    std::string saved;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir / "sessions"))
        if (entry.is_regular_file() && entry.path().filename().string().find(sessionId) != std::string::npos &&
            entry.path().extension() == ".json")
            saved = readFile(entry.path());
    EXPECT_NE(saved.find(twoSentences[0].translation), std::string::npos) << saved;
    EXPECT_NE(saved.find(twoSentences[1].translation), std::string::npos) << saved;

    // The heard track holds every sample the run took in, blocks held back while the voice spoke included; the
    // one block on its way when the run stopped may or may not be in it.
    EXPECT_NEAR(static_cast<double>(heard.size()), static_cast<double>(microphone->counted),
                static_cast<double>(microphone->largest));
    EXPECT_EQ(voiced.size(), heard.size() * 24000 / 16000) << "the translation track ends where the heard track ends";

    // The translation track puts each voice after its phrase and near where it sounded, on the heard track's time,
    // which the end of the voice's own phrase ties to the wall clock (a phrase's start may be cut from the heard
    // track: the microphone stays shut for a moment after the voice, in case it hears the speaker). A piece of voice
    // is placed at the heard position of the moment it is handed to outsound and sounds once outsound's buffer has
    // played ahead of it, while the heard position lags by the microphone's blocks on their way through the main
    // queue: the voice sounded 150 to 400 ms after its place in runs on this machine, more when it is loaded. A
    // second tells a voice placed by another moment of the run (the phrases are 3 s apart); the lengths agree
    // within the bursts' edges, judged to 10 ms, and an underrun's gap.
    const auto heardPhrases = bursts(heard, 16000);
    const auto trackVoices = bursts(voiced, 24000);
    ASSERT_EQ(heardPhrases.size(), 2u) << describe(heardPhrases);
    ASSERT_EQ(trackVoices.size(), 2u) << describe(trackVoices);
    for (std::size_t at = 0; at < 2; ++at) {
        EXPECT_GT(trackVoices[at].start, heardPhrases[at].end)
            << describe(heardPhrases) << "/ " << describe(trackVoices);
        const auto heardStart = two->at(phrases[at].end) - std::chrono::milliseconds(heardPhrases[at].end);
        const auto placed = heardStart + std::chrono::milliseconds(trackVoices[at].start);
        const auto sounded = one->at(voices[at].start);
        EXPECT_LT(std::chrono::abs(sounded - placed), 1s)
            << std::chrono::duration_cast<std::chrono::milliseconds>(sounded - placed).count() << " ms";
        EXPECT_NEAR(trackVoices[at].end - trackVoices[at].start, voices[at].end - voices[at].start, 100);
    }
}

// The microphone hears sink "one", where both the speech and the voice play: the voice is kept out of what is
// recognised and recorded.
class InterpreterHearingItsOwnVoice : public InterpreterAloud {
protected:
    InterpreterHearingItsOwnVoice() : InterpreterAloud("one") {}
};

TEST_F(InterpreterHearingItsOwnVoice, RecognisesOnlyTheSpeechAndRecordsSilenceWhileTheVoiceSpeaks) {
    ASSERT_TRUE(playAfterEachVoice("one")) << progress();
    runUntil([] { return false; }, 1s);  // room for a recognition of the voice's echo, which must not come
    finish();
    EXPECT_EQ(done(), expected);
    EXPECT_EQ(recognitions(), 2u);
    heardIsSilentWhileTheVoiceSpeaks();
}

// The computer's sound, through outsound, which leaves out its own voice.
class InterpreterAloudOnTheSystemSound : public InterpreterAloud {
protected:
    InterpreterAloudOnTheSystemSound() : InterpreterAloud(std::nullopt) {}
};

TEST_F(InterpreterAloudOnTheSystemSound, NeverHearsItsOwnVoice) {
    ASSERT_TRUE(playAfterEachVoice("one")) << progress();
    runUntil([] { return false; }, 1s);  // room for a recognition of the voice, which must not come
    finish();
    EXPECT_EQ(done(), expected);
    EXPECT_EQ(recognitions(), 2u);
    heardIsSilentWhileTheVoiceSpeaks();
}

const std::vector<SpokenSentence> tenSentences = {
    {"The weather is fine today.", "Сегодня хорошая погода."},
    {"We met at the station in the morning.", "Мы встретились на вокзале утром."},
    {"The train was late by ten minutes.", "Поезд опоздал на десять минут."},
    {"My sister bought a new bicycle.", "Моя сестра купила новый велосипед."},
    {"The museum opens at nine o'clock.", "Музей открывается в девять часов."},
    {"Please close the window before you leave.", "Пожалуйста, закройте окно перед уходом."},
    {"The children are playing in the garden.", "Дети играют в саду."},
    {"He reads the newspaper every evening.", "Он читает газету каждый вечер."},
    {"The soup needs a little more salt.", "Супу нужно немного больше соли."},
    {"Tomorrow we are going to travel to the mountains.", "Завтра мы поедем в горы."},
};

// The microphone hears sink "two" while the real speech server, which speaks on sink "one", is stopped for 30 s and
// the speaker goes on, a phrase about every 3 s.
class InterpreterWithAStoppedVoice : public InterpreterAloud {
protected:
    InterpreterWithAStoppedVoice() : InterpreterAloud("two", tenSentences) {}

    // The speech server's own program, which runs under its launcher.
    static std::optional<pid_t> voicePid() {
        for (const pid_t pid : ProcessUsageMonitor::tree(getpid()))
            if (platform::ProcessTable::commandName(pid) == "voicegen_server") return pid;
        return std::nullopt;
    }
};

TEST_F(InterpreterWithAStoppedVoice, EveryPhraseIsRecognisedAndSpokenOnceItGoesOnWithNoCapacityOffer) {
    LocalCapacity::shared().reset(std::nullopt);
    state->models().watchCapacity(LocalCapacity::shared());
    ASSERT_TRUE(playApart({files.front()}, "two", 0));
    ASSERT_TRUE(allSaid(1)) << progress();
    const auto pid = voicePid();
    ASSERT_TRUE(pid) << "no speech server runs";
    ASSERT_EQ(::kill(*pid, SIGSTOP), 0);
    const auto stoppedAt = WallClock::now();
    const std::vector<std::filesystem::path> whileStopped(files.begin() + 1, files.end() - 1);
    const bool played = playApart(whileStopped, "two", 1);
    // Every phrase is translated while the voice is still stopped, for 30 s at least.
    const bool heard = runUntil(
        [&] {
            return recognitions() == files.size() - 1 && done().size() == files.size() - 1 &&
                   WallClock::now() >= stoppedAt + 30s;
        },
        60s);
    const auto speakingWhileStopped = service->speech().speaking();
    const auto working = service->speech().working();
    const auto heardWhileStopped = progress();
    const auto resumedAt = WallClock::now();
    ASSERT_EQ(::kill(*pid, SIGCONT), 0);
    ASSERT_TRUE(played);
    EXPECT_TRUE(heard) << "every phrase heard while the voice was stopped: " << heardWhileStopped;
    EXPECT_FALSE(speakingWhileStopped);
    EXPECT_TRUE(working) << "the voice waits for its server";

    ASSERT_TRUE(allSaid(files.size() - 1)) << progress();
    ASSERT_TRUE(playApart({files.back()}, "two", 0));
    ASSERT_TRUE(allSaid(files.size())) << progress();
    std::vector<std::pair<std::string, std::string>> all;
    for (const auto& sentence : tenSentences) all.emplace_back(sentence.words, sentence.translation);
    EXPECT_EQ(done(), all);
    EXPECT_EQ(recognitions(), files.size());
    // The voice spoke again once its server went on.
    const auto voices = bursts(one->samples(), 16000);
    EXPECT_TRUE(std::ranges::any_of(voices, [&](const Burst& burst) { return one->at(burst.start) > resumedAt; }))
        << describe(voices);
    EXPECT_FALSE(state->models().capacityStrain());
    EXPECT_FALSE(LocalCapacity::shared().verdict());
    EXPECT_EQ(service->status(), Service::Status::listening);
}

}  // namespace
}  // namespace tolvex::test
