#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <nlohmann/json.hpp>

#include "Cloud/CloudAccess.hpp"
#include "Concurrency/Errors.hpp"
#include "Concurrency/ManualClock.hpp"
#include "Concurrency/Task.hpp"
#include "Localization/ModelError.hpp"
#include "SpeechOutput/CloudVoice.hpp"
#include "SpeechOutput/SupertonicText.hpp"
#include "support/FakeCloud.hpp"
#include "support/TestPaths.hpp"
#include "support/VirtualTime.hpp"

// The cloud voice against the stand-in cloud's speech endpoint, with a watermark stand-in that records what it
// marks, and waits in virtual time.
namespace tolvex {
namespace {

using namespace std::chrono_literals;
using json = nlohmann::json;
using Many = std::optional<std::vector<std::vector<float>>>;

constexpr const char* speechPath = "/model/v1/audio/speech";

// What the recording marker makes of samples: every one raised by 0.25, so marked audio is told apart.
std::vector<float> marked(std::vector<float> samples) {
    for (auto& sample : samples) sample += 0.25f;
    return samples;
}

class RecordingMarker : public SpeechMarker {
public:
    std::vector<float> mark(std::vector<float> samples, std::stop_token) override {
        std::lock_guard lock(mutex_);
        received_.push_back(samples);
        if (failure_) throw ModelError(*failure_);
        return marked(std::move(samples));
    }

    std::vector<std::vector<float>> received() const {
        std::lock_guard lock(mutex_);
        return received_;
    }
    // How many times it marked, without copying what it received.
    std::size_t count() const {
        std::lock_guard lock(mutex_);
        return received_.size();
    }

    void failWith(std::string message) {
        std::lock_guard lock(mutex_);
        failure_ = std::move(message);
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::vector<float>> received_;
    std::optional<std::string> failure_;
};

// The stand-in voice's answer for `text`, as every speaking path plays it.
std::vector<float> spokenSamples(const std::string& text, double tempo = 1) {
    return CloudVoice::prepare(CloudVoice::samples(test::FakeCloud::pcm16(test::FakeCloud::toneSpeech(text, 24000))),
                               24000, tempo);
}

// `count` characters of short sentences.
std::string sentences(std::size_t count) {
    std::string text;
    while (text.size() < count) text += "Abcd efgh ijkl mnop. ";
    return text.substr(0, count - 1) + ".";
}

// One sentence of `count` characters.
std::string sentence(std::size_t count) {
    std::string text;
    while (text.size() < count) text += "abcd ";
    return text.substr(0, count - 1) + ".";
}

class CloudVoiceSpeech : public testing::Test {
protected:
    CloudVoiceSpeech() {
        cloud.serveVoice();
        session = cloud.addSession("ada@example.com");
        CloudAccess::set(cloud.base(), session);
    }
    ~CloudVoiceSpeech() override { CloudAccess::set("", std::nullopt); }

    std::vector<json> bodies() const {
        std::vector<json> found;
        for (const auto& request : cloud.requests(speechPath)) found.push_back(json::parse(request.body));
        return found;
    }
    std::vector<std::string> inputs() const {
        std::vector<std::string> found;
        for (const auto& body : bodies()) found.push_back(body["input"].get<std::string>());
        return found;
    }
    std::vector<std::string> tryHeaders() const {
        std::vector<std::string> found;
        for (const auto& request : cloud.requests(speechPath)) found.push_back(request.header("X-Tolvex-Try"));
        return found;
    }
    void busy(int times, httplib::Headers headers = {}) {
        cloud.answerNext(speechPath, 429, R"({"error":{"message":"too many voices"}})", times, std::move(headers));
    }

    CloudVoice::Audio fetch(const std::string& text, CloudVoice::Tries* tries = nullptr) {
        return CloudVoice::fetch(text, "en", "supertonic:F1", 30, tries, {}, clock);
    }
    std::vector<float> speak(const std::string& text, double pause = 0.25, double tempo = 1) {
        return CloudVoice::speak(text, "en", "supertonic:F1", tempo, pause, marker, 30, {}, clock);
    }
    Many speakMany(const std::vector<std::string>& texts) {
        return CloudVoice::speakMany(texts, "en", "supertonic:F1", 1, marker, 30, {}, clock);
    }

    test::FakeCloud cloud;
    std::string session;
    ManualClock clock;
    RecordingMarker marker;
};

TEST_F(CloudVoiceSpeech, FetchSendsTheTextAsTheInterpretersFirstTry) {
    ModelFeatures::Scope feature(ModelFeature::assist);
    CloudVoice::Tries tries;
    const auto audio = CloudVoice::fetch("  Hello there.  ", "en-US", "supertonic:M3", 30, &tries, {}, clock);
    EXPECT_EQ(audio.rate, 24000);
    EXPECT_EQ(audio.samples,
              CloudVoice::samples(test::FakeCloud::pcm16(test::FakeCloud::toneSpeech("Hello there.", 24000))));
    EXPECT_EQ(tries.count, 1);

    const auto sent = cloud.requests(speechPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].header("X-Tolvex-Feature"), "interpreter");
    EXPECT_EQ(sent[0].header("X-Tolvex-Try"), "1/3");
    EXPECT_EQ(sent[0].header("Authorization"), "Bearer " + session);
    EXPECT_EQ(json::parse(sent[0].body),
              (json{{"input", "  Hello there.  "}, {"voice", "lucian"}, {"language", "en"}}));
    EXPECT_TRUE(cloud.problems().empty()) << testing::PrintToString(cloud.problems());
}

TEST_F(CloudVoiceSpeech, FetchSendsATwoLetterLanguageOnlyWhenTheCodeBeginsWithOne) {
    struct Case {
        std::string code;
        std::optional<std::string> sent;
    };
    const std::vector<Case> cases{{"en-US", "en"},    {"pt", "pt"},        {"PT-br", "pt"},      {"zh_Hans", "zh"},
                                  {"", std::nullopt}, {"e", std::nullopt}, {"1a", std::nullopt}, {"a1", std::nullopt}};
    for (const auto& [code, language] : cases) CloudVoice::fetch("Hi.", code, "supertonic:F2", 30, nullptr, {}, clock);
    const auto sent = bodies();
    ASSERT_EQ(sent.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(sent[i]["voice"], "tabitha");
        if (cases[i].sent)
            EXPECT_EQ(sent[i]["language"], *cases[i].sent) << cases[i].code;
        else
            EXPECT_FALSE(sent[i].contains("language")) << cases[i].code;
    }
    EXPECT_TRUE(cloud.problems().empty()) << testing::PrintToString(cloud.problems());
}

TEST_F(CloudVoiceSpeech, BusyAnswersAreRetriedAfterTheirWait) {
    struct Case {
        std::optional<std::string> retryAfter;
        Clock::Duration wait;
    };
    for (const auto& [retryAfter, wait] : std::vector<Case>{
             {"30", 5s}, {"0", 500ms}, {std::nullopt, 2s}, {"1.5", 1500ms}, {"soon", 2s}, {"-3", 500ms}}) {
        SCOPED_TRACE(retryAfter.value_or("(none)"));
        const auto before = cloud.requests(speechPath).size();
        busy(1, retryAfter ? httplib::Headers{{"Retry-After", *retryAfter}} : httplib::Headers{});
        CloudVoice::Tries tries;
        auto task = Task<CloudVoice::Audio>::spawn([&] { return fetch("Hello.", &tries); });
        clock.waitForSleepers(1);
        clock.advance(wait - 1ms);
        EXPECT_EQ(clock.sleeperCount(), 1u);
        EXPECT_EQ(cloud.requests(speechPath).size(), before + 1);
        clock.advance(1ms);
        EXPECT_FALSE(task.get().samples.empty());
        EXPECT_EQ(tries.count, 2);
        const auto sent = tryHeaders();
        ASSERT_EQ(sent.size(), before + 2);
        EXPECT_EQ(sent[before], "1/3");
        EXPECT_EQ(sent[before + 1], "2/3");
    }
}

TEST_F(CloudVoiceSpeech, AThirdBusyAnswerIsAFailure) {
    busy(3);
    auto task = Task<CloudVoice::Audio>::spawn([&] { return fetch("Hello."); });
    try {
        test::finishInVirtualTime(task, clock);
        FAIL() << "no failure";
    } catch (const ModelError& error) {
        EXPECT_EQ(error.key(), "err.cloudStatus");
        EXPECT_EQ(error.params().at("status"), "429");
        EXPECT_EQ(error.params().at("message"), "too many voices");
        EXPECT_FALSE(error.transient());
    }
    EXPECT_EQ(tryHeaders(), (std::vector<std::string>{"1/3", "2/3", "3/3"}));
}

TEST_F(CloudVoiceSpeech, FailuresOfTheServiceAndOfItsAnswer) {
    cloud.answerNext(speechPath, 503, "overloaded");
    try {
        fetch("Hello.");
        FAIL() << "no failure";
    } catch (const ModelError& error) {
        EXPECT_EQ(error.key(), "err.cloudStatus");
        EXPECT_EQ(error.params().at("status"), "503");
        EXPECT_EQ(error.params().at("message"), "overloaded");
    }
    EXPECT_EQ(tryHeaders().size(), 1u);  // only busy answers are retried

    cloud.serveVoice([](const std::string&) { return std::vector<float>{0.5f, -0.25f}; }, "audio/L16; rate=22050");
    const auto audio = fetch("Hello.");
    EXPECT_EQ(audio.samples, (std::vector<float>{0.5f, -0.25f}));
    EXPECT_EQ(audio.rate, 22050);
    cloud.serveVoice([](const std::string&) { return std::vector<float>{0.5f}; }, "AUDIO/PCM");
    EXPECT_EQ(fetch("Hello.").rate, 44100);
    cloud.serveVoice([](const std::string&) { return std::vector<float>{0.5f, -0.25f}; }, "audio/mpeg");
    try {
        fetch("Hello.");
        FAIL() << "no failure";
    } catch (const ModelError& error) {
        EXPECT_EQ(error.key(), "err.voiceFailed");
    }
}

TEST_F(CloudVoiceSpeech, NothingIsSentWithoutAPassOrAValidAddress) {
    CloudVoice::Tries tries;
    CloudAccess::set(cloud.base(), std::nullopt);
    try {
        fetch("Hello.", &tries);
        FAIL() << "no failure";
    } catch (const ModelError& error) {
        EXPECT_EQ(error.key(), std::nullopt);
        EXPECT_EQ(error.text(), CloudAccess::noPassMessage());
    }
    CloudAccess::set("not an address", session);
    try {
        fetch("Hello.", &tries);
        FAIL() << "no failure";
    } catch (const ModelError& error) {
        EXPECT_EQ(error.key(), "err.invalidUrl");
    }
    EXPECT_EQ(tries.count, 0);
    EXPECT_TRUE(cloud.requests(speechPath).empty());
}

TEST_F(CloudVoiceSpeech, ACancelledWaitEndsTheFetch) {
    busy(1);
    auto task = Task<CloudVoice::Audio>::spawn([&](std::stop_token stop) {
        return CloudVoice::fetch("Hello.", "en", "supertonic:F1", 30, nullptr, stop, clock);
    });
    clock.waitForSleepers(1);
    task.cancel();
    EXPECT_THROW(task.get(), CancellationError);
    EXPECT_EQ(tryHeaders().size(), 1u);
}

TEST_F(CloudVoiceSpeech, SpeakPreparesAndMarksOneText) {
    EXPECT_EQ(speak("Hello there."), marked(spokenSamples("Hello there.")));
    EXPECT_EQ(speak("Hello there.", 0, 1.5), marked(spokenSamples("Hello there.", 1.5)));
    EXPECT_EQ(marker.received(),
              (std::vector<std::vector<float>>{spokenSamples("Hello there."), spokenSamples("Hello there.", 1.5)}));
    EXPECT_EQ(inputs(), (std::vector<std::string>{"Hello there.", "Hello there."}));
}

TEST_F(CloudVoiceSpeech, SpeakSendsAtMost900CharactersARequest) {
    const auto limit = sentences(900);
    speak(limit);
    EXPECT_EQ(inputs(), std::vector<std::string>{limit});

    std::string wide;
    for (int i = 0; i < 900; ++i) wide += "é";
    speak(wide);
    EXPECT_EQ(inputs().back(), wide);  // characters, not bytes

    const auto over = sentences(901);
    speak(over);
    auto sent = inputs();
    sent.erase(sent.begin(), sent.begin() + 2);
    EXPECT_EQ(sent, SupertonicText::chunks(over, "en"));
    EXPECT_GT(sent.size(), 3u);
}

TEST_F(CloudVoiceSpeech, SpeakJoinsPiecesWithPauses) {
    const auto first = sentence(500), second = sentence(501);
    auto expected = spokenSamples(first);
    expected.resize(expected.size() + 12000, 0.0f);  // 0.25 s
    const auto secondPiece = spokenSamples(second);
    expected.insert(expected.end(), secondPiece.begin(), secondPiece.end());

    EXPECT_EQ(speak(first + " " + second), marked(expected));
    EXPECT_EQ(inputs(), (std::vector<std::string>{first, second}));
    ASSERT_EQ(marker.received().size(), 1u);
    EXPECT_EQ(marker.received()[0], expected);
}

TEST_F(CloudVoiceSpeech, BlankAndSilentPiecesAddNoPause) {
    // A sentence of 1802 characters is cut into slices of 900: words, spaces only, and "b.".
    std::string words;
    for (int i = 0; i < 180; ++i) words += "abcd ";
    auto expected = spokenSamples(words);
    expected.resize(expected.size() + 12000, 0.0f);
    const auto last = spokenSamples("b.");
    expected.insert(expected.end(), last.begin(), last.end());
    EXPECT_EQ(speak(words + std::string(900, ' ') + "b."), marked(expected));
    EXPECT_EQ(inputs(), (std::vector<std::string>{words, "b."}));

    // A piece whose answer is empty.
    cloud.serveVoice(
        [](const std::string& input) {
            return input.starts_with("Silent") ? std::vector<float>{} : test::FakeCloud::toneSpeech(input, 24000);
        },
        "audio/L16; rate=24000");
    const auto first = sentence(500);
    const auto silent = "Silent" + sentence(494);
    EXPECT_EQ(speak(silent + " " + first), marked(spokenSamples(first)));
}

TEST_F(CloudVoiceSpeech, OnlyTheFirstRequestOfASpeakingCallRunsUnderTheBoundChain) {
    CloudVoice::Chain::Scope refused(CloudVoice::Chain(2, 0));
    speak(sentence(500) + " " + sentence(500));
    EXPECT_EQ(tryHeaders(), (std::vector<std::string>{"3/5", "1/3"}));
}

TEST_F(CloudVoiceSpeech, NothingToSayIsSpokenAsNothing) {
    EXPECT_EQ(speak(""), std::vector<float>{});
    EXPECT_EQ(speak(" \n\t "), std::vector<float>{});
    EXPECT_TRUE(cloud.requests(speechPath).empty());
    EXPECT_TRUE(marker.received().empty());
}

TEST_F(CloudVoiceSpeech, TenMinutesIsTheLongestSpeech) {
    std::atomic<std::size_t> length = 28'800'000;  // read on the server's thread
    cloud.serveVoice([&](const std::string&) { return std::vector<float>(length, 0.5f); }, "audio/L16; rate=48000");
    EXPECT_EQ(speak("Hello.").size(), 28'800'000u);
    ASSERT_EQ(marker.count(), 1u);
    length = 28'800'001;
    EXPECT_EQ(speak("Hello."), std::vector<float>{});
    EXPECT_EQ(marker.count(), 1u);
}

TEST_F(CloudVoiceSpeech, AMarkingFailureEndsTheCall) {
    marker.failWith("the watermark is unavailable");
    EXPECT_THROW(speak("Hello."), ModelError);
}

TEST_F(CloudVoiceSpeech, SpeakManyCutsOneAnswerIntoOneSoundPerText) {
    const auto spokenMany = speakMany({"Good morning everyone.", "  How are you today?\n"});
    ASSERT_TRUE(spokenMany);
    ASSERT_EQ(spokenMany->size(), 2u);
    EXPECT_EQ(inputs(), std::vector<std::string>{"Good morning everyone. How are you today?"});
    EXPECT_EQ(tryHeaders(), std::vector<std::string>{"1/4"});

    // The stand-in says the first text in 1.08 s and the second in 0.87 s, 0.3 s apart; each slice keeps 50 ms
    // before and 100 ms after its speech.
    const auto received = marker.received();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_NEAR(static_cast<double>(received[0].size()) / 48000, 1.23, 0.015);
    EXPECT_NEAR(static_cast<double>(received[1].size()) / 48000, 1.02, 0.015);
    EXPECT_EQ((*spokenMany)[0], marked(received[0]));
    EXPECT_EQ((*spokenMany)[1], marked(received[1]));
}

TEST_F(CloudVoiceSpeech, SpeakManyLeavesGroupsItCannotSpeakToTheCaller) {
    const std::string half(450, 'a');
    for (const auto& texts :
         std::vector<std::vector<std::string>>{{}, {"Only one."}, {"One.", " \n "}, {"", "Two."}, {half, half}}) {
        EXPECT_EQ(speakMany(texts), std::nullopt) << testing::PrintToString(texts);
    }
    EXPECT_TRUE(cloud.requests(speechPath).empty());

    // An answer without pauses cannot be cut.
    cloud.serveVoice([](const std::string&) { return std::vector<float>(48000, 0.5f); }, "audio/L16; rate=24000");
    EXPECT_EQ(speakMany({"One.", "Two."}), std::nullopt);
    EXPECT_EQ(cloud.requests(speechPath).size(), 1u);
    EXPECT_TRUE(marker.received().empty());
}

TEST_F(CloudVoiceSpeech, ARefusedGroupTellsHowManyTriesItSpent) {
    busy(3);
    auto task = Task<Many>::spawn([&] { return speakMany({"One.", "Two."}); });
    try {
        test::finishInVirtualTime(task, clock);
        FAIL() << "no failure";
    } catch (const CloudVoice::GroupRefused& refused) {
        EXPECT_EQ(refused.tries, 3);
        try {
            std::rethrow_exception(refused.underlying);
        } catch (const ModelError& error) {
            EXPECT_EQ(error.params().at("status"), "429");
            EXPECT_STREQ(refused.what(), error.what());
        }
    }
    EXPECT_EQ(tryHeaders(), (std::vector<std::string>{"1/4", "2/4", "3/4"}));

    // The caller speaks the texts one by one and the attempt numbers go on.
    CloudVoice::Chain::Scope after(CloudVoice::Chain(3, 0));
    speak("One.");
    EXPECT_EQ(tryHeaders().back(), "4/6");

    cloud.answerNext(speechPath, 500, "broken");
    try {
        speakMany({"One.", "Two."});
        FAIL() << "no failure";
    } catch (const CloudVoice::GroupRefused& refused) {
        EXPECT_EQ(refused.tries, 1);
    }
}

TEST_F(CloudVoiceSpeech, AGroupThatSentNothingFailsPlainly) {
    CloudAccess::set(cloud.base(), std::nullopt);
    EXPECT_THROW(
        {
            try {
                speakMany({"One.", "Two."});
            } catch (const CloudVoice::GroupRefused&) {
                FAIL() << "a refusal although nothing was sent";
            }
        },
        ModelError);
    EXPECT_TRUE(cloud.requests(speechPath).empty());
}

TEST_F(CloudVoiceSpeech, ACancelledGroupIsCancelled) {
    busy(1);
    auto task = Task<Many>::spawn([&](std::stop_token stop) {
        return CloudVoice::speakMany({"One.", "Two."}, "en", "supertonic:F1", 1, marker, 30, stop, clock);
    });
    clock.waitForSleepers(1);
    task.cancel();
    EXPECT_THROW(task.get(), CancellationError);
}

}  // namespace
}  // namespace tolvex
