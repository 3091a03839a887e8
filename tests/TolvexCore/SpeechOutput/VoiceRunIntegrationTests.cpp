// The voice unit of the speed check with the real voicegen_server behind soloexec, over the test voice model.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Concurrency/ManualClock.hpp"
#include "Localization/ModelError.hpp"
#include "Processes/Subprocess.hpp"
#include "SpeechOutput/VoiceRun.hpp"
#include "support/ProcessWatch.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

// What the run asked of its server, in order.
struct VoiceRunCalls {
    // One synthesize call without its stop token. The defaulted comparison checks all six fields
    // at once and compares the doubles exactly, so 1.05 and 0.3 must arrive unrounded.
    struct Spoken {
        std::string text, lang, voice;
        double speed = 0, pause = 0;
        int steps = 0;
        EngineDevice device = EngineDevice::cpu;
        bool operator==(const Spoken&) const = default;
    };
    std::vector<std::string> steps;  // "start cpu", "stop"
    std::vector<Spoken> spoken;
};

// The real client, writing down the run's calls before it makes them; its start can fail once the server runs.
class NotedVoicegen final : public VoicegenServer {
public:
    NotedVoicegen(const std::filesystem::path& model, const std::filesystem::path& cache, LocalCapacity& capacity,
                  VoicegenHooks hooks, std::shared_ptr<VoiceRunCalls> calls, bool failAfterStart)
        : VoicegenServer(model, cache, false, capacity, std::move(hooks)),
          calls_(std::move(calls)),
          failAfterStart_(failAfterStart) {}

    // The step is noted first, so a start that throws is still listed. The added error comes only
    // after the real start has returned, when there is a running server to clean up.
    void start(Supertonic::Device device, std::stop_token stop) override {
        calls_->steps.push_back(device == EngineDevice::gpu ? "start gpu" : "start cpu");
        VoicegenServer::start(device, stop);
        if (failAfterStart_) throw ModelError("the model did not load");
    }
    std::vector<float> synthesize(const std::string& text, const std::string& lang, const std::string& voice,
                                  double speed, double pause, int steps, Supertonic::Device device,
                                  std::stop_token stop) override {
        calls_->spoken.push_back({text, lang, voice, speed, pause, steps, device});
        return VoicegenServer::synthesize(text, lang, voice, speed, pause, steps, device, stop);
    }
    // Every call is noted, even one made when nothing runs, so a second stop would show as an
    // extra step. A stop made by the base class's destructor would not be listed, because this
    // override is out of reach by then.
    void stop() override {
        calls_->steps.push_back("stop");
        VoicegenServer::stop();
    }

private:
    // Shared with the fixture, because the server is handed over to the run and the test still
    // reads the record after a failed open.
    std::shared_ptr<VoiceRunCalls> calls_;
    bool failAfterStart_;
};

class VoiceRunTest : public testing::Test {
protected:
    // This body runs before the members are destroyed, so children left by a test that ended early
    // are gone before the temporary folder, clock and capacity are.
    ~VoiceRunTest() override { Subprocess::terminateAll(); }

    std::unique_ptr<VoicegenServer> server(bool failAfterStart = false,
                                           const std::filesystem::path& model = test::testGraphsDir() / "voice" /
                                                                                "supertonic-3") {
        auto hooks = VoicegenHooks::standard();
        // No test here advances this clock, so a deadline or idle stop that waits on it cannot end
        // the server mid-run, however slow the machine is.
        hooks.clock = &clock;
        return std::make_unique<NotedVoicegen>(model, folder / "cache", capacity, std::move(hooks), calls,
                                               failAfterStart);
    }

    test::TempDir folder;
    ManualClock clock;
    // Built on the clock, so it must stay declared after it.
    LocalCapacity capacity{clock};
    std::shared_ptr<VoiceRunCalls> calls = std::make_shared<VoiceRunCalls>();
};

// The expected phrase is the index modulo 6: unit 5 speaks phrase 5, unit 6 starts over at 0, and
// 13 = 2 × 6 + 1 speaks phrase 1.
TEST_F(VoiceRunTest, EachUnitSpeaksItsPhraseInTheDefaultVoiceOnTheRunsDevice) {
    // Unit index and the phrase it speaks.
    const std::vector<std::pair<int, std::size_t>> units{{0, 0}, {1, 1}, {5, 5}, {6, 0}, {7, 1}, {13, 1}};
    for (const auto device : {EngineDevice::cpu, EngineDevice::gpu}) {
        SCOPED_TRACE(device == EngineDevice::gpu ? "gpu" : "cpu");
        *calls = {};
        auto run = VoiceRun::open(server(), device);
        EXPECT_EQ(run->scale(), 1);
        EXPECT_TRUE(run->server().isRunning());
        for (const auto& [index, phrase] : units) run->run(index, {});
        // A wrong count must end the test here, since the loop below indexes spoken by unit.
        ASSERT_EQ(calls->spoken.size(), units.size());
        for (std::size_t i = 0; i < units.size(); ++i) {
            const auto phrase = std::string(DeviceDiagnostics::phrases[units[i].second]);
            // The device compared is the one asked for, not the one the server reports.
            EXPECT_EQ(calls->spoken[i], (VoiceRunCalls::Spoken{phrase, "en", "supertonic:F1", 1.05, 0.3, 8, device}))
                << "unit " << units[i].first;
        }
        run->close();
        // One start and one stop for all six units: they share a single server.
        EXPECT_EQ(calls->steps,
                  (std::vector<std::string>{device == EngineDevice::gpu ? "start gpu" : "start cpu", "stop"}));
        EXPECT_TRUE(test::waitFor([] { return test::runningChildren().empty(); }));
    }
}

// A start that fails once the server runs, or because the model folder is not there: the server is stopped before
// the error reaches the caller, and nothing of it is left running.
TEST_F(VoiceRunTest, AFailedStartStopsTheServerBeforeTheErrorPassesOn) {
    const struct {
        const char* name;
        bool failAfterStart;
        std::filesystem::path model;
    } cases[] = {
        {"failing after the start", true, test::testGraphsDir() / "voice" / "supertonic-3"},
        {"without a model", false, folder / "missing"},
    };
    for (const auto& failure : cases) {
        SCOPED_TRACE(failure.name);
        *calls = {};
        // A throwing open returns no run to close, so the stop expected below has to come from
        // open itself.
        EXPECT_THROW(VoiceRun::open(server(failure.failAfterStart, failure.model), EngineDevice::cpu), ModelError);
        EXPECT_EQ(calls->steps, (std::vector<std::string>{"start cpu", "stop"}));
        EXPECT_TRUE(test::waitFor([] { return test::runningChildren().empty(); }));
    }
}

}  // namespace
}  // namespace tolvex
