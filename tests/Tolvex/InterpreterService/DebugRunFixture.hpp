#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Concurrency/Task.hpp"
#include "InterpreterService/InterpreterDebugRun.hpp"
#include "Tolvex/InterpreterService/SessionFixture.hpp"
#include "support/SpokenAudio.hpp"

namespace tolvex::test {

// The development run over a spoken file, in virtual time.
class DebugRunFixture : public SessionFixture {
protected:
    // Runs the development run on a worker while virtual time passes; what it printed. Time stands still while a
    // model call runs: the call is on a thread of its own, which the service does not count among its workers.
    std::string run(const std::string& provider = "local") {
        testing::internal::CaptureStdout();
        InterpreterDebugRun debugRun(*service, state->models(), state->records());
        debugRun.demo = demo;
        auto worker = Task<void>::spawn([&](std::stop_token stop) { debugRun.run(spoken.wav, "ru", provider, stop); });
        const auto limit = std::chrono::steady_clock::now() + 60s;
        while (!worker.done()) {
            main->drain();
            if (modelCalls == 0 &&
                time.sleeperCount() >= service->run().activeWorkers() + service->speech().activeWorkers() + 1)
                time.advance(20ms);
            if (std::chrono::steady_clock::now() > limit) break;
            std::this_thread::sleep_for(50us);
        }
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(worker.done()) << "the run never ended";
        worker.get();
        return printed;
    }

    // The real pumps run, and the model roads answer with `answer` of the text they were given and the road.
    void translateWith(std::function<std::optional<std::string>(const std::string& text, bool local)> answer) {
        service->pumps = true;
        service->translation().interpretForTesting = [this, answer = std::move(answer)](const std::string& text,
                                                                                        bool local, std::stop_token) {
            ++modelCalls;
            struct Done {
                std::atomic<int>& calls;
                ~Done() { --calls; }
            } done{modelCalls};
            return answer(text, local);
        };
    }

    void expectRestored() {
        EXPECT_FALSE(service->debugNoCapture());
        EXPECT_FALSE(service->debugProvider());
        EXPECT_FALSE(service->debugLatency());
    }

    const SpokenAudio spoken = SpokenAudio::make(dir.path(), "Good morning to everyone here.", 0.5);
    std::atomic<int> modelCalls = 0;
    std::shared_ptr<DemoTimeline> demo;  // the demo recording the run writes into
};

}  // namespace tolvex::test
