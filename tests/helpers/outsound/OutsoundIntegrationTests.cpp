#include <gtest/gtest.h>

#include <fcntl.h>
#include <pulse/volume.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <numbers>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Platform/PulseConnection.hpp"
#include "SpeechOutput/SpeechPCM.hpp"
#include "support/ChildProcess.hpp"
#include "support/ProcessWatch.hpp"
#include "support/PulseAudioFixture.hpp"
#include "support/SinkMonitor.hpp"
#include "support/TestPaths.hpp"
#include "support/Tones.hpp"

namespace tolvex {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using test::amplitudeAt;
using test::ChildProcess;
using test::frequencyOf;
using test::rms;
using test::sine;

constexpr double outputRate = 16000;

const std::filesystem::path outsoundProgram = test::helperDir() / "outsound";

// The last `seconds` of `samples`.
std::span<const float> lastSeconds(const std::vector<float>& samples, double seconds) {
    const auto count = std::min(samples.size(), static_cast<std::size_t>(seconds * outputRate));
    return std::span(samples).last(count);
}

// A tone file of 48 kHz mono floats, long enough to outlast any test.
std::filesystem::path toneFile(const test::TempDir& folder, double frequency) {
    const auto file = folder / ("tone-" + std::to_string(static_cast<int>(frequency)) + ".raw");
    std::ofstream(file, std::ios::binary) << SpeechPCM::bytes(sine(frequency, 48000, 60, 0.5));
    return file;
}

std::vector<std::string> pacatArguments(const std::filesystem::path& tone, const std::string& name) {
    return {"--format=float32le",    "--rate=48000",      "--channels=1", "--device=one",
            "--client-name=" + name, "--latency-msec=50", tone.string()};
}

// outsound running against the test daemon: commands go to its standard input through a named pipe, its
// standard output and standard error go to files.
class OutsoundRun {
public:
    // `alongside`, when given, is a command the shell runs in outsound's parent process once outsound runs
    // in the background (the parent `exec`s into it).
    explicit OutsoundRun(const test::TempDir& folder, std::vector<std::string> arguments = {},
                         std::vector<std::string> alongside = {})
        : input_(folder / "in"), output_(folder / "out.raw"), errors_(folder / "err.log") {
        std::filesystem::remove(input_);
        ::mkfifo(input_.c_str(), 0600);
        // Opened for reading too, so that this does not wait for outsound; closing it ends outsound's input.
        writer_ = ::open(input_.c_str(), O_RDWR | O_CLOEXEC);
        std::string script = "in=$1; out=$2; err=$3; shift 3; ";
        std::vector<std::string> shellArguments{
            "-c", "", "sh", input_.string(), output_.string(), errors_.string(), outsoundProgram.string()};
        shellArguments.insert(shellArguments.end(), arguments.begin(), arguments.end());
        if (alongside.empty()) {
            script += "exec \"$@\" < \"$in\" > \"$out\" 2> \"$err\"";
        } else {
            script += "\"$@\" < \"$in\" > \"$out\" 2> \"$err\" & exec";
            for (const auto& word : alongside) script += " '" + word + "'";
        }
        shellArguments[1] = script;
        process_ = std::make_unique<ChildProcess>("sh", shellArguments);
    }

    ~OutsoundRun() {
        closeInput();
        process_.reset();
    }

    void send(const json& command) {
        const std::string line = command.dump() + "\n";
        ASSERT_EQ(::write(writer_, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    }

    void sendRaw(const std::string& text) {
        ASSERT_EQ(::write(writer_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }

    void closeInput() {
        if (writer_ >= 0) ::close(writer_);
        writer_ = -1;
    }

    pid_t pid() const { return process_->pid(); }
    std::vector<float> samples() const { return SpeechPCM::floats(test::readFile(output_)); }
    std::string errorText() const { return test::readFile(errors_); }

    std::vector<json> events() const {
        std::vector<json> events;
        std::istringstream lines(errorText());
        for (std::string line; std::getline(lines, line);) {
            auto event = json::parse(line, nullptr, false);
            if (event.is_object()) events.push_back(std::move(event));
        }
        return events;
    }

    bool hasEvent(const json& event) const {
        for (const auto& seen : events()) {
            if (seen == event) return true;
        }
        return false;
    }

    testing::AssertionResult waitForEvent(const json& event) const {
        if (test::waitFor([&] { return hasEvent(event); })) return testing::AssertionSuccess();
        return testing::AssertionFailure() << "no " << event.dump() << " in:\n" << errorText();
    }

    testing::AssertionResult waitForStart() const {
        if (test::waitFor([&] {
                for (const auto& event : events()) {
                    if (event.value("type", "") == "started") return true;
                }
                return false;
            })) {
            return testing::AssertionSuccess();
        }
        return testing::AssertionFailure() << "outsound did not start:\n" << errorText();
    }

    // Waits until the capture holds `seconds` more than now.
    testing::AssertionResult waitForMoreSamples(double seconds) const {
        const auto target = samples().size() + static_cast<std::size_t>(seconds * outputRate);
        if (test::waitFor([&] { return samples().size() >= target; })) return testing::AssertionSuccess();
        return testing::AssertionFailure() << "the capture stalled at " << samples().size() << " samples";
    }

    // Waits until the last half second of the capture holds `frequency` at about `amplitude`.
    testing::AssertionResult waitForTone(double frequency, double amplitude) const {
        if (test::waitFor([&] {
                const auto all = samples();
                const auto window = lastSeconds(all, 0.5);
                return window.size() == 8000 &&
                       std::abs(amplitudeAt(window, frequency, outputRate) - amplitude) < 0.1 * amplitude;
            })) {
            return testing::AssertionSuccess();
        }
        return testing::AssertionFailure() << "no " << frequency << " Hz tone in the capture";
    }

    // Its exit status, once it has ended by itself.
    std::optional<int> waitForExit() {
        if (!test::waitFor([&] { return !process_->running(); })) return std::nullopt;
        return process_->wait();
    }

    void signal(int number) const { ::kill(process_->pid(), number); }

private:
    std::filesystem::path input_;
    std::filesystem::path output_;
    std::filesystem::path errors_;
    int writer_ = -1;
    std::unique_ptr<ChildProcess> process_;
};

// Kills a process the moment the sound server reports a change of one stream, so that the process has had no
// time to react to the change itself.
class KillAtStreamChange {
public:
    KillAtStreamChange() {
        if (connection_.connect(5000ms) != 0) throw std::runtime_error("no sound server");
        platform::PulseConnection::Lock lock(connection_);
        pa_context_set_subscribe_callback(connection_.context(), onEvent, this);
        if (!connection_.complete(
                pa_context_subscribe(connection_.context(), PA_SUBSCRIPTION_MASK_SINK_INPUT, nullptr, nullptr),
                5000ms)) {
            throw std::runtime_error("cannot watch the streams");
        }
    }

    ~KillAtStreamChange() { connection_.close(); }

    void arm(std::uint32_t stream, pid_t process) {
        platform::PulseConnection::Lock lock(connection_);
        stream_ = stream;
        process_ = process;
    }

private:
    static void onEvent(pa_context*, pa_subscription_event_type_t type, std::uint32_t index, void* self) {
        auto& killer = *static_cast<KillAtStreamChange*>(self);
        if ((type & PA_SUBSCRIPTION_EVENT_TYPE_MASK) != PA_SUBSCRIPTION_EVENT_CHANGE || index != killer.stream_ ||
            killer.process_ <= 0) {
            return;
        }
        ::kill(killer.process_, SIGKILL);
        killer.process_ = 0;
    }

    platform::PulseConnection connection_;
    std::uint32_t stream_ = PA_INVALID_INDEX;
    pid_t process_ = 0;
};

const pa_volume_t fullVolume = PA_VOLUME_NORM;
const pa_volume_t duckedVolume = pa_sw_volume_from_linear(0.2);

class OutsoundTest : public testing::Test {
protected:
    // The sink inputs the daemon has now.
    json sinkInputs() const { return pulse_.pactlJson({"list", "sink-inputs"}); }

    // The stream of the program called `name`; null without one.
    json streamOf(const std::string& name) const {
        for (const auto& input : sinkInputs()) {
            if (input["properties"].value("application.name", "") == name) return input;
        }
        return nullptr;
    }

    std::string indexOf(const std::string& name) const { return std::to_string(streamOf(name)["index"].get<int>()); }

    // The volume of the first channel of the stream of the program called `name`; nullopt without one.
    std::optional<pa_volume_t> volumeOf(const std::string& name) const {
        const auto stream = streamOf(name);
        if (stream.is_null()) return std::nullopt;
        return stream["volume"].begin().value()["value"].get<pa_volume_t>();
    }

    testing::AssertionResult waitForVolume(const std::string& name, pa_volume_t volume) const {
        if (test::waitFor([&] { return volumeOf(name) == volume; })) return testing::AssertionSuccess();
        return testing::AssertionFailure() << name << " did not reach volume " << volume << ": " << sinkInputs().dump();
    }

    std::unique_ptr<ChildProcess> playTone(double frequency, const std::string& name) {
        auto player = std::make_unique<ChildProcess>("pacat", pacatArguments(toneFile(folder_, frequency), name));
        EXPECT_TRUE(test::waitFor([&] { return volumeOf(name).has_value(); })) << name << " does not play";
        return player;
    }

    // Runs an outsound, lets it lower the sound and kills it; the record it left, empty when it left none.
    std::filesystem::path killedWhileDucking() {
        const test::TempDir killedFolder;
        OutsoundRun outsound(killedFolder);
        if (!outsound.waitForStart()) return {};
        outsound.send({{"type", "duck"}, {"enabled", true}});
        if (!waitForVolume("tone", duckedVolume)) return {};
        const pid_t killed = outsound.pid();
        outsound.signal(SIGKILL);
        if (outsound.waitForExit() != 128 + SIGKILL) return {};
        const auto record = pulse_.runtimeDir() / ("tolvex-outsound-" + std::to_string(killed) + ".json");
        return std::filesystem::exists(record) ? record : std::filesystem::path{};
    }

    test::PulseAudioFixture pulse_;
    test::TempDir folder_;
};

TEST_F(OutsoundTest, CapturesAToneAsSixteenKilohertzSamples) {
    const auto tone = playTone(1000, "tone");
    OutsoundRun outsound(folder_);
    ASSERT_TRUE(outsound.waitForStart());
    const auto started = outsound.events().front();
    EXPECT_EQ(started["rate"], 48000) << started;
    EXPECT_EQ(started["channels"], 2) << started;
    ASSERT_TRUE(outsound.waitForTone(1000, 0.5));

    // The count per second over two seconds of wall time, with a tolerance for the writer's 30 ms steps.
    const auto firstCount = outsound.samples().size();
    const auto firstTime = std::chrono::steady_clock::now();
    ASSERT_TRUE(outsound.waitForMoreSamples(2.0));
    std::this_thread::sleep_for(100ms);
    const auto all = outsound.samples();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - firstTime).count();
    EXPECT_NEAR((all.size() - firstCount) / seconds, outputRate, 0.1 * outputRate);

    const auto window = lastSeconds(all, 1.0);
    EXPECT_NEAR(frequencyOf(window, outputRate), 1000, 10);
    EXPECT_NEAR(rms(window), 0.5 / std::sqrt(2.0), 0.05);
}

TEST_F(OutsoundTest, KeepsCapturingAStreamThatMovesToAnotherOutput) {
    const auto tone = playTone(1000, "tone");
    OutsoundRun outsound(folder_);
    ASSERT_TRUE(outsound.waitForStart());
    ASSERT_TRUE(outsound.waitForTone(1000, 0.5));
    pulse_.pactl({"move-sink-input", indexOf("tone"), "two"});
    ASSERT_TRUE(outsound.waitForMoreSamples(1.0));
    EXPECT_TRUE(outsound.waitForTone(1000, 0.5));
    EXPECT_EQ(outsound.events().size(), 1u) << outsound.errorText();
}

TEST_F(OutsoundTest, PlaysSpeechOnTheOutputWithoutCapturingIt) {
    OutsoundRun outsound(folder_);
    ASSERT_TRUE(outsound.waitForStart());
    ChildProcess monitor("sh", {"-c",
                                "exec parec --device=one.monitor --format=float32le --rate=16000 "
                                "--channels=1 --latency-msec=20 > \"$0\"",
                                (folder_ / "monitor.raw").string()});
    // Until the recorder runs, nothing it could miss is played.
    ASSERT_TRUE(test::waitFor([&] { return test::readFile(folder_ / "monitor.raw").size() > 3200; }));

    outsound.send({{"type", "play_pcm"}, {"pcm", SpeechPCM::encode(sine(440, 48000, 2.0, 0.4))}});
    ASSERT_TRUE(outsound.waitForEvent({{"type", "speaking"}, {"active", true}}));
    ASSERT_TRUE(outsound.waitForEvent({{"type", "speaking"}, {"active", false}}));
    ASSERT_TRUE(outsound.waitForMoreSamples(0.5));

    // The output heard the speech at its gain (0.4 × 1.15); the capture heard nothing at all.
    const auto heard = SpeechPCM::floats(test::readFile(folder_ / "monitor.raw"));
    double loudest = 0;
    for (std::size_t start = 0; start + 8000 <= heard.size(); start += 4000) {
        loudest = std::max(loudest, amplitudeAt(std::span(heard).subspan(start, 8000), 440, outputRate));
    }
    EXPECT_NEAR(loudest, 0.46, 0.05);
    const auto captured = outsound.samples();
    EXPECT_LT(rms(captured), 1e-4);
}

// A long sentence, sent in two pieces, reaches the output whole: its tone runs from start to end without a
// moment of silence (a late refill of the speech stream's short server buffer would leave one) and lasts as long
// as the speech (a stream that ran dry and waited to fill up again would play it late and longer).
TEST_F(OutsoundTest, ALongSentencePlaysWholeWithoutAGap) {
    OutsoundRun outsound(folder_);
    ASSERT_TRUE(outsound.waitForStart());
    test::SinkMonitor monitor(folder_ / "monitor.raw");
    ASSERT_TRUE(monitor.start());

    const auto sentence = sine(440, 48000, 8.0, 0.4);
    const std::size_t cut = 3 * 48000;
    outsound.send({{"type", "play_pcm"}, {"pcm", SpeechPCM::encode(std::span(sentence).first(cut))}});
    ASSERT_TRUE(outsound.waitForEvent({{"type", "speaking"}, {"active", true}}));
    outsound.send({{"type", "play_pcm"}, {"pcm", SpeechPCM::encode(std::span(sentence).subspan(cut))}});
    ASSERT_TRUE(outsound.waitForEvent({{"type", "speaking"}, {"active", false}}));
    const auto heardSoFar = monitor.samples().size();
    ASSERT_TRUE(test::waitFor([&] { return monitor.samples().size() > heardSoFar + 8000; }));

    // 5 ms windows of the monitor: the tone's (0.46 at the speech gain) have an RMS of about 0.33.
    const auto heard = monitor.samples();
    constexpr std::size_t window = 80;
    std::vector<bool> loud;
    for (std::size_t start = 0; start + window <= heard.size(); start += window)
        loud.push_back(rms(std::span(heard).subspan(start, window)) > 0.15);
    const auto first = std::find(loud.begin(), loud.end(), true);
    ASSERT_NE(first, loud.end()) << "the sentence was not heard";
    const auto last = std::find(loud.rbegin(), loud.rend(), true).base();
    EXPECT_EQ(std::count(first, last, false), 0) << "silent 5 ms windows inside the sentence";
    EXPECT_NEAR(static_cast<double>(last - first) * 5.0, 8000.0, 15.0) << "the sentence's length in ms";
}

// While there is nothing to say the speech stream is corked, so that the sound device can suspend.
TEST_F(OutsoundTest, TheSpeechStreamIsCorkedWhileThereIsNothingToSay) {
    pulse_.pactl({"load-module", "module-suspend-on-idle", "timeout=1"});
    const auto speechCorked = [&]() -> std::optional<bool> {
        for (const auto& input : sinkInputs()) {
            if (input["properties"].value("media.name", "") == "Tolvex speech") return input["corked"].get<bool>();
        }
        return std::nullopt;
    };
    const auto outputSuspended = [&] {
        for (const auto& sink : pulse_.pactlJson({"list", "sinks"})) {
            if (sink["name"] == "one") return sink["state"] == "SUSPENDED";
        }
        return false;
    };
    OutsoundRun outsound(folder_);
    ASSERT_TRUE(outsound.waitForStart());
    EXPECT_TRUE(test::waitFor([&] { return speechCorked() == true; })) << sinkInputs().dump();
    EXPECT_TRUE(test::waitFor(outputSuspended));

    outsound.send({{"type", "play_pcm"}, {"pcm", SpeechPCM::encode(sine(440, 48000, 1.0, 0.4))}});
    ASSERT_TRUE(outsound.waitForEvent({{"type", "speaking"}, {"active", true}}));
    EXPECT_TRUE(test::waitFor([&] { return speechCorked() == false; })) << sinkInputs().dump();
    ASSERT_TRUE(outsound.waitForEvent({{"type", "speaking"}, {"active", false}}));
    EXPECT_TRUE(test::waitFor([&] { return speechCorked() == true; })) << sinkInputs().dump();
    EXPECT_TRUE(test::waitFor(outputSuspended));
}

TEST_F(OutsoundTest, LeavesOutTheSoundOfTheProgramThatStartedIt) {
    const auto tone = toneFile(folder_, 1000);
    std::vector<std::string> player{"pacat"};
    for (const auto& argument : pacatArguments(tone, "parent")) player.push_back(argument);
    OutsoundRun outsound(folder_, {}, player);
    ASSERT_TRUE(outsound.waitForStart());
    ASSERT_TRUE(test::waitFor([&] { return volumeOf("parent").has_value(); }));
    outsound.send({{"type", "duck"}, {"enabled", true}});
    ASSERT_TRUE(outsound.waitForMoreSamples(1.5));
    EXPECT_LT(rms(lastSeconds(outsound.samples(), 1.0)), 1e-4);
    EXPECT_EQ(volumeOf("parent"), fullVolume);
}

TEST_F(OutsoundTest, DucksOtherStreamsWithoutChangingTheCaptureAndRestoresThem) {
    const auto tone = playTone(1000, "tone");
    OutsoundRun outsound(folder_);
    ASSERT_TRUE(outsound.waitForStart());
    ASSERT_TRUE(outsound.waitForTone(1000, 0.5));

    outsound.send({{"type", "duck"}, {"enabled", true}});
    ASSERT_TRUE(waitForVolume("tone", duckedVolume));
    // A stream that starts while ducking is lowered too.
    const auto second = playTone(1500, "second");
    ASSERT_TRUE(waitForVolume("second", duckedVolume));
    // The captured tones keep their level (lowered five times, they would be at 0.1), once what was captured
    // before the lowering has passed.
    ASSERT_TRUE(outsound.waitForMoreSamples(1.0));
    EXPECT_TRUE(outsound.waitForTone(1000, 0.5));
    EXPECT_TRUE(outsound.waitForTone(1500, 0.5));

    outsound.send({{"type", "duck"}, {"enabled", true}, {"volume", 0.995}});
    EXPECT_TRUE(waitForVolume("tone", fullVolume));
    EXPECT_TRUE(waitForVolume("second", fullVolume));
    outsound.send({{"type", "duck"}, {"enabled", true}, {"volume", 0.5}});
    EXPECT_TRUE(waitForVolume("tone", pa_sw_volume_from_linear(0.5)));
    outsound.send({{"type", "duck"}, {"enabled", false}});
    EXPECT_TRUE(waitForVolume("tone", fullVolume));
}

TEST_F(OutsoundTest, LeavesAVolumeChangedWhileDuckingAsItWasSet) {
    const auto tone = playTone(1000, "tone");
    OutsoundRun outsound(folder_);
    ASSERT_TRUE(outsound.waitForStart());
    outsound.send({{"type", "duck"}, {"enabled", true}});
    ASSERT_TRUE(waitForVolume("tone", duckedVolume));
    pulse_.pactl({"set-sink-input-volume", indexOf("tone"), "30000"});
    ASSERT_TRUE(waitForVolume("tone", 30000));
    outsound.send({{"type", "duck"}, {"enabled", false}});
    outsound.closeInput();
    ASSERT_EQ(outsound.waitForExit(), 0);
    EXPECT_EQ(volumeOf("tone"), 30000u);
}

// The sound server remembers each program's volume (module-stream-restore, on every desktop) and gives it to
// the program's next stream: ducking must never leave the lowered volume there.
TEST_F(OutsoundTest, AStreamRestartedWhileDuckingGetsTheUsersLevelBackAndKeepsIt) {
    pulse_.pactl({"load-module", "module-stream-restore"});
    const pa_volume_t userVolume = 40000;
    auto music = playTone(1000, "music");
    pulse_.pactl({"set-sink-input-volume", indexOf("music"), std::to_string(userVolume)});
    ASSERT_TRUE(waitForVolume("music", userVolume));
    OutsoundRun outsound(folder_);
    ASSERT_TRUE(outsound.waitForStart());
    outsound.send({{"type", "duck"}, {"enabled", true}});
    const pa_volume_t lowered = pa_sw_volume_multiply(userVolume, duckedVolume);
    ASSERT_TRUE(waitForVolume("music", lowered));

    // The player starts its next track on a new stream while ducking is on.
    music.reset();
    ASSERT_TRUE(test::waitFor([&] { return streamOf("music").is_null(); }));
    music = playTone(1000, "music");
    EXPECT_TRUE(waitForVolume("music", lowered));
    outsound.send({{"type", "duck"}, {"enabled", false}});
    EXPECT_TRUE(waitForVolume("music", userVolume));

    // And the track after that, with ducking over.
    music.reset();
    ASSERT_TRUE(test::waitFor([&] { return streamOf("music").is_null(); }));
    music = playTone(1000, "music");
    EXPECT_EQ(volumeOf("music"), userVolume);
}

// Killed right after the server lowered a stream, outsound may leave the lowered volume in the server's memory of
// the program's volume before it could write the user's back there; the stream may end before the next start.
TEST_F(OutsoundTest, TheNextStartGivesAProgramWhoseStreamEndedAfterAKilledDuckItsRememberedVolumeBack) {
    pulse_.pactl({"load-module", "module-stream-restore"});
    const pa_volume_t userVolume = 40000;
    auto music = playTone(1000, "music");
    pulse_.pactl({"set-sink-input-volume", indexOf("music"), std::to_string(userVolume)});
    ASSERT_TRUE(waitForVolume("music", userVolume));
    KillAtStreamChange killAtLowering;

    for (int run = 0; run < 20; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        {
            OutsoundRun outsound(folder_, {"--no-capture"});
            ASSERT_TRUE(outsound.waitForStart());
            killAtLowering.arm(streamOf("music")["index"].get<std::uint32_t>(), outsound.pid());
            outsound.send({{"type", "duck"}, {"enabled", true}});
            ASSERT_EQ(outsound.waitForExit(), 128 + SIGKILL);
        }
        music.reset();
        ASSERT_TRUE(test::waitFor([&] { return streamOf("music").is_null(); }));

        OutsoundRun next(folder_, {"--no-capture"});
        ASSERT_TRUE(next.waitForStart());
        music = playTone(1000, "music");
        // What the next run said, should the volume not have come back.
        ASSERT_EQ(volumeOf("music"), userVolume) << next.errorText();
        next.closeInput();
        ASSERT_EQ(next.waitForExit(), 0);
    }
}

struct EndCase {
    const char* what;
    std::function<void(OutsoundRun&, const test::PulseAudioFixture&)> end;
    int status;
};

void PrintTo(const EndCase& c, std::ostream* out) { *out << c.what; }

class OutsoundEnd : public OutsoundTest, public testing::WithParamInterface<EndCase> {};

TEST_P(OutsoundEnd, PutsTheVolumesBackOnTheWayOut) {
    const auto tone = playTone(1000, "tone");
    OutsoundRun outsound(folder_);
    ASSERT_TRUE(outsound.waitForStart());
    outsound.send({{"type", "duck"}, {"enabled", true}, {"volume", 0.3}});
    ASSERT_TRUE(waitForVolume("tone", pa_sw_volume_from_linear(0.3)));
    GetParam().end(outsound, pulse_);
    EXPECT_EQ(outsound.waitForExit(), GetParam().status) << outsound.errorText();
    EXPECT_EQ(volumeOf("tone"), fullVolume);
    EXPECT_FALSE(
        std::filesystem::exists(pulse_.runtimeDir() / ("tolvex-outsound-" + std::to_string(outsound.pid()) + ".json")));
}

INSTANTIATE_TEST_SUITE_P(
    Ends, OutsoundEnd,
    testing::Values(EndCase{"end of input", [](OutsoundRun& run, const auto&) { run.closeInput(); }, 0},
                    EndCase{"SIGTERM", [](OutsoundRun& run, const auto&) { run.signal(SIGTERM); }, 0},
                    EndCase{"SIGINT", [](OutsoundRun& run, const auto&) { run.signal(SIGINT); }, 0},
                    EndCase{"default output switched",
                            [](OutsoundRun&, const test::PulseAudioFixture& pulse) {
                                pulse.pactl({"set-default-sink", "two"});
                            },
                            3}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(OutsoundTest, ASwitchOfTheDefaultOutputEndsItWithItsEvent) {
    OutsoundRun outsound(folder_);
    ASSERT_TRUE(outsound.waitForStart());
    pulse_.pactl({"set-default-sink", "two"});
    EXPECT_EQ(outsound.waitForExit(), 3);
    const auto events = outsound.events();
    ASSERT_EQ(events.size(), 2u) << outsound.errorText();
    EXPECT_EQ(events[1], json({{"type", "output_changed"}}));
}

TEST_F(OutsoundTest, TheNextStartUndoesTheDuckOfAKilledOne) {
    const auto tone = playTone(1000, "tone");
    const auto record = killedWhileDucking();
    ASSERT_FALSE(record.empty());
    EXPECT_EQ(test::fileMode(record), 0600u);
    EXPECT_EQ(volumeOf("tone"), duckedVolume);

    const test::TempDir nextFolder;
    OutsoundRun next(nextFolder, {"--no-capture"});
    ASSERT_TRUE(next.waitForStart());
    EXPECT_EQ(volumeOf("tone"), fullVolume) << next.errorText();
    EXPECT_FALSE(std::filesystem::exists(record));
}

// Asked to lower at once, the next one lowers from the level it gave back, never from the killed one's.
TEST_F(OutsoundTest, TheNextStartLowersFromTheLevelItGaveBack) {
    const auto tone = playTone(1000, "tone");
    ASSERT_FALSE(killedWhileDucking().empty());

    const test::TempDir nextFolder;
    OutsoundRun next(nextFolder, {"--no-capture"});
    next.send({{"type", "duck"}, {"enabled", true}});
    ASSERT_TRUE(next.waitForStart());
    EXPECT_TRUE(waitForVolume("tone", duckedVolume));
    next.send({{"type", "duck"}, {"enabled", false}});
    EXPECT_TRUE(waitForVolume("tone", fullVolume));
}

TEST_F(OutsoundTest, StopSpeakEmptiesTheQueueAndWithoutCaptureNothingIsWritten) {
    const auto tone = playTone(1000, "tone");
    OutsoundRun outsound(folder_, {"--no-capture"});
    ASSERT_TRUE(outsound.waitForStart());
    // Twenty seconds of speech, sent as a line in CR LF.
    const json play{{"type", "play_pcm"}, {"pcm", SpeechPCM::encode(sine(440, 48000, 20.0, 0.3))}};
    outsound.sendRaw(play.dump() + "\r\n");
    ASSERT_TRUE(outsound.waitForEvent({{"type", "speaking"}, {"active", true}}));
    const auto stopped = std::chrono::steady_clock::now();
    outsound.send({{"type", "stop_speak"}});
    ASSERT_TRUE(outsound.waitForEvent({{"type", "speaking"}, {"active", false}}));
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, 5s);  // long before the speech would have ended
    outsound.closeInput();
    EXPECT_EQ(outsound.waitForExit(), 0);
    EXPECT_EQ(test::readFile(folder_ / "out.raw"), "");
}

TEST_F(OutsoundTest, WithoutAnOutputForSpeechItKeepsRunningAndEndsWhenOneAppears) {
    pulse_.pactl({"unload-module", "module-null-sink"});
    const test::TempDir state;
    test::ScopedEnv debug("TOLVEX_DEBUG", "1");
    test::ScopedEnv stateHome("XDG_STATE_HOME", state.path().string());
    OutsoundRun outsound(folder_);
    ASSERT_TRUE(outsound.waitForStart());
    EXPECT_TRUE(test::waitFor([&] {
        return test::readFile(state / "Tolvex" / "debug.log").find("[outsound] no speech output") != std::string::npos;
    })) << test::readFile(state / "Tolvex" / "debug.log");

    // Speech is ignored (the speaking state stays false) while capture goes on.
    outsound.send({{"type", "play_pcm"}, {"pcm", SpeechPCM::encode(sine(440, 48000, 1.0, 0.3))}});
    ASSERT_TRUE(outsound.waitForMoreSamples(0.5));
    EXPECT_EQ(outsound.events().size(), 1u) << outsound.errorText();

    pulse_.pactl({"load-module", "module-null-sink", "sink_name=three"});
    EXPECT_EQ(outsound.waitForExit(), 3);
    EXPECT_TRUE(outsound.hasEvent({{"type", "output_changed"}})) << outsound.errorText();
}

TEST_F(OutsoundTest, IgnoresMalformedCommands) {
    OutsoundRun outsound(folder_);
    ASSERT_TRUE(outsound.waitForStart());
    outsound.sendRaw("not json\n{\"type\":\"jump\"}\n\n{\"type\":\"play_pcm\",\"pcm\":\"AAAAAAA=\"}\n");
    outsound.send({{"type", "play_pcm"}, {"pcm", "not base64!"}});
    ASSERT_TRUE(outsound.waitForMoreSamples(0.5));
    outsound.closeInput();
    EXPECT_EQ(outsound.waitForExit(), 0);
    EXPECT_EQ(outsound.events().size(), 1u) << outsound.errorText();
}

TEST(OutsoundStart, WithoutASoundServerItReportsTheErrorAndEnds) {
    test::TempDir folder;
    test::ScopedEnv server("PULSE_SERVER", "unix:" + (folder / "nothing-here").string());
    OutsoundRun outsound(folder);
    EXPECT_EQ(outsound.waitForExit(), 1);
    const auto events = outsound.events();
    ASSERT_EQ(events.size(), 1u) << outsound.errorText();
    EXPECT_EQ(events[0]["type"], "error");
    EXPECT_TRUE(events[0]["message"].get<std::string>().starts_with("Could not create the system audio tap ("))
        << events[0];
    EXPECT_EQ(test::readFile(folder / "out.raw"), "");
}

}  // namespace
}  // namespace tolvex
