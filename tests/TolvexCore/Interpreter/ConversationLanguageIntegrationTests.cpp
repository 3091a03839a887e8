/*
 * Runs the language resolutions through a CloudSpeechRecognizer and checks both the answer and the
 * requests that arrived at the cloud. In the fixture, script() installs the cloud's replies, while
 * detect(), transcribe() and classify() wrap the recogniser for the resolution and log each call.
 * Afterwards expectTheCloudSawTheCalls() compares that log with the received requests. Calls and
 * cloud handlers can run on threads other than the test's, so the log and the hold-back state
 * share one mutex. A test has to call script() before it resolves anything.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "App/HelperBinaries.hpp"
#include "Concurrency/Errors.hpp"
#include "Concurrency/ManualClock.hpp"
#include "Concurrency/Task.hpp"
#include "Interpreter/ConversationLanguageResolutions.hpp"
#include "Recognition/CloudSpeechRecognizer.hpp"
#include "support/FakeCloud.hpp"
#include "support/SpokenAudio.hpp"
#include "support/TestPaths.hpp"

// The resolutions bound to the cloud recogniser's three operations, against the stand-in cloud scripted per
// language, on spoken audio with the real vadscan picking out the speech.
namespace tolvex {
namespace {

namespace CL = ConversationLanguage;
using json = nlohmann::json;

const std::string clTranscriptionsPath = "/model/v1/audio/transcriptions";
const std::string clLanguagePath = "/model/v1/audio/language";

// A transcription answer of one segment, so that its log-probability is the turn's.
std::string clAnswer(const std::string& text, const std::string& language, double logprob) {
    // The extra braces around the segment make "segments" an array holding one object; without
    // them the two key-value pairs would become a plain object.
    return json{{"text", text}, {"language", language}, {"segments", {{{"text", text}, {"logprob", logprob}}}}}.dump();
}

class ConversationLanguageCloudTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // The spoken audio is made once for the whole suite and shared by its tests through the
        // static pointers.
        folder_ = new test::TempDir;
        speech_ = new test::SpokenAudio(
            test::SpokenAudio::make(folder_->path(), "Hello world, this is a test of the conversation.", 1.0));
    }
    static void TearDownTestSuite() {
        // The audio was made inside the folder, so it is released before the folder goes.
        delete speech_;
        delete folder_;
    }

    void SetUp() override {
        HelperBinaries::directory = test::helperDir();
        // The access is set before the recogniser is built, and it points at this fixture's own
        // cloud, so each test starts with a session of its own.
        CloudAccess::set(cloud_.base(), cloud_.addSession("ada@example.com"));
        recognizer_ = std::make_unique<CloudSpeechRecognizer>(
            ModelFeature::interpreter, test::helperDir() / "vadscan",
            (test::modelsDir() / "ggml-silero-vad.bin").string(), [](const std::string&) {},
            [](Dictation::Samples) { return 600.0; }, CloudSpeechRecognizer::Detector{}, std::nullopt, std::nullopt,
            clock_, load_);
    }
    void TearDown() override {
        // The cloud named in SetUp ends with this fixture, so the shared access must not go on
        // pointing at it.
        CloudAccess::set("", std::nullopt);
        EXPECT_TRUE(cloud_.problems().empty()) << testing::PrintToString(cloud_.problems());
    }

    // Transcriptions answered by the language asked for ("" for detection), classifications with `decision`.
    // A language scripted as held is answered only once release() is called.
    void script(std::map<std::string, std::string> byLanguage, std::string decision = "",
                std::set<std::string> held = {}) {
        cloud_.onSpeech("/audio/transcriptions",
                        [this, byLanguage, held](const httplib::Request& request, const std::vector<float>&,
                                                 httplib::Response& response) {
                            const json body = json::parse(request.body);
                            // A detection request carries no language, so it is looked up under
                            // the empty key.
                            const std::string language = body.value("language", "");
                            if (held.contains(language)) {
                                std::unique_lock lock(mutex_);
                                // Counting and waiting happen under the same lock, so a test that
                                // waits for a number of held requests cannot miss one.
                                ++held_;
                                released_.notify_all();
                                released_.wait(lock, [&] { return release_; });
                            }
                            const auto found = byLanguage.find(language);
                            // A language that was not scripted gets a 500, so a request the test
                            // did not plan for fails instead of passing for an empty
                            // transcription.
                            response.status = found == byLanguage.end() ? 500 : 200;
                            response.set_content(found == byLanguage.end() ? "{}" : found->second, "application/json");
                        });
        cloud_.onSpeech("/audio/language",
                        [decision](const httplib::Request&, const std::vector<float>&, httplib::Response& response) {
                            response.set_content(decision, "application/json");
                        });
    }

    void release() {
        const std::lock_guard lock(mutex_);
        // Once set, the flag stays set: requests held now are let go, and later ones for a held
        // language no longer wait.
        release_ = true;
        released_.notify_all();
    }

    CL::Detect detect() {
        return [this](std::stop_token stop) {
            logCall("detect");
            return recognizer_->transcribeDetectingDetailed(speech_->samples, {}, {}, std::move(stop));
        };
    }
    CL::Transcribe transcribe() {
        return [this](const std::string& language, std::stop_token stop) {
            logCall("transcribe:" + language);
            return recognizer_->transcribeDetailed(speech_->samples, {.language = language}, {}, std::move(stop));
        };
    }
    CL::Decide classify(std::vector<std::string> candidates) {
        return [this, candidates](std::stop_token stop) {
            logCall("classify");
            return recognizer_->classifyLanguage(speech_->samples, candidates, true, 10, std::move(stop));
        };
    }

    // Parallel recognitions log from several threads at once, hence the lock. The multiset keeps
    // duplicates, so a call made twice differs from a call made once.
    void logCall(const std::string& call) {
        const std::lock_guard lock(mutex_);
        calls_.insert(call);
    }

    // Every call the resolution made reached the cloud as one request, and no other request did.
    void expectTheCloudSawTheCalls() {
        // The requests are rebuilt under the same names that logCall uses. Sorted multisets make
        // the comparison independent of the order in which parallel requests arrived, while a
        // repeated request still shows.
        std::multiset<std::string> requests;
        for (const auto& request : cloud_.requests(clTranscriptionsPath)) {
            const std::string language = json::parse(request.body).value("language", "");
            requests.insert(language.empty() ? "detect" : "transcribe:" + language);
        }
        for (std::size_t i = 0; i < cloud_.requests(clLanguagePath).size(); ++i) requests.insert("classify");
        const std::lock_guard lock(mutex_);
        EXPECT_EQ(requests, calls_);
    }

    // The languages of the transcription requests the cloud saw ("" for detection), sorted.
    std::multiset<std::string> transcriptionLanguages() const {
        std::multiset<std::string> languages;
        for (const auto& request : cloud_.requests(clTranscriptionsPath))
            languages.insert(json::parse(request.body).value("language", ""));
        return languages;
    }

    test::FakeCloud cloud_;
    ManualClock clock_;
    CloudSpeech::Load load_;
    // Declared after the cloud, the clock and the load, so it is destroyed before them.
    std::unique_ptr<CloudSpeechRecognizer> recognizer_;
    std::mutex mutex_;
    std::condition_variable released_;
    bool release_ = false;
    int held_ = 0;                      // requests held back so far
    std::multiset<std::string> calls_;  // the resolution's calls of the recogniser

private:
    static inline test::TempDir* folder_ = nullptr;
    static inline test::SpokenAudio* speech_ = nullptr;
};

TEST_F(ConversationLanguageCloudTest, ADetectionThatAgreesWithItsTextSettlesTheTurn) {
    script({{"", clAnswer("Hello world, this is a test.", "en", -0.2)}});
    // The detection names one of the two languages with a log-probability of -0.2, so neither en
    // nor ru is recognised separately and the last field, retried, stays false.
    const auto result = CL::resolveTurn("en", "ru", "ru", detect(), transcribe(), {}, {});
    EXPECT_EQ(result, (CL::TurnResult{"en", "Hello world, this is a test.", -0.2, false}));
    EXPECT_EQ(transcriptionLanguages(), std::multiset<std::string>{""});
    EXPECT_TRUE(cloud_.requests(clLanguagePath).empty());
    expectTheCloudSawTheCalls();
}

TEST_F(ConversationLanguageCloudTest, AConfidentClassificationPicksAmongTheParallelRecognitions) {
    script({{"en", clAnswer("Hello world, this is a test.", "en", -0.2)},
            {"ru", clAnswer("Хелло ворлд, зис из э тест.", "ru", -0.9)}},
           R"({"language":"en","probabilities":{"en":0.9,"ru":0.05}})");
    const auto result = CL::resolveTurn("en", "ru", "ru", detect(), transcribe(), {}, classify({"en", "ru"}));
    // The last language was ru, yet en wins: the classification gives it 0.9, and the text and
    // -0.2 come from the recognition made in en.
    EXPECT_EQ(result, (CL::TurnResult{"en", "Hello world, this is a test.", -0.2, true}));
    EXPECT_EQ(transcriptionLanguages(), (std::multiset<std::string>{"en", "ru"}));
    ASSERT_EQ(cloud_.requests(clLanguagePath).size(), 1u);
    // JSON arrays compare in order, so the candidates must arrive as en, then ru.
    EXPECT_EQ(json::parse(cloud_.requests(clLanguagePath)[0].body)["languages"], json({"en", "ru"}));
    expectTheCloudSawTheCalls();
}

TEST_F(ConversationLanguageCloudTest, EarlyResolution) {
    // A confident "other" answers nothing at once.
    script({}, R"({"language":"other","probabilities":{"other":0.9,"en":0.05}})");
    // No transcription is scripted, so a recognition attempted here would be answered with a 500
    // and would also show in the request list below.
    EXPECT_EQ(CL::resolveEarly("en", "ru", "en", detect(), transcribe(), classify({"en", "ru"})), std::nullopt);
    EXPECT_TRUE(cloud_.requests(clTranscriptionsPath).empty());
    EXPECT_EQ(cloud_.requests(clLanguagePath).size(), 1u);
    expectTheCloudSawTheCalls();
}

TEST_F(ConversationLanguageCloudTest, EarlyResolutionOfAClosePairRecognisesBoth) {
    script({{"es", clAnswer("Ola", "es", -0.7)}, {"pt", clAnswer("hola", "pt", -0.9)}});
    // es leads by 0.2 (-0.7 against -0.9), which is enough even for a weak winner, so no detection
    // follows the pair.
    EXPECT_EQ(CL::resolveEarly("es", "pt", "es", detect(), transcribe(), {}), "es");
    EXPECT_EQ(transcriptionLanguages(), (std::multiset<std::string>{"es", "pt"}));
    expectTheCloudSawTheCalls();
}

TEST_F(ConversationLanguageCloudTest, AStoppedTurnEndsItsRequestsWhileTheCloudStillHoldsThem) {
    script({{"es", clAnswer("Ola", "es", -0.7)}, {"pt", clAnswer("hola", "pt", -0.9)}}, "", {"es", "pt"});
    std::stop_source caller;
    auto turn = Task<CL::TurnResult>::spawn(
        [&] { return CL::resolveTurn("es", "pt", "es", detect(), transcribe(), {}, {}, caller.get_token()); });
    {
        std::unique_lock lock(mutex_);
        // The stop must not come before both requests are held in the cloud. Stopped earlier, the
        // turn could end without sending them, and the checks of the requests at the end would
        // fail.
        ASSERT_TRUE(released_.wait_for(lock, std::chrono::seconds(30), [&] { return held_ == 2; }));
    }
    caller.request_stop();
    // The turn ends with both answers still held back.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polling against a deadline turns a turn that ignores the stop into a failed expectation;
    // calling get() straight away would just block on it.
    while (!turn.done() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(turn.done());
    // The handlers are let go only after the check, so the turn cannot have ended because an
    // answer came in.
    release();
    EXPECT_THROW(turn.get(), CancellationError);
    EXPECT_EQ(transcriptionLanguages(), (std::multiset<std::string>{"es", "pt"}));
    expectTheCloudSawTheCalls();
}

}  // namespace
}  // namespace tolvex
