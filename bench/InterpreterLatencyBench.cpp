// bench_interpreter_latency [phrases]: what the interpreter itself adds between hearing a phrase and speaking its
// translation, on the set-up of its end-to-end tests: a microphone over the monitor of sink "two" of the tests'
// private PulseAudio hears sentences spoken by espeak-ng, the recogniser is the forwarder (as whisper-server) to a
// scripted stand-in in this process, the cloud translator is FakeChatServer, the voice is the real voicegen_server
// on the test voice model and plays through the real outsound. Each phrase is played once the translation of the one
// before has been spoken, and three seconds after (the voice has played out by then), so that nothing queues. Per
// phrase, in milliseconds from the moment the segmenter closed it (E) to the voice's speaking mark for its
// translation (S), set as its samples go to outsound:
//   to recogniser     until the recognition request arrives at the stand-in
//   recogniser        the stand-in's handling (busy)
//   to translator     from the recognition's answer until the chat request arrives
//   translator        FakeChatServer's handling (busy)
//   to voice          from the chat answer until the voice is asked for the first piece
//   voice             the voice's call less the server's own time (soloexec, pipes, encoding)
//   synthesis         voicegen_server's "synth_ms" (busy)
//   hand-over         from the voice's samples until they are handed to outsound
//   overhead          (S - E) less the busy times, the goal being at most 20 ms
// Prints every phrase, the medians, each of our stages' share of the overhead before the hand-over, and the hand-over
// apart. The stand-ins answer at once: what their answers spend in sockets and the forwarder counts as ours. The main
// queue is Qt's and its event loop runs each job as it is posted, as in the app.
#include <QApplication>
#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.hpp"
#include "InterpreterService/InterpreterSpeech.hpp"
#include "SpeechOutput/VoicegenServer.hpp"
#include "State/QtMainQueue.hpp"
#include "Tolvex/InterpreterService/InterpreterEndToEnd.hpp"

namespace tolvex::test {
namespace {

using namespace std::chrono_literals;
using Wall = std::chrono::system_clock;

constexpr double goalMs = 20;
constexpr std::chrono::milliseconds turn{5};
int phrases = 10;

double msBetween(Wall::time_point from, Wall::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Distinct sentences, so that the translator's answer for each names that one only.
std::vector<SpokenSentence> script(int count) {
    std::vector<SpokenSentence> sentences;
    for (int at = 1; at <= count; ++at)
        sentences.push_back({"The train to the mountains leaves at " + std::to_string(at) + " o'clock.",
                             "Поезд в горы отходит в " + std::to_string(at) + " часов."});
    return sentences;
}

// One call of the local voice: when it was asked, when it answered and the server's own milliseconds.
struct VoiceCall {
    Wall::time_point began;
    Wall::time_point ended;
    double synthMs = 0;
};

struct Stages {
    double toRecogniser, recogniser, toTranslator, translator, toVoice, voice, synthesis, handOver, overhead;
};

class InterpreterLatency : public InterpreterEndToEnd {
public:
    InterpreterLatency() : InterpreterEndToEnd(script(phrases)) {
        pulse.pactl({"load-module", "module-remap-source", "master=two.monitor", "source_name=mic"});
        MainQueue::install(std::make_shared<QtMainQueue>());
        build({{"interpreterTtsEnabled", true}, {"interpreterProvider", "local"}}, true);
        // The recognition stays local and the translations go to the stand-in cloud, as a development run forces them.
        service->debugProvider.set("cloud");
        auto voice = service->speech().localVoice;
        service->speech().localVoice = [this, voice](const std::string& text, const std::string& lang,
                                                     const std::string& name, double speed, double pause, int steps,
                                                     Supertonic::Device device, std::stop_token stop) {
            const auto began = Wall::now();
            auto samples = voice(text, lang, name, speed, pause, steps, device, stop);
            const VoiceCall call{began, Wall::now(), state->models().supertonic().lastWorked().value_or(0) * 1000};
            std::lock_guard lock(voiceMutex_);
            voiceCalls_.push_back(call);
            return samples;
        };
        QObject::connect(&service->speech(), &InterpreterSpeech::speakingChanged, [this] {
            if (service->speech().speaking()) speakingAt_.push_back(Wall::now());
        });
    }
    // The voice's calls note into this object: they end before it goes.
    ~InterpreterLatency() override {
        if (service) service->stop();
    }

    // A turn is the event loop for a few milliseconds: a job posted meanwhile runs at once, as in the app.
    void serve() override {
        QEventLoop loop;
        QTimer::singleShot(turn, &loop, &QEventLoop::quit);
        loop.exec();
    }
    void rest() override {}

    void TestBody() override {
        ASSERT_TRUE(state->models().supertonicModels().isInstalled());
        const auto files = spoken();
        service->start("mic:mic", "en", "ru");
        ASSERT_TRUE(runUntil([&] {
            return service->status() == InterpreterService::Status::listening && service->micRunning();
        })) << service->message().value_or("");
        for (std::size_t at = 0; at < files.size(); ++at) {
            ASSERT_TRUE(playApart({files[at]}, "two", 0));
            ASSERT_TRUE(allSaid(at + 1)) << "done " << done().size() << ", recognitions " << recognitions();
            runUntil([] { return false; }, 3s);
        }
        report();
    }

private:
    // The stages of the phrase closed at `end`; none when one of its marks is missing.
    std::optional<Stages> stagesOf(Wall::time_point end) {
        const auto speaking = std::ranges::find_if(speakingAt_, [&](auto at) { return at > end; });
        const auto recognitions = recognitionTimes();
        const auto recognition = std::ranges::find_if(recognitions, [&](auto& h) { return h.arrived > end; });
        if (speaking == speakingAt_.end() || recognition == recognitions.end()) return std::nullopt;
        double translatorBusy = 0;
        std::optional<Handling> translation;
        for (const auto& handling : translationTimes())
            if (handling.arrived > recognition->answered && handling.answered < *speaking) {
                translatorBusy += msBetween(handling.arrived, handling.answered);
                translation = handling;
            }
        std::optional<VoiceCall> voice;
        {
            std::lock_guard lock(voiceMutex_);
            for (const auto& call : voiceCalls_)
                if (translation && call.began > translation->answered && call.ended < *speaking && !voice) voice = call;
        }
        if (!translation || !voice) return std::nullopt;
        Stages stages{};
        stages.toRecogniser = msBetween(end, recognition->arrived);
        stages.recogniser = msBetween(recognition->arrived, recognition->answered);
        stages.toTranslator = msBetween(recognition->answered, translation->arrived);
        stages.translator = msBetween(translation->arrived, translation->answered);
        stages.toVoice = msBetween(translation->answered, voice->began);
        stages.voice = msBetween(voice->began, voice->ended) - voice->synthMs;
        stages.synthesis = voice->synthMs;
        stages.handOver = msBetween(voice->ended, *speaking);
        stages.overhead = msBetween(end, *speaking) - stages.recogniser - translatorBusy - stages.synthesis;
        return stages;
    }

    void report() {
        std::vector<Stages> all;
        std::printf(
            "phrase  to-recogniser recogniser to-translator translator to-voice voice synthesis hand-over "
            "overhead (ms)\n");
        int number = 0;
        for (const auto& [id, end] : service->lagWatch().heardAt()) {
            ++number;
            const auto stages = stagesOf(end);
            if (!stages) {
                std::printf("%6d  (a mark is missing)\n", number);
                continue;
            }
            all.push_back(*stages);
            std::printf("%6d  %13.1f %10.1f %13.1f %10.1f %8.1f %5.1f %9.1f %9.1f %8.1f\n", number,
                        stages->toRecogniser, stages->recogniser, stages->toTranslator, stages->translator,
                        stages->toVoice, stages->voice, stages->synthesis, stages->handOver, stages->overhead);
        }
        ASSERT_FALSE(all.empty());
        const auto median = [&](double Stages::*field) {
            std::vector<double> values;
            for (const auto& stages : all) values.push_back(stages.*field);
            return bench::median(values);
        };
        const struct {
            const char* name;
            double Stages::*field;
        } ours[] = {{"to recogniser", &Stages::toRecogniser},
                    {"to translator", &Stages::toTranslator},
                    {"to voice", &Stages::toVoice},
                    {"voice", &Stages::voice}};
        double before = 0;
        for (const auto& stage : ours) before += median(stage.field);
        std::printf(
            "medians over %zu phrases: overhead %.1f ms (goal: at most %.0f ms, %s); busy: recogniser %.1f, "
            "translator %.1f, synthesis %.1f ms\n",
            all.size(), median(&Stages::overhead), goalMs, median(&Stages::overhead) <= goalMs ? "met" : "missed",
            median(&Stages::recogniser), median(&Stages::translator), median(&Stages::synthesis));
        std::printf("before the hand-over, %.1f ms:", before);
        for (const auto& stage : ours)
            std::printf(" %s %.1f ms (%.0f %%)", stage.name, median(stage.field),
                        before > 0 ? 100 * median(stage.field) / before : 0.0);
        std::printf("\nhand-over to outsound: %.1f ms\ncores: %u\n", median(&Stages::handOver),
                    std::thread::hardware_concurrency());
    }

    std::mutex voiceMutex_;
    std::vector<VoiceCall> voiceCalls_;         // guarded by voiceMutex_
    std::vector<Wall::time_point> speakingAt_;  // main thread only
};

}  // namespace
}  // namespace tolvex::test

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (argc > 1) tolvex::test::phrases = std::max(1, std::atoi(argv[1]));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    testing::RegisterTest("InterpreterLatency", "Bench", nullptr, nullptr, __FILE__, __LINE__,
                          []() -> testing::Test* { return new tolvex::test::InterpreterLatency(); });
    return RUN_ALL_TESTS();
}
