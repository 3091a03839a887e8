#pragma once

#include <atomic>
#include <deque>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "App/AppPaths.hpp"
#include "App/DebugLog.hpp"
#include "Tolvex/InterpreterService/InterpreterFixture.hpp"

namespace tolvex::test {

// How the stand-in model answers one request: a text or none, after a delay on the test clock, or a failure.
struct ModelReply {
    std::optional<std::string> text;
    Clock::Duration delay{};
    bool fails = false;
    bool cutOff = false;  // the local model's translation was cut off again
};

// One request the stand-in model got.
struct ModelCall {
    std::string text;
    bool local = false;
    Clock::Instant at;
};

// The answer of the model road with these (source, translation, done) sentences.
inline std::string replyOf(const std::vector<std::tuple<std::string, std::string, bool>>& sentences) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& [source, translation, done] : sentences)
        list.push_back({{"source", source}, {"translation", translation}, {"done", done}});
    return nlohmann::json{{"sentences", list}}.dump();
}

// A run whose pumps recognise with the scripted recogniser and translate on the model road (the local road when asked)
// with a scripted model in place of both model calls, in virtual time, with the debug log on. Once the script is used
// up the model answers `fallback`.
class PumpFixture : public InterpreterFixture {
protected:
    PumpFixture() { prepare(); }

    void prepare(const SettingsMap& settings = {}, bool cloudRecognizer = false) {
        switches({{"TOLVEX_DEBUG", "1"}, {"XDG_STATE_HOME", (dir / "state").string()}});
        recognizer = std::make_shared<ScriptedRecognizer>(cloudRecognizer, &time);
        build(settings);
        {
            std::lock_guard lock(mutex);
            replies.clear();
            calls.clear();
        }
        service->pumps = true;
        service->debugProvider.set("cloud");
        service->translation().interpretForTesting = [this](const std::string& text, bool local, std::stop_token stop) {
            ModelReply reply{fallback};
            {
                std::lock_guard lock(mutex);
                calls.push_back({text, local, time.now()});
                if (!replies.empty()) {
                    reply = replies.front();
                    replies.pop_front();
                }
            }
            if (reply.delay > Clock::Duration::zero()) {
                ++sleeping;
                struct Woken {
                    std::atomic<int>& sleeping;
                    ~Woken() { --sleeping; }
                } woken{sleeping};
                time.sleepFor(reply.delay, stop);
            }
            if (reply.fails) throw ModelError("the model broke down");
            if (reply.cutOff) throw ModelError::keyed("err.localCutOff");
            return reply.text;
        };
    }

    void answers(std::vector<ModelReply> next) {
        std::lock_guard lock(mutex);
        replies.insert(replies.end(), next.begin(), next.end());
    }
    std::vector<ModelCall> asked() {
        std::lock_guard lock(mutex);
        return calls;
    }

    // settle() that also waits while a turn waits for its model call but the call does not sleep on the clock: the
    // call runs on a thread of the time-out race, which the service does not count among its workers.
    void settleTurns() {
        const auto limit = std::chrono::steady_clock::now() + 20s;
        for (;;) {
            const std::size_t ran = main->drain();
            const std::size_t asleep = time.sleeperCount();
            const std::size_t workers = service->run().activeWorkers() + service->speech().activeWorkers();
            if (ran == 0 && asleep >= workers + sleeping && (!service->llmBusy() || sleeping > 0)) return;
            ASSERT_LT(std::chrono::steady_clock::now(), limit) << "the service's workers never settled";
            std::this_thread::sleep_for(200us);
        }
    }

    // pass() in steps, each followed by settleTurns().
    void elapse(Clock::Duration duration, Clock::Duration step = 50ms) {
        settleTurns();
        for (Clock::Duration done{}; done < duration; done += step) {
            pass(step, step);
            settleTurns();
        }
    }

    // A phrase of `seconds` of tone between pauses.
    void phrase(double seconds = 1, bool throughMic = false) {
        hear(silenceOf(16000), throughMic);
        hear(toneOf(static_cast<std::size_t>(seconds * 16000)), throughMic);
        hear(silenceOf(16000), throughMic);
        settleTurns();
    }

    // One phrase heard and recognised as `text`.
    void say(const std::string& text, bool throughMic = false) {
        recognizer->script({ScriptedRecognizer::Answer(text)});
        phrase(1, throughMic);
    }

    // Translation goes to the local model from now on.
    void useLocalModel() { service->debugProvider.set("local"); }

    std::vector<std::string> translations() const {
        std::vector<std::string> texts;
        for (const auto& sentence : service->sentences()) texts.push_back(sentence.translation);
        return texts;
    }

    std::string log() const {
        std::ifstream file(AppPaths::logs() / debugLogFileName);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    std::mutex mutex;
    std::deque<ModelReply> replies;       // guarded by mutex
    std::vector<ModelCall> calls;         // guarded by mutex
    std::optional<std::string> fallback;  // the answer once the script is used up
    std::atomic<int> sleeping = 0;        // model calls that sleep on the clock
};

}  // namespace tolvex::test
