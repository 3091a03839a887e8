#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "App/HelperBinaries.hpp"
#include "Concurrency/ManualClock.hpp"
#include "Concurrency/Task.hpp"
#include "Localization/ModelError.hpp"
#include "Net/NetworkErrors.hpp"
#include "Processes/Subprocess.hpp"
#include "Recognition/CloudSpeechRecognizer.hpp"
#include "support/FakeCloud.hpp"
#include "support/ModelClientChecks.hpp"
#include "support/SpokenAudio.hpp"
#include "support/TestPaths.hpp"

// The cloud recogniser against the stand-in cloud, with the real vadscan picking out the speech. Sleeps and
// budgets run in virtual time; only the requests themselves are real.
namespace tolvex {
namespace {

using namespace std::chrono_literals;
using json = nlohmann::json;
using test::failureOf;

const std::string transcriptions = "/model/v1/audio/transcriptions";
const std::string languages = "/model/v1/audio/language";
constexpr int rate = 16000;
// What a float sample may lose on its way through 16-bit FLAC.
constexpr float quantum = 1.0f / 32767;

test::FakeCloud::SpeechHandler reply(std::string body, int status = 200) {
    return [body = std::move(body), status](const httplib::Request&, const std::vector<float>&,
                                            httplib::Response& response) {
        response.status = status;
        response.set_content(body, "application/json");
    };
}

std::vector<float> upload(const test::RecordedRequest& request) { return test::FakeCloud::speechAudio(request.body); }

json bodyOf(const test::RecordedRequest& request) { return json::parse(request.body); }

// The index of the first sample louder than digital silence.
std::size_t firstLoud(const std::vector<float>& samples) {
    return static_cast<std::size_t>(
        std::find_if(samples.begin(), samples.end(), [](float sample) { return std::fabs(sample) > 0.01f; }) -
        samples.begin());
}

bool sameAudio(const float* a, const float* b, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        if (std::fabs(a[i] - b[i]) > quantum) return false;
    return true;
}

std::vector<float> noise(std::size_t count) {
    std::vector<float> samples(count);
    for (std::size_t i = 0; i < count; ++i) samples[i] = 0.4f * static_cast<float>(std::sin(0.21 * i));
    return samples;
}

class CloudSpeechRecognizerTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new test::TempDir;
        speech_ = new test::SpokenAudio(
            test::SpokenAudio::make(folder_->path(), "Hello world, this is a test of the cloud recogniser.", 3.0));
    }
    static void TearDownTestSuite() {
        delete speech_;
        delete folder_;
    }

    void SetUp() override {
        HelperBinaries::directory = test::helperDir();
        CloudAccess::set(cloud_.base(), cloud_.addSession("ada@example.com"));
    }
    void TearDown() override {
        CloudAccess::set("", std::nullopt);
        EXPECT_TRUE(cloud_.problems().empty()) << testing::PrintToString(cloud_.problems());
    }

    struct Setup {
        ModelFeature feature = ModelFeature::dictation;
        std::optional<std::filesystem::path> vadBinary = test::helperDir() / "vadscan";
        std::string vadModel = (test::modelsDir() / "ggml-silero-vad.bin").string();
        double hedgeDelay = 3;
        CloudSpeechRecognizer::Detector detector{};
        std::optional<double> minPeakProbability{};
    };

    std::unique_ptr<CloudSpeechRecognizer> recognizer(Setup setup) {
        return std::make_unique<CloudSpeechRecognizer>(
            setup.feature, setup.vadBinary, setup.vadModel,
            [this](const std::string& line) {
                std::lock_guard lock(mutex_);
                lines_.push_back(line);
            },
            [delay = setup.hedgeDelay](Dictation::Samples) { return delay; }, setup.detector, std::nullopt,
            setup.minPeakProbability, clock_, load_);
    }
    std::unique_ptr<CloudSpeechRecognizer> recognizer() { return recognizer(Setup{}); }

    // A detector that finds speech from `start` to `end` seconds with `probability`.
    static CloudSpeechRecognizer::Detector finds(double start, double end, double probability = 1) {
        return [=](Dictation::Samples, ModelFeature, std::stop_token) -> std::optional<std::string> {
            return json{{"segments", {{start, end, probability}}}}.dump();
        };
    }

    std::vector<std::string> lines() {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    // The last line of a recognition.
    static std::string summary(std::size_t samples, std::size_t sent, int milliseconds,
                               const std::string& feature = "dictation") {
        return feature + ": " + std::to_string(samples / 160) + " cs, " + std::to_string(sent / 160) +
               " cs of speech sent, " + std::to_string(milliseconds) + " ms";
    }
    // Where a request stands among those to its path, from 0, in the order they arrived (handlers may run in
    // another order).
    std::size_t arrival(const httplib::Request& request) const {
        const auto sent = cloud_.requests(request.path);
        for (auto i = sent.size(); i-- > 0;)
            if (sent[i].clientPort == request.remote_port) return i;
        return sent.size();
    }
    // Uses up the one hedge the load record allows in a quiet minute.
    void noHedgeLeft() { ASSERT_TRUE(load_.mayHedge(clock_.now())); }

    static const std::vector<float>& speech() { return speech_->samples; }
    static std::pair<double, double> audibleSpan() { return speech_->audibleSpan(); }

    test::FakeCloud cloud_;
    ManualClock clock_;
    CloudSpeech::Load load_;

private:
    static inline test::TempDir* folder_ = nullptr;
    static inline test::SpokenAudio* speech_ = nullptr;
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

TEST_F(CloudSpeechRecognizerTest, UploadsOnlyTheVoicedAudio) {
    cloud_.onSpeech("/audio/transcriptions", reply(R"({"text":" Hello world.","language":"en"})"));
    const auto result = recognizer()->transcribeDetailed(speech(), {});

    EXPECT_EQ(result, (CloudTranscription{"Hello world.", "en", std::nullopt}));
    const auto sent = cloud_.requests(transcriptions);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].header("X-Tolvex-Feature"), "dictation");
    EXPECT_EQ(sent[0].header("X-Tolvex-Try"), "1/2");
    EXPECT_FALSE(bodyOf(sent[0]).contains("language"));  // "auto" is the service's to detect

    // Six seconds of silence went, save the detector's padding; the speech itself arrived unchanged.
    const auto audio = upload(sent[0]);
    const auto [speechStart, speechEnd] = audibleSpan();
    EXPECT_LT(audio.size(), speech().size() - 5 * rate);
    EXPECT_GE(audio.size(), static_cast<std::size_t>((speechEnd - speechStart) * rate));
    const auto from = firstLoud(audio), originalFrom = firstLoud(speech());
    ASSERT_LT(from + rate, audio.size());
    EXPECT_TRUE(sameAudio(audio.data() + from, speech().data() + originalFrom, rate));
    EXPECT_EQ(lines(), std::vector<std::string>{summary(speech().size(), audio.size(), 0)});
}

TEST_F(CloudSpeechRecognizerTest, SilenceSendsNothing) {
    const std::vector<float> silence(3 * rate, 0.0f);
    EXPECT_EQ(recognizer()->transcribe(silence, {}), "");
    EXPECT_TRUE(cloud_.requests(transcriptions).empty());
    EXPECT_EQ(lines(), std::vector<std::string>{"no speech in 300 cs: nothing sent"});
}

TEST_F(CloudSpeechRecognizerTest, SendsLongAudioInPartsInOrderWithTheFirstLanguage) {
    std::vector<float> talk;
    for (int i = 0; i < 17; ++i) talk.insert(talk.end(), speech().begin(), speech().end());
    cloud_.onSpeech("/audio/transcriptions", [&](const httplib::Request& request, const std::vector<float>&,
                                                 httplib::Response& response) {
        const char* answers[] = {R"({"text":"One.","language":"de"})", R"({"text":"Two.","language":"fr"})",
                                 R"({"text":" "})", R"({"text":"Four."})"};
        response.set_content(answers[std::min<std::size_t>(arrival(request), 3)], "application/json");
    });
    const auto result = recognizer()->transcribeDetailed(talk, {.language = "auto"});

    // What vadscan finds, cut as the recogniser cuts it, is what arrived, part after part.
    const auto vad = Subprocess::output(
        test::helperDir() / "vadscan",
        CloudSpeech::vadArgs((test::modelsDir() / "ggml-silero-vad.bin").string(), ModelFeature::dictation), 30s,
        std::nullopt, std::string(reinterpret_cast<const char*>(talk.data()), talk.size() * sizeof(float)));
    const auto voiced = CloudSpeech::cut(talk, *CloudSpeech::segments(vad), rate, 0);
    ASSERT_TRUE(voiced);
    const auto sent = cloud_.requests(transcriptions);
    ASSERT_EQ(sent.size(), 3u);
    std::vector<float> arrived;
    for (const auto& request : sent) {
        const auto audio = upload(request);
        EXPECT_LE(audio.size(), 28u * rate);
        arrived.insert(arrived.end(), audio.begin(), audio.end());
    }
    ASSERT_EQ(arrived.size(), voiced->size());
    EXPECT_TRUE(sameAudio(arrived.data(), voiced->data(), arrived.size()));

    EXPECT_FALSE(bodyOf(sent[0]).contains("language"));
    EXPECT_EQ(bodyOf(sent[1])["language"], "de");
    EXPECT_EQ(bodyOf(sent[2])["language"], "de");
    EXPECT_EQ(result.text, "One. Two.");  // the blank third part adds nothing
    EXPECT_EQ(result.language, "de");
    EXPECT_EQ(lines(), std::vector<std::string>{summary(talk.size(), voiced->size(), 0)});
}

TEST_F(CloudSpeechRecognizerTest, TheCallersLanguageStandsAndTextsJoinAsTheirScriptsDo) {
    cloud_.onSpeech("/audio/transcriptions",
                    [&](const httplib::Request& request, const std::vector<float>&, httplib::Response& response) {
                        response.set_content(arrival(request) == 0 ? R"({"text":"你好","language":"ja"})"
                                                                   : R"({"text":"世界","language":"ko"})",
                                             "application/json");
                    });
    const auto audio = noise(40 * rate);
    const auto result = recognizer({.detector = finds(0, 40)})->transcribeDetailed(audio, {.language = "de"});
    EXPECT_EQ(result.text, "你好世界");
    EXPECT_EQ(result.language, "de");
    EXPECT_EQ(bodyOf(cloud_.requests(transcriptions).at(0))["language"], "de");
}

TEST_F(CloudSpeechRecognizerTest, RacesAHedgedCopyAgainstASlowPart) {
    const auto held = cloud_.server().gate();
    cloud_.onSpeech("/audio/transcriptions",
                    [&](const httplib::Request& request, const std::vector<float>& audio, httplib::Response& response) {
                        if (arrival(request) == 0) held->wait();  // the first copy hangs until the server stops
                        reply(R"({"text":"Fast.","language":"en"})")(request, audio, response);
                    });
    auto recognise = recognizer();
    auto task = Task<CloudTranscription>::spawn([&] { return recognise->transcribeDetailed(speech(), {}); });
    if (!cloud_.server().waitForRequests(1)) {
        held->open();  // else the late first copy would wait for a hedge that no clock ever brings
        FAIL() << "no request arrived";
    }
    clock_.waitForSleepers(1);
    clock_.advance(3s);

    EXPECT_EQ(task.get().text, "Fast.");
    const auto sent = cloud_.requests(transcriptions);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].header("X-Tolvex-Try"), "1/2");
    EXPECT_EQ(sent[1].header("X-Tolvex-Try"), "1/2");
    EXPECT_NE(sent[0].clientPort, sent[1].clientPort);  // the copy went on a connection of its own
    EXPECT_EQ(lines(), std::vector<std::string>{summary(speech().size(), upload(sent[0]).size(), 3000)});
}

TEST_F(CloudSpeechRecognizerTest, HedgesAreRationed) {
    const auto held = cloud_.server().gate();
    cloud_.onSpeech("/audio/transcriptions",
                    [&](const httplib::Request& request, const std::vector<float>& audio, httplib::Response& response) {
                        held->wait();
                        reply(R"({"text":"Slow."})")(request, audio, response);
                    });
    noHedgeLeft();
    auto recognise = recognizer();
    auto task = Task<std::string>::spawn([&] { return recognise->transcribe(speech(), {}); });
    ASSERT_TRUE(cloud_.server().waitForRequests(1));
    clock_.waitForSleepers(1);
    clock_.advance(3s);
    held->open();
    EXPECT_EQ(task.get(), "Slow.");
    EXPECT_EQ(cloud_.requests(transcriptions).size(), 1u);
}

TEST_F(CloudSpeechRecognizerTest, APassingFailureIsAskedOnceMoreOnItsOwnConnection) {
    cloud_.answerNext(transcriptions, 503, R"({"error":{"message":"busy"}})");
    cloud_.onSpeech("/audio/transcriptions", reply(R"({"text":"Again."})"));
    noHedgeLeft();
    auto recognise = recognizer();
    auto task = Task<std::string>::spawn([&] { return recognise->transcribe(speech(), {}); });
    ASSERT_TRUE(cloud_.server().waitForRequests(1));
    clock_.waitForSleepers(1);
    clock_.advance(3s);  // the hedge is refused; the first failure stands

    EXPECT_EQ(task.get(), "Again.");
    const auto sent = cloud_.requests(transcriptions);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].header("X-Tolvex-Try"), "1/2");
    EXPECT_EQ(sent[1].header("X-Tolvex-Try"), "2/2");
    EXPECT_NE(sent[0].clientPort, sent[1].clientPort);
    EXPECT_EQ(lines().at(0), "dictation: asked again after Tolvex Cloud answered with an error (503): busy");
}

TEST_F(CloudSpeechRecognizerTest, ACallersTimeoutOrAFailureThatWillNotPassIsNotAskedAgain) {
    cloud_.onSpeech("/audio/transcriptions", reply(R"({"text":"Never."})"));
    noHedgeLeft();
    auto recognise = recognizer();

    cloud_.answerNext(transcriptions, 503, R"({"error":"busy"})");
    auto task = Task<std::string>::spawn([&] { return recognise->transcribe(speech(), {}, 30s); });
    ASSERT_TRUE(cloud_.server().waitForRequests(1));
    clock_.waitForSleepers(1);
    clock_.advance(3s);
    auto error = failureOf([&] { task.get(); });
    EXPECT_EQ(error.key(), "err.cloudStatus");
    EXPECT_EQ(error.params().at("status"), "503");
    EXPECT_TRUE(error.transient());
    EXPECT_EQ(cloud_.requests(transcriptions).at(0).header("X-Tolvex-Try"), "1/1");

    cloud_.answerNext(transcriptions, 400, R"({"error":"bad audio"})");
    error = failureOf([&] { recognise->transcribe(speech(), {}); });
    EXPECT_EQ(error.params().at("status"), "400");
    EXPECT_EQ(error.params().at("message"), "bad audio");
    EXPECT_FALSE(error.transient());
    EXPECT_EQ(cloud_.requests(transcriptions).size(), 2u);
    EXPECT_TRUE(lines().empty());
}

TEST_F(CloudSpeechRecognizerTest, ARefusalPausesEveryLaterPartOfEveryRecognition) {
    const auto held = cloud_.server().gate();
    std::atomic<Clock::Duration::rep> lastArrival{0};
    const auto start = clock_.now();
    cloud_.onSpeech("/audio/transcriptions", [&](const httplib::Request& request, const std::vector<float>&,
                                                 httplib::Response& response) {
        const auto number = arrival(request) + 1;
        lastArrival = (clock_.now() - start).count();
        if (number == 1) held->wait();
        if (number == 2) {
            response.status = 429;
            response.set_header("Retry-After", "3");
            return response.set_content(R"({"error":"slow down"})", "application/json");
        }
        response.set_content(number == 1 ? R"({"text":"Part one."})" : R"({"text":"Part two."})", "application/json");
    });
    noHedgeLeft();
    auto recognise = recognizer({.hedgeDelay = 0, .detector = finds(0, 40)});

    // A long recognition waits for its first part while a short one is refused.
    const auto talk = noise(40 * rate);
    auto longOne = Task<std::string>::spawn([&] { return recognise->transcribe(talk, {}); });
    ASSERT_TRUE(cloud_.server().waitForRequests(1));
    const auto refusal = failureOf([&] { recognise->transcribe(speech(), {}); });
    EXPECT_EQ(refusal.params().at("status"), "429");
    EXPECT_FALSE(refusal.transient());
    EXPECT_DOUBLE_EQ(load_.wait(clock_.now()), 3);

    // A draft does not wait: it gives up at once.
    EXPECT_EQ(recognise->transcribe(speech(), {.fast = true}), "");

    // The long recognition sleeps the pause out before its second part.
    held->open();
    clock_.waitForSleepers(1);
    EXPECT_EQ(cloud_.requests(transcriptions).size(), 2u);
    clock_.advance(3s);
    EXPECT_EQ(longOne.get(), "Part one. Part two.");
    EXPECT_EQ(cloud_.requests(transcriptions).size(), 3u);
    EXPECT_EQ(Clock::Duration(lastArrival.load()), 3s);
}

TEST_F(CloudSpeechRecognizerTest, ADraftIsOneAttemptWithoutRepetitions) {
    cloud_.onSpeech("/audio/transcriptions", reply(R"({"text":"Hello there. Hello there. Hello there."})"));
    EXPECT_EQ(recognizer()->transcribe(speech(), {.fast = true}), "Hello there.");
    EXPECT_EQ(cloud_.requests(transcriptions).at(0).header("X-Tolvex-Try"), "1/1");
}

TEST_F(CloudSpeechRecognizerTest, SaysWhyTheRecordingGoesWhole) {
    cloud_.onSpeech("/audio/transcriptions", reply(R"({"text":"Whole."})"));
    const auto audio = noise(2 * rate);
    struct Case {
        Setup setup;
        std::string line;
    };
    const std::string unreadable = "the speech detector answered nothing readable: the recording goes whole";
    const auto answering = [](std::optional<std::string> output) -> CloudSpeechRecognizer::Detector {
        return [output](Dictation::Samples, ModelFeature, std::stop_token) { return output; };
    };
    for (const auto& [setup, line] : {
             Case{{.vadBinary = std::nullopt}, "no speech detector here: the recording goes whole"},
             Case{{.vadModel = "/nonexistent/silero.bin"}, "no speech detector here: the recording goes whole"},
             Case{{.vadBinary = "/bin/false"}, "the speech detector failed (exit 1): the recording goes whole"},
             Case{{.detector = answering("{\"segments\":[[1,0.5]]}")}, unreadable},
             Case{{.detector = answering(std::nullopt)}, unreadable},
         }) {
        const auto before = cloud_.requests(transcriptions).size();
        auto recognise = recognizer(setup);
        EXPECT_EQ(recognise->transcribe(audio, {}), "Whole.");
        const auto sent = cloud_.requests(transcriptions);
        ASSERT_EQ(sent.size(), before + 1);
        EXPECT_EQ(upload(sent.back()).size(), audio.size()) << line;
        const auto logged = lines();
        ASSERT_GE(logged.size(), 2u);
        EXPECT_EQ(logged[logged.size() - 2], line);
        EXPECT_EQ(logged.back(), summary(audio.size(), audio.size(), 0));
    }
}

TEST_F(CloudSpeechRecognizerTest, SendsNothingWithoutVoice) {
    const auto audio = noise(3 * rate);
    auto quiet = recognizer({.detector = finds(0.5, 2, 0.42), .minPeakProbability = 0.5});
    EXPECT_EQ(quiet->transcribe(audio, {}), "");
    auto empty = recognizer({.detector = [](Dictation::Samples, ModelFeature, std::stop_token) {
        return std::optional<std::string>(R"({"segments":[]})");
    }});
    EXPECT_EQ(empty->transcribe(audio, {}), "");
    EXPECT_TRUE(cloud_.requests(transcriptions).empty());
    EXPECT_EQ(lines(),
              (std::vector<std::string>{"no voice: Silero's best segment 0.42 under 0.5",
                                        "no speech in 300 cs: nothing sent", "no speech in 300 cs: nothing sent"}));
}

TEST_F(CloudSpeechRecognizerTest, LeavesOutWhatWasMadeUpOnSilence) {
    cloud_.onSpeech("/audio/transcriptions", reply(R"({"text":"x","language":"en","segments":[
        {"text":" Thank you.","noSpeech":0.9,"logprob":-1.5},
        {"text":" So we begin.","noSpeech":0.1,"logprob":-0.25},
        {"text":" Продолжение следует...","noSpeech":0.95,"logprob":-1.2}]})"));
    const auto result = recognizer()->transcribeDetailed(speech(), {});
    EXPECT_EQ(result.text, "So we begin.");
    EXPECT_EQ(result.avgLogprob, -0.25);
    EXPECT_EQ(lines().at(0), "dictation: left out as made up on no speech: Thank you. | Продолжение следует...");
}

TEST_F(CloudSpeechRecognizerTest, ATimeOutIsTheTransportsOwnError) {
    const auto held = cloud_.server().gate();
    cloud_.onSpeech("/audio/transcriptions",
                    [&](const httplib::Request&, const std::vector<float>&, httplib::Response&) { held->wait(); });
    auto recognise = recognizer({.hedgeDelay = 0});
    try {
        recognise->transcribe(speech(), {}, 1s);
        ADD_FAILURE() << "no time-out";
    } catch (const TransferFailure& failure) {
        EXPECT_EQ(failure.urlError(), UrlError::timedOut);
    }
    auto logged = lines();
    std::sort(logged.begin(), logged.end());
    EXPECT_EQ(logged, (std::vector<std::string>{"dictation: timed out after 1 s",
                                                "dictation: timed out after 1 s (own connection)"}));
}

TEST_F(CloudSpeechRecognizerTest, AnInterpreterRecognizerTagsExtraWorkButLogsItsOwnFeature) {
    cloud_.onSpeech("/audio/transcriptions", reply(R"({"text":"Hi.","language":"uk"})"));
    auto recognise = recognizer({.feature = ModelFeature::interpreter});
    ModelFeatures::Scope extra(ModelFeature::interpreterExtra);
    const auto [text, scores] = transcribeWithLanguages(*recognise, speech(), "en");
    EXPECT_EQ(text, "Hi.");
    EXPECT_EQ(scores, (SpeechRecognizer::LanguageScores{{"uk", 1.0}}));
    const auto sent = cloud_.requests(transcriptions);
    EXPECT_EQ(sent.at(0).header("X-Tolvex-Feature"), "interpreter-extra");
    EXPECT_FALSE(bodyOf(sent.at(0)).contains("language"));
    EXPECT_EQ(lines(), std::vector<std::string>{summary(speech().size(), upload(sent.at(0)).size(), 0, "interpreter")});
}

TEST_F(CloudSpeechRecognizerTest, DetectsTheLanguageOfTheFirstThirtySeconds) {
    cloud_.onSpeech("/audio/transcriptions", reply(R"({"text":"Ciao.","language":"it"})"));
    std::atomic<std::size_t> heard{0};
    auto recognise = recognizer({.detector = [&](Dictation::Samples samples, ModelFeature, std::stop_token) {
        heard = samples.size();
        return std::optional<std::string>(R"({"segments":[[0,40]]})");
    }});
    EXPECT_EQ(recognise->detectLanguage(noise(40 * rate)), (SpeechRecognizer::LanguageScores{{"it", 1.0}}));
    EXPECT_EQ(heard, 30u * rate);
    std::size_t sent = 0;
    for (const auto& request : cloud_.requests(transcriptions)) sent += upload(request).size();
    EXPECT_EQ(sent, 30u * rate);
}

TEST_F(CloudSpeechRecognizerTest, RefusesEverythingWithoutAPass) {
    CloudAccess::set(cloud_.base(), std::nullopt);
    std::atomic<int> detected{0};
    auto recognise = recognizer({.detector = [&](Dictation::Samples, ModelFeature, std::stop_token) {
        ++detected;
        return std::optional<std::string>(R"({"segments":[[0,1]]})");
    }});
    EXPECT_EQ(failureOf([&] { recognise->prepare(); }).text(), CloudAccess::noPassMessage());
    EXPECT_EQ(failureOf([&] { recognise->transcribe(speech(), {}); }).text(), CloudAccess::noPassMessage());
    EXPECT_FALSE(recognise->classifyLanguage(speech(), {"en", "de"}, false, 5));
    EXPECT_EQ(detected, 0);
    EXPECT_TRUE(cloud_.requests().empty());
}

TEST_F(CloudSpeechRecognizerTest, FailsOnAnUnreadableAnswerOrAddress) {
    cloud_.onSpeech("/audio/transcriptions", reply("<html>maintenance</html>"));
    auto recognise = recognizer();
    EXPECT_EQ(failureOf([&] { recognise->transcribe(speech(), {}); }).key(), "err.failedToAnswer");
    CloudAccess::set("not an address", "pass");
    EXPECT_EQ(failureOf([&] { recognise->transcribe(speech(), {}); }).key(), "err.invalidUrl");
}

TEST_F(CloudSpeechRecognizerTest, ClassifiesTheLanguageFromAFewVoicedSeconds) {
    auto recognise = recognizer({.feature = ModelFeature::interpreter});
    EXPECT_FALSE(recognise->classifyLanguage(speech(), {"uk"}, false, 5));
    EXPECT_FALSE(recognise->classifyLanguage(speech(), {}, true, 5));
    EXPECT_TRUE(cloud_.requests(languages).empty());

    cloud_.onSpeech("/audio/language", reply(R"({"language":"UK","probabilities":{"uk":0.7,"ru":0.2}})"));
    const auto decision = recognise->classifyLanguage(speech(), {"uk"}, true, 5);
    EXPECT_EQ(decision, (CloudLanguageDecision{"uk", {{"uk", 0.7}, {"ru", 0.2}}}));
    const auto sent = cloud_.requests(languages);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(bodyOf(sent[0])["languages"], json::array({"uk"}));
    EXPECT_EQ(bodyOf(sent[0])["allow_other"], true);
    EXPECT_EQ(upload(sent[0]).size(), 40000u);
    EXPECT_EQ(sent[0].header("X-Tolvex-Try"), "1/1");
    EXPECT_EQ(lines().back(), "interpreter: language decision uk (0.70) in 0 ms");

    struct Case {
        int status;
        std::string body;
        std::string line;
    };
    for (const auto& [status, body, line] : {
             Case{200, R"({"language":"ru"})", "interpreter: language decision ru (?) in 0 ms"},
             Case{200, R"({"probabilities":{}})", "interpreter: language decision unparseable"},
             Case{500, R"({"error":"down"})", "interpreter: language decision HTTP 500"},
             Case{429, R"({"error":"slow down"})", "interpreter: language decision HTTP 429"},
         }) {
        cloud_.answerNext(languages, status, body);
        const auto answer = recognise->classifyLanguage(speech(), {"uk", "ru"}, false, 5);
        EXPECT_EQ(answer.has_value(), line.find("(") != std::string::npos) << line;
        EXPECT_EQ(lines().back(), line);
    }
    // The refusal paused cloud speech for 2 s: nothing is asked meanwhile.
    EXPECT_DOUBLE_EQ(load_.wait(clock_.now()), 2);
    const auto asked = cloud_.requests(languages).size();
    EXPECT_FALSE(recognise->classifyLanguage(speech(), {"uk", "ru"}, false, 5));
    EXPECT_EQ(cloud_.requests(languages).size(), asked);
}

TEST_F(CloudSpeechRecognizerTest, WarmsTheConnectionWithThePass) {
    CloudSpeech::warm();
    const auto sent = cloud_.requests("/model/v1/models");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "GET");
    EXPECT_EQ(sent[0].header("Authorization"), "Bearer " + CloudAccess::pass());

    CloudAccess::set(cloud_.base(), std::nullopt);
    CloudSpeech::warm();
    EXPECT_EQ(cloud_.requests("/model/v1/models").size(), 1u);
}

}  // namespace
}  // namespace tolvex
