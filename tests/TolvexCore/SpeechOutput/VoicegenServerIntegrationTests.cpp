#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "Cloud/CloudAccess.hpp"
#include "Concurrency/Errors.hpp"
#include "Concurrency/ManualClock.hpp"
#include "Concurrency/Task.hpp"
#include "Localization/ModelError.hpp"
#include "Platform/ProcessInfo.hpp"
#include "Processes/EngineThreads.hpp"
#include "Processes/ProcessUsageMonitor.hpp"
#include "SpeechOutput/CloudVoice.hpp"
#include "SpeechOutput/VoicegenServer.hpp"
#include "support/FakeCloud.hpp"
#include "support/ProcessWatch.hpp"
#include "support/TestPaths.hpp"
#include "support/Tones.hpp"

namespace tolvex {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using Device = Supertonic::Device;

// What a call to the server ended with: its samples, or its error as the key (or text) and parameters.
struct VoicegenOutcome {
    std::optional<std::vector<float>> samples;
    std::string error;  // "err.voiceExited status=exit 3", or a key-less error's text
};

template <class Work>
VoicegenOutcome voicegenOutcome(Work&& work) {
    try {
        return {work(), ""};
    } catch (const ModelError& error) {
        std::string described = error.key().value_or(error.text());
        for (const auto& [name, value] : error.params()) described += " " + name + "=" + value;
        return {std::nullopt, described};
    } catch (const CancellationError&) {
        return {std::nullopt, "cancelled"};
    }
}

// The client against the scripted stand-in server (tests/support/voicegen) behind the real soloexec, in virtual
// time: every deadline and the idle stop wait on a manual clock that only the test moves.
class VoicegenStandInTest : public testing::Test {
protected:
    // In virtual time, unless `realTime`.
    std::unique_ptr<VoicegenServer> server(bool markOnly = false, double sentenceSeconds = 0, bool realTime = false) {
        auto hooks = VoicegenHooks::standard();
        hooks.binary = [] {
            return std::optional(platform::ProcessInfo::executableFolder().value_or(".") / "tolvex_test_voicegen");
        };
        hooks.environment = [] {
            auto environment = platform::ProcessInfo::environment();
            environment["LC_ALL"] = "C.UTF-8";
            environment["TOLVEX_DEBUG"] = "1";
            environment["SECRET_TOKEN"] = "kept out";
            return environment;
        };
        if (sentenceSeconds > 0) hooks.sentenceTime = [sentenceSeconds](std::size_t) { return sentenceSeconds; };
        hooks.clock = realTime ? &Clock::real() : &clock;
        return std::make_unique<VoicegenServer>(modelDir, cacheDir, markOnly, capacity, std::move(hooks));
    }

    // The runs of the stand-in, one per start (the last repeats).
    void script(const json& runs) {
        std::filesystem::create_directories(modelDir);
        std::ofstream(modelDir / "script.json") << runs.dump();
    }

    std::vector<json> lines(const std::string& name) const {
        std::vector<json> parsed;
        std::istringstream text(test::readFile(modelDir / name));
        for (std::string line; std::getline(text, line);) parsed.push_back(json::parse(line));
        return parsed;
    }
    std::vector<json> starts() const { return lines("starts.jsonl"); }
    std::vector<json> requests() const { return lines("requests.jsonl"); }

    // Waits until the stand-in has read `count` requests in all.
    testing::AssertionResult awaitRequests(std::size_t count) const {
        if (test::waitFor([&] { return requests().size() >= count; })) return testing::AssertionSuccess();
        return testing::AssertionFailure() << "the stand-in read " << requests().size() << " requests";
    }

    Task<VoicegenOutcome> synthesizing(VoicegenServer& voice, std::string text, Device device = Device::cpu) {
        return Task<VoicegenOutcome>::spawn([&voice, text, device](std::stop_token stop) {
            return voicegenOutcome(
                [&] { return voice.synthesize(text, "en", "supertonic:F2", 1.05, 0.3, 8, device, stop); });
        });
    }

    VoicegenOutcome synthesize(VoicegenServer& voice, const std::string& text, Device device = Device::cpu) {
        auto task = synthesizing(voice, text, device);
        return task.get();
    }

    // The samples the stand-in answers a text with by default.
    static std::vector<float> spoken(const std::string& text) { return std::vector<float>(text.size() * 480, 0.25f); }

    test::TempDir folder;
    std::filesystem::path modelDir = folder / "supertonic-3";
    std::filesystem::path cacheDir = folder / "cache" / "supertonic-3-coreml-cache";
    ManualClock clock;
    LocalCapacity capacity{clock};
};

TEST_F(VoicegenStandInTest, TheServerGetsItsCommandLineAndAFilteredEnvironment) {
    script(json::array({json::object()}));
    for (const bool markOnly : {false, true}) {
        SCOPED_TRACE(markOnly);
        std::filesystem::remove(modelDir / "starts.jsonl");
        auto voice = server(markOnly);
        if (markOnly) {
            EXPECT_EQ(voice->mark({0.5f, -0.25f}, {}), (std::vector<float>{1.5f, 0.75f}));
        } else {
            EXPECT_EQ(synthesize(*voice, "  Hello\n").samples, spoken("Hello"));
        }
        ASSERT_EQ(starts().size(), 1u);
        json expected{"--model-dir", modelDir.string(), "--device", "cpu", "--cache-dir", cacheDir.string()};
        if (markOnly) {
            expected.push_back("--mark-only");
        } else {
            expected.push_back("--threads");
            // Every processor it may use less one, at once: the start is on the way to the first sound, and no
            // watch of how busy the processors are holds it back.
            expected.push_back(std::to_string(EngineThreads::mostThreads()));
        }
        EXPECT_EQ(starts()[0]["arguments"], expected);
        EXPECT_TRUE(std::filesystem::is_directory(cacheDir));
        const auto environment = starts()[0]["environment"];
        EXPECT_EQ(environment.value("LC_ALL", ""), "C.UTF-8");
        EXPECT_TRUE(environment.contains("PATH"));
        for (const char* name : {"TOLVEX_DEBUG", "SECRET_TOKEN", "TOLVEX_SOLOEXEC_PARENT"})
            EXPECT_FALSE(environment.contains(name)) << name;
        EXPECT_EQ(voice->runningDevice(), "cpu");
        EXPECT_TRUE(voice->isRunning());
    }
    // What the synthesis request carried: the trimmed text, the voice without its prefix.
    const auto sent = requests()[0];
    EXPECT_EQ(sent, (json{{"id", 1},
                          {"text", "Hello"},
                          {"lang", "en"},
                          {"voice", "F2"},
                          {"speed", 1.05},
                          {"steps", 8},
                          {"pause", 0.3}}));
}

TEST_F(VoicegenStandInTest, BlankTextAndNoSamplesStartNothing) {
    script(json::array({json::object()}));
    auto voice = server();
    EXPECT_TRUE(voice->synthesize(" \n\t ", "en", "supertonic:F1", 1, 0.3, 8, Device::cpu).empty());
    EXPECT_TRUE(voice->mark({}, {}).empty());
    EXPECT_FALSE(voice->isRunning());
    EXPECT_TRUE(starts().empty());
}

TEST_F(VoicegenStandInTest, TwoCallersShareOneStartAndGetTheirOwnRepliesIdsKeepCounting) {
    // The first request is answered only after the second, in the same read.
    script(json::array({json{{"answers", json::array({json{{"defer", true}}, json::object()})}}, json::object()}));
    auto voice = server();
    auto first = synthesizing(*voice, "first sentence");
    auto second = synthesizing(*voice, "two");
    EXPECT_EQ(first.get().samples, spoken("first sentence"));
    EXPECT_EQ(second.get().samples, spoken("two"));
    EXPECT_EQ(starts().size(), 1u);

    voice->stop();
    EXPECT_FALSE(voice->isRunning());
    EXPECT_EQ(synthesize(*voice, "again").samples, spoken("again"));
    EXPECT_EQ(starts().size(), 2u);
    EXPECT_EQ(requests().back()["id"], 3);
}

TEST_F(VoicegenStandInTest, AGpuRequestWhileTheCpuServesRestartsIt) {
    script(json::array({json{{"answers", json::array({json::object(), json{{"defer", true}}})}}, json::object()}));
    auto voice = server();
    EXPECT_TRUE(synthesize(*voice, "warm").samples);
    auto waiting = synthesizing(*voice, "never answered");
    ASSERT_TRUE(awaitRequests(2));
    EXPECT_EQ(synthesize(*voice, "on the gpu", Device::gpu).samples, spoken("on the gpu"));
    EXPECT_EQ(waiting.get().error, "err.voiceStopped");
    ASSERT_EQ(starts().size(), 2u);
    EXPECT_EQ(starts()[1]["arguments"][3], "gpu");
    EXPECT_EQ(voice->runningDevice(), "gpu");
}

// A start-failure line followed by the end: the server's own words reach the caller, never the end, also when they
// are still on their way (here written by a child of its own) as the server ends.
TEST_F(VoicegenStandInTest, AStartFailureGivesTheServersOwnText) {
    const std::string failure = R"({"type":"error","error":"the model folder is unreadable"})";
    for (const auto& run : {json{{"start", json::array({failure})}, {"exit", 1}},
                            json{{"start", json::array()}, {"late", json::array({failure})}, {"exit", 1}}}) {
        script(json::array({run}));
        auto voice = server();
        for (int attempt = 0; attempt < 3; ++attempt)
            EXPECT_EQ(synthesize(*voice, "hello").error, "the model folder is unreadable") << run.dump();
    }
    script(json::array({json{{"start", json::array({R"({"type":"error"})"})}, {"exit", 1}}}));
    EXPECT_EQ(synthesize(*server(), "hello").error, "err.voiceStart");
}

TEST_F(VoicegenStandInTest, AnExitWhileWaitingFailsWithItsStatusAndTheNextRequestStartsAgain) {
    script(
        json::array({json{{"answers", json::array({json{{"lines", json::array()}, {"exit", 3}}})}}, json::object()}));
    auto voice = server();
    EXPECT_EQ(synthesize(*voice, "hello").error, "err.voiceExited status=exit 3");
    EXPECT_EQ(synthesize(*voice, "again").samples, spoken("again"));
    EXPECT_EQ(requests().back()["id"], 2);
}

// A server that no longer reads its input: the write fails with EPIPE, which is the request's error at once (no wait
// for its deadline, no SIGPIPE ending the app).
TEST_F(VoicegenStandInTest, AServerThatStoppedReadingFailsTheRequestAtOnce) {
    script(json::array({json{{"deaf", true}}}));
    auto voice = server();
    try {
        voice->synthesize("hello", "en", "supertonic:F2", 1.05, 0.3, 8, Device::cpu);
        ADD_FAILURE() << "the request was answered";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code(), std::errc::broken_pipe);
    }
    EXPECT_TRUE(voice->isRunning());
    voice->stop();
    EXPECT_TRUE(test::waitFor([&] { return !voice->isRunning(); }));
}

TEST_F(VoicegenStandInTest, NoReadyLineWithinNinetySecondsStopsTheServer) {
    script(json::array({json{{"start", json::array()}}}));
    auto voice = server();
    auto waiting = synthesizing(*voice, "hello");
    ASSERT_TRUE(test::waitFor([&] { return starts().size() == 1; }));
    clock.waitForSleepers(1);
    clock.advance(89s);
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(waiting.done());
    clock.advance(1s);
    EXPECT_EQ(waiting.get().error, "err.voiceStopped");
    const pid_t standIn = starts()[0]["pid"];
    EXPECT_TRUE(test::waitFor([&] { return test::processGone(standIn); }));
    EXPECT_FALSE(voice->isRunning());
}

// Lines that answer nothing change nothing; each reply below fails or answers its own request.
TEST_F(VoicegenStandInTest, RepliesAreReadAsThePartSays) {
    const struct {
        std::vector<std::string> lines;
        VoicegenOutcome outcome;
    } cases[] = {
        {{"stray output", R"({"id":999,"ok":true,"pcm":""})", "[1,2]", "{not json", "", R"({"id":$ID,"ok":true})"},
         {std::nullopt, "err.voiceFailed"}},
        {{R"({"id":$ID,"ok":true,"pcm":"AAAA"})"}, {std::nullopt, "err.voiceFailed"}},
        {{R"({"id":$ID,"ok":true,"pcm":"AAAA!!"})"}, {std::nullopt, "err.voiceFailed"}},
        {{R"({"id":$ID,"ok":true,"pcm":""})"}, {std::vector<float>{}, ""}},
        {{R"({"id":$ID,"ok":true,"pcm":"AACAPw=="})"}, {std::vector<float>{1.0f}, ""}},
        {{R"({"id":$ID.0,"ok":true,"pcm":"AACAPw=="})"}, {std::vector<float>{1.0f}, ""}},
        {{R"({"id":$ID,"ok":false})"}, {std::nullopt, "err.voiceFailed"}},
        {{R"({"id":$ID,"ok":false,"error":"text is required"})"}, {std::nullopt, "text is required"}},
        {{R"({"id":$ID,"error":"no ok"})"}, {std::nullopt, "no ok"}},
    };
    json answers = json::array();
    for (const auto& c : cases) answers.push_back(json{{"lines", c.lines}});
    script(json::array({json{{"answers", answers}}}));
    auto voice = server();
    for (const auto& c : cases) {
        const auto outcome = synthesize(*voice, "hello");
        EXPECT_EQ(outcome.samples, c.outcome.samples) << c.lines.back();
        EXPECT_EQ(outcome.error, c.outcome.error) << c.lines.back();
    }
    EXPECT_EQ(starts().size(), 1u);
}

// Five minutes of speech make a reply line of about 77 MB, more than a 64 MiB line limit would let through.
TEST_F(VoicegenStandInTest, AReplyOfFiveMinutesArrives) {
    script(json::array({json{{"answers", json::array({json{{"samples", 300 * 48000}}})}}}));
    auto voice = server();
    auto task = synthesizing(*voice, "a long chapter");
    ASSERT_TRUE(test::waitFor([&] { return task.done(); }, 60s)) << "the reply was lost";
    const auto outcome = task.get();
    ASSERT_TRUE(outcome.samples) << outcome.error;
    EXPECT_EQ(outcome.samples->size(), 300u * 48000);
}

TEST_F(VoicegenStandInTest, ALongTextTimesOutAfterItsDeadlineWithItsRecordAndTheLateReplyIsSkipped) {
    const std::string hundred(100, 'a');
    json answers = json::array();
    for (int i = 0; i < 5; ++i) answers.push_back(json{{"defer", true}});
    answers.push_back(json::object());
    script(json::array({json{{"answers", answers}}}));
    auto voice = server();
    voice->setIdleMinutes(-1);
    for (std::size_t request = 1; request <= 5; ++request) {
        auto waiting = synthesizing(*voice, hundred);
        ASSERT_TRUE(awaitRequests(request));
        clock.advance(37s);
        std::this_thread::sleep_for(50ms);
        EXPECT_FALSE(waiting.done());
        clock.advance(1s);
        EXPECT_EQ(waiting.get().error, "err.voiceTimeout");
        EXPECT_TRUE(voice->isRunning());
    }
    // 38 s for 100 ÷ 14 s of speech at the normal speed.
    EXPECT_NEAR(capacity.medians().at(CapacityStrain::Task::voice), 38.0 / (100.0 / 14), 1e-9);
    // The late replies come with this one's, and only this one counts.
    EXPECT_EQ(synthesize(*voice, "short").samples, spoken("short"));
}

struct VoicegenIdleCase {
    bool stopped;  // the stand-in is stopped (SIGSTOP) while each request waits
    json answer;
    double deadline;
    std::string error;  // how each request ends: "" for samples
    bool counted;       // five of them make a figure of the voice in the capacity record
};

// In real time: a server that is stopped while it should answer is no slowness of this computer, whether its
// request runs out of time or is answered once it goes on after 1.5 s; a server that works and still runs out of
// time is.
TEST_F(VoicegenStandInTest, TheTimeOfAStoppedServerIsNotCountedAsThisComputersSpeed) {
    for (const auto& [stopped, answer, deadline, error, counted] : {
             VoicegenIdleCase{true, json::object(), 1.5, "err.voiceTimeout", false},
             VoicegenIdleCase{true, json{{"samples", 96000}, {"synth_ms", 1500}}, 30, "", false},
             VoicegenIdleCase{false, json{{"work_ms", 2500}}, 1.5, "err.voiceTimeout", true},
         }) {
        SCOPED_TRACE(answer.dump());
        std::filesystem::remove(modelDir / "starts.jsonl");
        script(json::array({json{{"answers", json::array({answer})}}}));
        capacity.reset(std::nullopt);
        auto voice = server(false, deadline, true);
        voice->setIdleMinutes(-1);
        voice->start(Device::cpu);
        const pid_t pid = starts().at(0)["pid"].get<pid_t>();
        for (int request = 0; request < 5; ++request) {
            testing::internal::CaptureStdout();
            if (stopped) {
                ASSERT_EQ(::kill(pid, SIGSTOP), 0);
            }
            auto waiting = synthesizing(*voice, "two seconds of speech");
            if (stopped && error.empty()) std::this_thread::sleep_for(1500ms);
            if (stopped && !error.empty()) test::waitFor([&] { return waiting.done(); }, 10s);
            if (stopped) {
                ASSERT_EQ(::kill(pid, SIGCONT), 0);
            }
            EXPECT_EQ(waiting.get().error, error);
            const std::string output = testing::internal::GetCapturedStdout();
            EXPECT_EQ(output.find("not counted as this computer's speed") == std::string::npos, counted) << output;
        }
        EXPECT_EQ(capacity.medians().contains(CapacityStrain::Task::voice), counted);
        voice->stopAndWait();
    }
}

TEST_F(VoicegenStandInTest, TheServersTimeGoesToTheVoiceLineAndTheCapacityRecord) {
    auto answers = json::array();
    for (int run = 0; run < 5; ++run) answers.push_back({{"samples", 96000}, {"synth_ms", 1500}});
    answers.push_back({{"samples", 96000}});
    script(json::array({json{{"answers", answers}}}));
    auto voice = server();
    EXPECT_EQ(voice->lastWorked(), std::nullopt);
    for (int run = 0; run < 5; ++run) {
        testing::internal::CaptureStdout();
        const auto outcome = synthesize(*voice, "two seconds");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "[voice] synthesis 1500 ms for 2000 ms at speed 1.05\n");
        EXPECT_EQ(outcome.samples->size(), 96000u);
        EXPECT_EQ(voice->lastWorked(), 1.5);
    }
    EXPECT_NEAR(capacity.medians().at(CapacityStrain::Task::voice), 0.75, 1e-9);
    // A reply without the server's time leaves none, not the one before.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(synthesize(*voice, "two seconds").samples);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(voice->lastWorked(), std::nullopt);
}

TEST_F(VoicegenStandInTest, StopDuringASynthesisFailsItAndEndsTheServer) {
    script(json::array({json{{"answers", json::array({json{{"defer", true}}})}}}));
    auto voice = server();
    auto waiting = synthesizing(*voice, "hello");
    ASSERT_TRUE(awaitRequests(1));
    voice->stop();
    EXPECT_EQ(waiting.get().error, "err.voiceStopped");
    const pid_t standIn = starts()[0]["pid"];
    EXPECT_TRUE(test::waitFor([&] { return test::processGone(standIn); }));
    EXPECT_FALSE(voice->isRunning());
    voice->stop();  // nothing runs: nothing happens
}

TEST_F(VoicegenStandInTest, StopAndWaitReturnsOnlyOnceTheServerHasEnded) {
    script(json::array({json::object()}));
    auto voice = server();
    EXPECT_TRUE(synthesize(*voice, "hello").samples);
    const pid_t standIn = starts()[0]["pid"];
    voice->stopAndWait();
    EXPECT_TRUE(test::processGone(standIn));
    EXPECT_FALSE(voice->isRunning());
    voice->stopAndWait();  // nothing runs: returns at once
}

TEST_F(VoicegenStandInTest, ACallersStopEndsOnlyItsOwnWait) {
    script(
        json::array({json{{"answers", json::array({json{{"defer", true}}, json{{"defer", true}}, json::object()})}}}));
    auto voice = server();
    auto given = synthesizing(*voice, "given up");
    ASSERT_TRUE(awaitRequests(1));
    auto kept = synthesizing(*voice, "kept");
    ASSERT_TRUE(awaitRequests(2));
    given.cancel();
    EXPECT_EQ(given.get().error, "cancelled");
    EXPECT_EQ(synthesize(*voice, "third").samples, spoken("third"));
    EXPECT_EQ(kept.get().samples, spoken("kept"));
}

TEST_F(VoicegenStandInTest, TheIdleStopCountsZeroAsOneMinuteNeverBelowZeroAndNotWhileARequestWaits) {
    script(json::array(
        {json{{"answers", json::array({json::object(), json{{"defer", true}}, json::object()})}}, json::object()}));
    auto voice = server(false, 1000);
    voice->setIdleMinutes(0);
    EXPECT_TRUE(synthesize(*voice, "hello").samples);
    clock.advance(59s);
    std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(voice->isRunning());
    // A request still waits when the minute is up: the server stays.
    auto waiting = synthesizing(*voice, "slow");
    ASSERT_TRUE(awaitRequests(2));
    clock.advance(61s);
    std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(voice->isRunning());
    EXPECT_EQ(synthesize(*voice, "flush").samples, spoken("flush"));  // answers the waiting one too
    EXPECT_EQ(waiting.get().samples, spoken("slow"));
    clock.advance(60s);
    EXPECT_TRUE(test::waitFor([&] { return !voice->isRunning(); }));

    voice->setIdleMinutes(-1);
    EXPECT_TRUE(synthesize(*voice, "hello").samples);
    clock.advance(24h);
    std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(voice->isRunning());
    // A new value reaches the running server at once.
    voice->setIdleMinutes(2);
    clock.advance(119s);
    std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(voice->isRunning());
    clock.advance(1s);
    EXPECT_TRUE(test::waitFor([&] { return !voice->isRunning(); }));
}

// The server ended, but a child of its own keeps its output open, so its end has not been handled: the next
// request starts a new server, and the request written to the old one fails at once with the old one's status.
TEST_F(VoicegenStandInTest, ARequestAfterAnUnhandledEndStartsAnewAndTheOldWaitersFailAtOnce) {
    script(json::array({json{{"answers", json::array({json{{"lines", json::array()}, {"hold", true}, {"exit", 5}}})}},
                        json::object()}));
    auto voice = server();
    auto orphaned = synthesizing(*voice, "lost");
    ASSERT_TRUE(awaitRequests(1));
    ASSERT_TRUE(test::waitFor([&] { return !voice->isRunning(); }));
    EXPECT_EQ(synthesize(*voice, "next").samples, spoken("next"));
    ASSERT_TRUE(test::waitFor([&] { return orphaned.done(); })) << "the old waiter waits for its deadline";
    EXPECT_EQ(orphaned.get().error, "err.voiceExited status=exit 5");
    EXPECT_EQ(starts().size(), 2u);
    // The old server's end, handled once the drain limit has passed, changes nothing for the new one.
    clock.advance(Subprocess::drainLimit);
    std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(voice->isRunning());
    EXPECT_EQ(synthesize(*voice, "still").samples, spoken("still"));
}

TEST_F(VoicegenStandInTest, AMissingProgramIsReportedByName) {
    auto hooks = VoicegenHooks::standard();
    hooks.binary = [] { return std::optional<std::filesystem::path>(); };
    hooks.clock = &clock;
    VoicegenServer voice(modelDir, cacheDir, false, capacity, hooks);
    const auto outcome = voicegenOutcome([&] { return voice.mark({0.5f}, {}); });
    EXPECT_EQ(outcome.error, "err.helperMissing name=voicegen_server");
}

// The programs of this test's process tree called `name` (as the kernel shortens it).
std::vector<pid_t> voicegenProcesses(const std::string& name) {
    std::vector<pid_t> found;
    for (const pid_t pid : ProcessUsageMonitor::tree(getpid())) {
        std::string command;
        std::getline(std::ifstream("/proc/" + std::to_string(pid) + "/comm"), command);
        if (command == name) found.push_back(pid);
    }
    return found;
}

// What the test model's watermark generator adds to every sample: the payload's bits read as a number, 2^-18 each.
float voicegenMarkOffset() {
    double value = 0;
    for (const int bit : AudioSeal::message()) value = value * 2 + bit;
    return static_cast<float>(value / (1 << 18));
}

// Whether `marked` is `original` with the test generator's change, away from the ends that resampling touches.
testing::AssertionResult carriesTheTestMark(const std::vector<float>& original, const std::vector<float>& marked) {
    if (marked.size() != original.size())
        return testing::AssertionFailure() << marked.size() << " samples for " << original.size();
    for (std::size_t i = 1000; i + 1000 < original.size(); ++i) {
        if (std::abs(marked[i] - original[i] - voicegenMarkOffset()) > 1e-3)
            return testing::AssertionFailure() << "sample " << i << " changed by " << marked[i] - original[i];
    }
    return testing::AssertionSuccess();
}

// The client with the real server behind the real soloexec, over the test voice model; deadlines and the idle stop
// on a manual clock.
class VoicegenRealTest : public testing::Test {
protected:
    ~VoicegenRealTest() override { Subprocess::terminateAll(); }

    std::unique_ptr<VoicegenServer> server(bool markOnly = false,
                                           const std::filesystem::path& model = test::testGraphsDir() / "voice" /
                                                                                "supertonic-3") {
        auto hooks = VoicegenHooks::standard();
        hooks.clock = &clock;
        return std::make_unique<VoicegenServer>(model, folder / "cache", markOnly, capacity, std::move(hooks));
    }

    static Task<std::vector<float>> speaking(VoicegenServer& voice, std::string text, Device device = Device::cpu) {
        return Task<std::vector<float>>::spawn([&voice, text, device](std::stop_token stop) {
            return voice.synthesize(text, "en", "supertonic:M3", 1.0, 0.2, 4, device, stop);
        });
    }

    test::TempDir folder;
    ManualClock clock;
    LocalCapacity capacity{clock};
};

TEST_F(VoicegenRealTest, TwoSynthesesShareOneServerAndAGpuRequestRestartsIt) {
    auto voice = server();
    auto first = speaking(*voice, "Hello there.");
    auto second = speaking(*voice, "How are you today?");
    EXPECT_FALSE(first.get().empty());
    EXPECT_FALSE(second.get().empty());
    const auto servers = voicegenProcesses("voicegen_server");
    ASSERT_EQ(servers.size(), 1u);
    EXPECT_EQ(voicegenProcesses("soloexec").size(), 1u) << "the server runs behind soloexec";
    EXPECT_EQ(voice->runningDevice(), "cpu");

    EXPECT_FALSE(speaking(*voice, "On another device.", Device::gpu).get().empty());
    const auto restarted = voicegenProcesses("voicegen_server");
    ASSERT_EQ(restarted.size(), 1u);
    EXPECT_NE(restarted[0], servers[0]);
    EXPECT_TRUE(test::processGone(servers[0]));
    EXPECT_EQ(voice->runningDevice(), "cpu") << "no GPU here: the server says so";
}

TEST_F(VoicegenRealTest, StopDuringASynthesisAndTerminateAllLeaveNothingRunning) {
    auto voice = server();
    voice->start(Device::cpu);
    // A long text keeps the server busy while it is stopped.
    std::string chapter;
    for (int i = 0; i < 40; ++i) chapter += "This sentence is one of many that the server must speak. ";
    auto waiting = speaking(*voice, chapter);
    std::this_thread::sleep_for(100ms);
    voice->stop();
    const auto outcome = voicegenOutcome([&] { return waiting.get(); });
    EXPECT_TRUE(outcome.error == "err.voiceStopped" || outcome.samples) << outcome.error;
    EXPECT_TRUE(test::waitFor([] { return voicegenProcesses("voicegen_server").empty(); }));

    EXPECT_FALSE(speaking(*voice, "Once more.").get().empty());
    ASSERT_EQ(voicegenProcesses("voicegen_server").size(), 1u);
    Subprocess::terminateAll();
    EXPECT_TRUE(voicegenProcesses("voicegen_server").empty());
    // soloexec has ended; it stays listed as a zombie until the exit watcher's thread reaps it.
    EXPECT_TRUE(test::waitFor([] { return voicegenProcesses("soloexec").empty(); }));
    EXPECT_TRUE(test::waitFor([&] { return !voice->isRunning(); }));
}

TEST_F(VoicegenRealTest, TheIdleStopRunsOnTheClock) {
    auto voice = server();
    voice->setIdleMinutes(0);
    EXPECT_FALSE(speaking(*voice, "Hello.").get().empty());
    clock.advance(59s);
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(voice->isRunning());
    clock.advance(1s);
    EXPECT_TRUE(test::waitFor([&] { return !voice->isRunning(); }));
    EXPECT_TRUE(test::waitFor([] { return voicegenProcesses("voicegen_server").empty(); }));

    voice->setIdleMinutes(-1);
    EXPECT_FALSE(speaking(*voice, "Hello again.").get().empty());
    clock.advance(24h);
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(voice->isRunning());
}

// The real server stopped (SIGSTOP) in real time, with a deadline of 1.2 s: five requests run out of time and none
// counts as this computer's speed; once it goes on it speaks again, after the requests it still had.
TEST_F(VoicegenRealTest, AStoppedServersDeadlinesAreNoSlownessAndItSpeaksOnceItGoesOn) {
    auto deadline = std::make_shared<std::atomic<double>>(1.2);
    auto hooks = VoicegenHooks::standard();
    hooks.sentenceTime = [deadline](std::size_t) { return deadline->load(); };
    VoicegenServer voice(test::testGraphsDir() / "voice" / "supertonic-3", folder / "cache", false, capacity, hooks);
    voice.setIdleMinutes(-1);
    voice.start(Device::cpu);
    const auto servers = voicegenProcesses("voicegen_server");
    ASSERT_EQ(servers.size(), 1u);
    ASSERT_EQ(::kill(servers[0], SIGSTOP), 0);
    for (int run = 0; run < 5; ++run)
        EXPECT_EQ(
            voicegenOutcome([&] { return speaking(voice, "A sentence that must wait for its voice.").get(); }).error,
            "err.voiceTimeout");
    ASSERT_EQ(::kill(servers[0], SIGCONT), 0);
    deadline->store(120);
    EXPECT_FALSE(capacity.medians().contains(CapacityStrain::Task::voice));
    EXPECT_FALSE(capacity.verdict());
    EXPECT_FALSE(speaking(voice, "Hello again.").get().empty());
}

// The "[voice]" line gives the server's own time and the audio's length; the capacity record divides them.
TEST_F(VoicegenRealTest, TheServersTimeReachesTheVoiceLineAndTheCapacityRecord) {
    auto voice = server();
    std::vector<double> figures;
    for (int run = 0; run < 5; ++run) {
        testing::internal::CaptureStdout();
        const auto samples = speaking(*voice, "A sentence of a few seconds, spoken by the test voice.").get();
        const auto line = testing::internal::GetCapturedStdout();
        long long workMs = 0, audioMs = 0;
        double speed = 0;
        ASSERT_EQ(
            std::sscanf(line.c_str(), "[voice] synthesis %lld ms for %lld ms at speed %lf", &workMs, &audioMs, &speed),
            3)
            << line;
        EXPECT_EQ(speed, 1.0);
        EXPECT_EQ(audioMs, static_cast<long long>(samples.size() * 1000 / 48000));
        ASSERT_GE(audioMs, 1000) << "too short to be recorded";
        figures.push_back(static_cast<double>(workMs) / (static_cast<double>(audioMs) / 1.05));
    }
    std::sort(figures.begin(), figures.end());
    EXPECT_NEAR(capacity.medians().at(CapacityStrain::Task::voice), figures[2], 0.01);
}

TEST_F(VoicegenRealTest, AMarkOnlyServerMarksAndServesTheCloudVoice) {
    // The marking folder holds only the generator, one whose change shows the payload it was given.
    const auto model = folder / "marker";
    std::filesystem::create_directories(model / "watermark");
    std::filesystem::copy_file(test::testGraphsDir() / "audioseal_generator_16bits.onnx",
                               model / "watermark" / "audioseal_generator_16bits.onnx");
    auto marker = server(true, model);
    const auto tone = test::sine(440, 48000, 1, 0.3);
    std::vector<float> quiet(tone.begin(), tone.end());
    EXPECT_TRUE(carriesTheTestMark(quiet, marker->mark(quiet, {})));
    // Marking asks for the processor alone, and the server it starts does not speak.
    EXPECT_EQ(voicegenOutcome([&] { return marker->synthesize("Hi.", "en", "F1", 1, 0, 4, Device::cpu); }).error,
              "only marking: Supertonic is not loaded");

    test::FakeCloud cloud;
    cloud.serveVoice();
    CloudAccess::set(cloud.base(), cloud.addSession("ada@example.com"));
    const auto plain = CloudVoice::prepare(
        CloudVoice::samples(test::FakeCloud::pcm16(test::FakeCloud::toneSpeech("Hello there.", 24000))), 24000, 1);
    const auto spoken = CloudVoice::speak("Hello there.", "en", "supertonic:F1", 1, 0.25, *marker, 30, {}, clock);
    CloudAccess::set("", std::nullopt);
    EXPECT_TRUE(carriesTheTestMark(plain, spoken));
}

}  // namespace
}  // namespace tolvex
