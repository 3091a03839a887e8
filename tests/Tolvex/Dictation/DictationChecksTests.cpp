/*
 * Runs the checks of DictationChecks and compares the lines they print with patterns. The start
 * and spaces checks use a fixture that replaces the service's finish, the pauses and the key
 * presses, so a stop leads straight back to idle. The file checks keep the service's own finish
 * and feed it generated tones with a scripted recogniser. In between, samples() is tested directly
 * on files written by sox and lame. Checks report a failure as a printed line, so tests with
 * several cases must empty `lines`, or call prepare(), before each one.
 */
#include <QImage>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "Dictation/DictationChecks.hpp"
#include "Dictation/DictationOverlay.hpp"
#include "Kit/Style/Motion.hpp"
#include "Recognition/WhisperServerPool.hpp"
#include "State/AppState.hpp"
#include "Tolvex/Dictation/DictateFixture.hpp"
#include "support/ChildProcess.hpp"
#include "support/Tones.hpp"

namespace tolvex::test {
namespace {

using namespace std::chrono_literals;
using Phase = DictationService::Phase;

// A failed assertion leaves just this helper; the calling test goes on with the failure recorded.
void run(const std::string& program, const std::vector<std::string>& arguments) {
    ChildProcess child(program, arguments);
    ASSERT_EQ(child.wait(), 0) << program;
}

// The checks over the service and its pill; their waits serve the main queue and move the clock on, and a stop
// ends in idle as soon as the recording reaches the transcription.
class DictationChecksTest : public DictationFixture {
protected:
    DictationChecksTest() {
        kit::setAnimationsEnabled(false);
        overlay = std::make_unique<DictationOverlay>(state->ui(), state->settings(), *service);
        // One fixed screen and pointer position keep the pill's placement independent of the
        // desktop the tests run on.
        overlay->screens = [] { return std::vector<OverlayPlacement::Screen>{{{0, 0, 1280, 800}, {0, 0, 1280, 800}}}; };
        overlay->pointer = [] { return QPointF(1, 1); };
        // Idle is posted to the main queue instead of being set during the call. The run number is
        // compared when the post is served, so a late one from an earlier recording cannot end a
        // newer one.
        service->finish = [this](std::vector<float>, std::int64_t run, std::stop_token) {
            MainQueue::shared()->post([this, run] {
                if (service->context().run() == run) service->setPhase(Phase::idle);
            });
        };
        checks = std::make_unique<DictationChecks>(*service, *overlay);
        checks->print = [this](const std::string& line) { lines.push_back(line); };
        // The length asked for is merely noted. Whatever it is, a pause makes 50 rounds and moves
        // the manual clock by up to 5 s, enough for the loops to go round many times.
        checks->pause = [this](double seconds) {
            pauses.push_back(seconds);
            for (int i = 0; i < 50; ++i) {
                main->drain();
                // Advancing with nobody asleep would use up the time before a loop has begun its
                // wait.
                if (clock.sleeperCount() > 0) clock.advance(100ms);
                // Real time, in which worker threads can reach their next sleep or post to the
                // main queue.
                std::this_thread::sleep_for(1ms);
            }
        };
        // The keys are noted and not sent, so the desktop running the tests does not switch.
        checks->pressWithControl = [this](std::uint16_t key) { keys.push_back(key); };
    }
    // The checks are built on the overlay and the overlay on the service, so they are taken down
    // in that order while the base fixture's service still exists.
    ~DictationChecksTest() override {
        checks.reset();
        overlay.reset();
    }

    std::unique_ptr<DictationOverlay> overlay;
    std::unique_ptr<DictationChecks> checks;
    std::vector<std::string> lines;
    std::vector<double> pauses;
    std::vector<std::uint16_t> keys;
};

// A regular expression: the height must be 80, while position, width and whether the app is active
// depend on the machine. The two patterns below are built from it at start-up, so it has to be
// defined first.
const std::string frame =
    R"(frame \(\d+, \d+, \d+, 80\), on the active desktop true, app active (true|false), policy 1)";
const std::string recordingPill = "phase recording, window visible true, on screen 1, level 25, " + frame;
const std::string idlePill = "phase idle, window visible false, on screen 0, level 25, " + frame;

TEST_F(DictationChecksTest, TheStartCheckDescribesThePillAfterEachStartAndStop) {
    struct Case {
        int cycles;
        std::vector<std::string> patterns;
    };
    const auto start = [](int cycle) {
        return R"(\[dictation\] pill after the hotkey's start )" + std::to_string(cycle) + ": " + recordingPill;
    };
    const auto stop = [](int cycle) {
        return R"(\[dictation\] after the stop )" + std::to_string(cycle) + ": " + idlePill;
    };
    for (const auto& [cycles, patterns] : {
             // The last cycle prints no stop line: one cycle gives a single line and three give
             // five. Zero still makes one start, and does print its stop.
             Case{1, {start(1)}},
             Case{3, {start(1), stop(1), start(2), stop(2), start(3)}},
             Case{0, {start(1), stop(1)}},
         }) {
        lines.clear();
        // The recorder is shared by the cases and its counter keeps growing, so the difference is
        // compared.
        const int startsBefore = recorder->starts;
        checks->startCheck(cycles);
        expectLines(lines, patterns);
        EXPECT_EQ(recorder->starts - startsBefore, std::max(cycles, 1)) << cycles;
        // The last stop's idle may still be waiting in the main queue.
        main->drain();
        EXPECT_EQ(service->phase(), Phase::idle) << cycles;
    }
}

TEST_F(DictationChecksTest, AStopThatNeverEndsStillGetsItsLineAfter150Polls) {
    service->finish = [](std::vector<float>, std::int64_t, std::stop_token) {};  // stays transcribing
    // Copied before checks->pause is replaced, since the new function falls back on it for the
    // other phases.
    const auto serve = checks->pause;
    checks->pause = [&](double seconds) {
        // While transcribing, a poll just drains the queue. The full 50 rounds, repeated for 150
        // polls, would make the test slow.
        if (service->phase() != Phase::transcribing) return serve(seconds);
        pauses.push_back(seconds);
        main->drain();
    };
    checks->startCheck(2);
    // Two cycles: start 1, the stop that gave up waiting, and start 2.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(lines[1].starts_with("[dictation] after the stop 1: phase transcribing")) << lines[1];
    // 150 polls of 0.2 s are a nominal 30 s. They all belong to the first stop; the last one is
    // not waited for.
    EXPECT_EQ(std::count(pauses.begin(), pauses.end(), 0.2), 150);
}

TEST_F(DictationChecksTest, TheSpacesCheckNeedsExactlyTwoKeyCodes) {
    // Too few codes, too many, words, a negative number, and 70000, which is above the 65535 a
    // 16-bit key code can hold. The list is checked before anything begins, so no recording starts
    // and no key is pressed.
    for (const char* bad : {"123", "123,124,125", "left,right", "123,-4", "70000,1", ""}) {
        ScopedDebugEnvironment environment({{"TOLVEX_CHECK_SPACE_KEYS", bad}});
        lines.clear();
        checks->spacesCheck();
        EXPECT_EQ(lines, std::vector<std::string>{"[dictation] TOLVEX_CHECK_SPACE_KEYS=<there>,<back>"}) << bad;
        EXPECT_TRUE(keys.empty()) << bad;
        EXPECT_EQ(recorder->starts, 0) << bad;
    }
}

TEST_F(DictationChecksTest, TheSpacesCheckStartsOnBothDesktopsAndPressesTheKeysBetween) {
    struct Case {
        std::optional<std::string> keys;
        std::vector<std::uint16_t> pressed;
    };
    for (const auto& [list, pressed] : {
             // Without a list the codes are 123 and 124. An empty field between commas is dropped,
             // so "18,,19" still counts as two codes.
             Case{std::nullopt, {123, 124}},
             Case{"18,,19", {18, 19}},
         }) {
        ScopedDebugEnvironment environment({{"TOLVEX_CHECK_SPACE_KEYS", list}});
        lines.clear();
        // Both cases append to the same vectors, so the keys and pauses of the first must go as
        // well as its lines.
        keys.clear();
        pauses.clear();
        checks->spacesCheck();
        expectLines(lines, {R"(\[dictation\] pill on the first desktop: )" + recordingPill,
                            R"(\[dictation\] pill on the next desktop: )" + recordingPill});
        EXPECT_EQ(keys, pressed);
        // Compared as a whole, so a changed length or order of the waits fails here.
        EXPECT_EQ(pauses, (std::vector<double>{1.2, 0.5, 1.5, 1.2, 1.2}));
        EXPECT_EQ(service->phase(), Phase::idle);
    }
}

TEST_F(DictationChecksTest, AnUnreadableFileGivesOnlyTheFailedLine) {
    TempDir folder;
    std::ofstream(folder / "notes.wav") << "not sound at all";
    // One file exists but holds no sound and the other does not exist. Both must end in a line
    // that names the file, with no exception and without leaving idle.
    for (const auto& file : {folder / "notes.wav", folder / "missing.flac"}) {
        lines.clear();
        checks->dictate(file);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_TRUE(lines[0].starts_with("[dictation] failed: ")) << lines[0];
        EXPECT_NE(lines[0].find(file.filename().string()), std::string::npos) << lines[0];
        EXPECT_EQ(service->phase(), Phase::idle);
    }
}

TEST(DictationSamples, SoundFilesComeBackAs16kHzMonoOfTheFirstChannel) {
    TempDir folder;
    struct Case {
        std::string name;
        int rate;
    };
    // The rate goes into the file names below, so cases that share a name do not overwrite each
    // other.
    for (const auto& [name, rate] : {Case{"tone.wav", 44100}, Case{"tone.wav", 48000}, Case{"tone.flac", 44100},
                                     Case{"tone.flac", 48000}, Case{"tone.mp3", 44100}, Case{"tone.mp3", 48000}}) {
        const std::string what = name + " at " + std::to_string(rate);
        // Three seconds of 440 Hz on the left, 1000 Hz on the right.
        const auto wav = folder / ("source-" + std::to_string(rate) + ".wav");
        // Different tones in the two channels show which one was taken: a mix of both would carry
        // the 1000 Hz tone at a good part of its strength.
        run("sox", {"-n", "-r", std::to_string(rate), "-c", "2", "-b", "16", wav.string(), "synth", "3", "sine", "440",
                    "sine", "1000", "vol", "0.5"});
        const auto file = folder / (std::to_string(rate) + name);
        if (name.ends_with(".mp3"))
            run("lame", {"--quiet", "-b", "128", wav.string(), file.string()});
        else
            run("sox", {wav.string(), file.string()});

        const auto samples = DictationChecks::samples(file);
        // Three seconds at 16,000 samples a second are 48,000. The 1% leaves room for the padding
        // that MP3 encoding adds and for rounding when resampling.
        EXPECT_NEAR(double(samples.size()), 48000, 480) << what;
        // Two seconds from 0.5 s on, away from the edges where encoders pad or fade. It ends at
        // sample 40,000, inside the shortest length accepted above.
        const std::span middle(samples.data() + 8000, 32000);
        // The source tone peaks at 0.5, so 0.3 allows for losses in encoding, while the right
        // channel's tone has to be practically absent.
        EXPECT_GT(amplitudeAt(middle, 440, 16000), 0.3) << what;
        EXPECT_LT(amplitudeAt(middle, 1000, 16000), 0.02) << what;
    }
}

TEST(DictationSamples, AFileThatIsNotSoundThrows) {
    TempDir folder;
    std::ofstream(folder / "text.mp3") << "hello";
    // samples() throws to its caller, both for unreadable content and for a missing file;
    // dictate() is what turns such errors into a printed line.
    EXPECT_THROW(DictationChecks::samples(folder / "text.mp3"), std::runtime_error);
    EXPECT_THROW(DictationChecks::samples(folder / "none.wav"), std::runtime_error);
}

// A recogniser whose drafts (the fast passes) come from a list, the last one again once the list is used up, and
// whose other passes all give `final`.
class DraftsThenFinal final : public SpeechRecognizer {
public:
    // The drafts must hold at least one text: with an empty list the first draft would make at()
    // throw.
    DraftsThenFinal(std::vector<std::string> drafts, std::string final)
        : drafts_(std::move(drafts)), final_(std::move(final)) {}

    // The counters are read by the test while passes may still run on other threads, so both sides
    // take the lock.
    std::size_t draftsMade() const {
        std::lock_guard lock(mutex_);
        return made_;
    }
    // The samples of each pass that was not a draft.
    std::vector<std::size_t> finalSizes() const {
        std::lock_guard lock(mutex_);
        return finals_;
    }

    bool isCloud() const override { return false; }
    void prepare(std::stop_token) override {}
    std::string transcribe(Dictation::Samples samples, const WhisperOptions& options, Timeout,
                           std::stop_token) override {
        std::lock_guard lock(mutex_);
        // The fast option is what marks a draft. Other passes note their length, which lets a test
        // check that the whole sound arrived, and how often.
        if (!options.fast) {
            finals_.push_back(samples.size());
            return final_;
        }
        // The counter goes on past the end of the list: with two texts the third draft repeats the
        // second, and draftsMade() says 3.
        return drafts_.at(std::min(made_++, drafts_.size() - 1));
    }
    // This and the next method go through transcribe(), so their passes are counted alike, and
    // they report no language of their own.
    DetectedText transcribeDetecting(Dictation::Samples samples, const WhisperOptions& options, Timeout timeout,
                                     std::stop_token stop) override {
        return {transcribe(samples, options, timeout, stop), std::nullopt};
    }
    std::pair<std::string, LanguageScores> transcribeWithLanguages(Dictation::Samples samples,
                                                                   const WhisperOptions& options, Timeout timeout,
                                                                   std::stop_token stop) override {
        return {transcribe(samples, options, timeout, stop), {}};
    }
    LanguageScores detectLanguage(Dictation::Samples, Timeout, std::stop_token) override { return {}; }

private:
    // Mutable so that the const getters can lock it.
    mutable std::mutex mutex_;
    const std::vector<std::string> drafts_;
    const std::string final_;
    std::size_t made_ = 0;
    std::vector<std::size_t> finals_;
};

// The file check with a scripted recogniser and a stand-in whisper-cli.
class DictateFileCheck : public DictateFixture {};

// Without whisper-server only whisper-cli is timed; then the sound goes through the final transcription and the
// inserted line shows what reached the main window and the mode setting as a text ("raw" when there is none).
TEST_F(DictateFileCheck, WhisperCliAloneThenTheWholeSoundIsDictated) {
    struct Case {
        std::string name;
        nlohmann::json settings;
        std::string final;
        std::string mode;
    };
    const std::vector<Case> cases = {
        {"no mode", nlohmann::json::object(), "Привет, 世界 👋", "raw"},
        {"raw", {{"dictationMode", "raw"}}, "Hallo Welt", "raw"},
        {"a mode that is not text", {{"dictationMode", 7}}, "Hallo Welt", "raw"},
        {"proofread, nothing recognised", {{"dictationMode", "proofread"}}, "", "proofread"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // prepare() builds a new service, so the recogniser has to be set after it; one set
        // earlier would be lost with the old service.
        prepare(test.settings);
        standInCli("hallo aus der Kommandozeile");
        const auto recognizer = std::make_shared<DraftsThenFinal>(std::vector<std::string>{""}, test.final);
        useRecognizer(recognizer);
        checks->dictate(toneFile(1.5));
        // The texts are joined into the pattern unescaped, so they must not contain characters
        // that are special in a regular expression.
        expectLines(lines, {R"(\[dictation\] whisper-cli \(de\) \d+ ms: hallo aus der Kommandozeile)",
                            R"(\[dictation\] inserted after \d+ ms \(mode )" + test.mode + R"(\): )" + test.final});
        EXPECT_EQ(cliArgument("-l"), "de");
        // 1.5 s at 16 kHz are 24,000 samples. A single entry means the final pass ran once, over
        // the whole sound.
        EXPECT_EQ(recognizer->finalSizes(), std::vector<std::size_t>{24'000});
        EXPECT_EQ(state->records().dictated().text, test.final);
        EXPECT_EQ(service->insertion().target(), (DictationInsertion::Target{0, true}));
        // An empty result leaves the service in its error phase, yet the inserted line is still
        // printed, with nothing after the colon.
        EXPECT_EQ(service->phase(), test.final.empty() ? Phase::error : Phase::idle);
        // Feeding a whole file involves no paced steps, unlike the live mode.
        EXPECT_TRUE(pauses.empty());
    }
}

TEST_F(DictateFileCheck, AFailingWhisperCliEndsTheCheck) {
    useRecognizer(std::make_shared<DraftsThenFinal>(std::vector<std::string>{""}, "Hallo Welt"));
    checks->dictate(toneFile(1));  // no whisper-cli in the helper folder
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("[dictation] failed: ")) << lines[0];
    EXPECT_NE(lines[0].find("whisper-cli"), std::string::npos) << lines[0];
    // The fixture raises this number with each insertion, so 0 means nothing reached the main
    // window.
    EXPECT_EQ(state->records().dictated().id, 0);
    EXPECT_EQ(service->phase(), Phase::idle);
}

// A whisper-server that cannot start ends the check after whisper-cli's line, and the pool gets it back.
TEST_F(DictateFileCheck, AServerThatCannotStartEndsTheCheck) {
    standInCli("hallo");
    const auto server = helpers / "whisper-server";
    std::ofstream(server) << "#!/bin/sh\nexit 3\n";
    // The script needs the execute permission to run at all and end with its own exit code.
    std::filesystem::permissions(server, std::filesystem::perms::owner_all);
    useRecognizer(std::make_shared<DraftsThenFinal>(std::vector<std::string>{""}, "Hallo Welt"));
    checks->dictate(toneFile(1));
    expectLines(lines, {R"(\[dictation\] whisper-cli \(de\) \d+ ms: hallo)", R"(\[dictation\] failed: .+)"});
    EXPECT_FALSE(state->models().whisperPool().inUse());
    EXPECT_EQ(state->records().dictated().id, 0);
    EXPECT_EQ(service->phase(), Phase::idle);
}

// Under TOLVEX_SNAPSHOT the pill is written while it shows the transcription.
TEST_F(DictateFileCheck, ThePillIsWrittenIntoTheSnapshotFolder) {
    // The test creates neither of these two folders, so the check has to make the path itself.
    const auto folder = dir / "pictures" / "dictation";
    ScopedDebugEnvironment environment({{"TOLVEX_SNAPSHOT", folder.string()}});
    standInCli("hallo");
    useRecognizer(std::make_shared<DraftsThenFinal>(std::vector<std::string>{""}, "Hallo Welt"));
    checks->dictate(toneFile(1));
    // The line of whisper-cli and the inserted line; writing the picture prints nothing.
    ASSERT_EQ(lines.size(), 2u);
    const QImage pill(QString::fromStdString((folder / "overlay.png").string()));
    ASSERT_FALSE(pill.isNull());
    EXPECT_EQ(pill.height(), 80);
    EXPECT_GE(pill.width(), 380);
    EXPECT_LE(pill.width(), 636);
    // The picture has the panel's own size, without scaling.
    EXPECT_EQ(pill.size(), overlay->panel()->size());
}

// The sound fed as a live recording: a line for each new draft only at real-time pace, then what was recorded and
// what was inserted after the stop.
TEST_F(DictateFileCheck, TheLiveModeFeedsTheSoundInSteps) {
    struct Case {
        std::string name;
        std::string live;
        double seconds;
        std::vector<std::string> drafts;
        std::vector<std::string> shown;  // the texts of the draft lines
        std::size_t steps;
        std::size_t draftsMade;  // at least
    };
    // At real-time pace 6 s take 60 steps of 0.1 s. With "1" a step holds a second, so 2.5 s take
    // three, the last one half full, and 0.5 s take one. Of the five real-time drafts, the empty
    // ones and the repeated "Eins" print nothing, which leaves two lines.
    const std::vector<Case> cases = {
        {"realtime", "realtime", 6, {"", "Eins", "Eins", "", "Eins zwei"}, {"Eins", "Eins zwei"}, 60, 5},
        {"a second at a time", "1", 2.5, {"Eins", "Eins zwei"}, {}, 3, 1},
        {"shorter than a step", "1", 0.5, {"Eins"}, {}, 1, 0},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        prepare();
        ScopedDebugEnvironment environment({{"TOLVEX_DICTATE_LIVE", test.live}});
        const auto recognizer = std::make_shared<DraftsThenFinal>(test.drafts, "Eins zwei drei");
        useRecognizer(recognizer);
        checks->dictate(toneFile(test.seconds));
        std::vector<std::string> patterns;
        for (const auto& text : test.shown)
            patterns.push_back(R"(\[dictation\] draft at \d+ ms \(\d+\.\d s heard, language de\): )" + text);
        // The length is cut to whole seconds: 2.5 s are reported as 2 and 0.5 s as 0.
        patterns.push_back(R"(\[dictation\] recorded )" + std::to_string(int(test.seconds)) +
                           R"( s, 0 pieces cut, 0 recognised before stop)");
        patterns.push_back(R"(\[dictation\] inserted \d+ ms after stop: Eins zwei drei)");
        expectLines(lines, patterns);
        // A lower bound, because the number of drafts depends on how the preview's thread is
        // scheduled; the half-second sound may end without one.
        EXPECT_GE(recognizer->draftsMade(), test.draftsMade);
        // The pause is the same at both paces; what differs is how much sound goes in per step.
        EXPECT_EQ(pauses, std::vector<double>(test.steps, DictationChecks::stepPause));
        // The final pass gets everything that was fed, the part-filled last step included: 2.5 s
        // give 40,000 samples.
        EXPECT_EQ(recognizer->finalSizes(), std::vector<std::size_t>{std::size_t(test.seconds * 16'000)});
        EXPECT_EQ(state->records().dictated().text, "Eins zwei drei");
        EXPECT_EQ(service->phase(), Phase::idle);
    }
}

}  // namespace
}  // namespace tolvex::test
