// Phrases the cloud recogniser cannot give back, against a stand-in cloud that answers 500.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>

#include "Cloud/CloudAccess.hpp"
#include "Net/HTTP.hpp"
#include "Recognition/CloudSpeechRecognizer.hpp"
#include "Tolvex/InterpreterService/PumpFixture.hpp"
#include "support/FakeCloud.hpp"

namespace tolvex::test {
namespace {

const std::string transcriptions = "/model/v1/audio/transcriptions";

// The run's recogniser is the real cloud one, every phrase voiced throughout, in the fixture's virtual time; the
// translations come from the scripted model.
class LostPhrasesOverHttp : public PumpFixture {
protected:
    LostPhrasesOverHttp() {
        prepare({{"interpreterSaveSessions", true}}, true);
        CloudAccess::set(cloud.base(), cloud.addSession("ada@example.com"));
        const auto voiced = [](Dictation::Samples samples, ModelFeature,
                               std::stop_token) -> std::optional<std::string> {
            const double seconds = static_cast<double>(samples.size()) / InterpreterIntake::sampleRate;
            return nlohmann::json{{"segments", {{0, seconds, 1}}}}.dump();
        };
        service->recognition().recognizerForTesting = std::make_shared<CloudSpeechRecognizer>(
            ModelFeature::interpreter, std::nullopt, "", [](const std::string&) {},
            [](Dictation::Samples) { return 0.01; }, voiced, std::nullopt, std::nullopt, time, load);
        cloud.onSpeech("/audio/transcriptions", [this](const httplib::Request&, const std::vector<float>&,
                                                       httplib::Response& response) {
            if (failing) {
                response.status = 500;
                return response.set_content(R"({"error":{"message":"internal error"}})", "application/json");
            }
            std::lock_guard lock(mutex);
            response.set_content(nlohmann::json{{"text", heard}, {"language", "en"}}.dump(), "application/json");
        });
        startRun("system", "en");
    }
    ~LostPhrasesOverHttp() override {
        service.reset();
        CloudAccess::set("", std::nullopt);
        HTTP::shared().renewSession();
    }

    // Moves virtual time on until `done` holds, at most 2 minutes of it. A request in flight is no worker the
    // fixture sees, so time may pass while one travels.
    void until(const std::function<bool()>& done, const std::string& what) {
        for (int step = 0; step < 1200 && !done(); ++step) elapse(100ms, 100ms);
        ASSERT_TRUE(done()) << what;
    }

    // One phrase that the cloud recognises as `text` and the model translates as `translation`.
    void sayThrough(const std::string& text, const std::string& translation) {
        {
            std::lock_guard lock(mutex);
            heard = text;
        }
        answers({{replyOf({{text, translation, true}})}});
        phrase();
        until([&] { return !lines().empty() && lines().back().first == translation && !service->llmBusy(); },
              "no translation of " + text);
    }

    // A phrase the cloud answers 500 for at every try, until its line is there.
    void sayInVain() {
        const std::size_t before = lines().size();
        phrase();
        until([&] { return lines().size() == before + 1 && !service->asrBusy(); }, "no line for the lost phrase");
    }

    // The translation and the loss of every line.
    std::vector<std::pair<std::string, std::optional<PhraseLoss>>> lines() const {
        std::vector<std::pair<std::string, std::optional<PhraseLoss>>> found;
        for (const auto& sentence : service->sentences()) found.emplace_back(sentence.translation, sentence.lost);
        return found;
    }

    FakeCloud cloud;
    CloudSpeech::Load load;
    std::string heard;                 // what the stand-in recognises; guarded by PumpFixture::mutex
    std::atomic<bool> failing{false};  // the stand-in answers 500
};

TEST_F(LostPhrasesOverHttp, EachPhraseTheCloudAnswers500ForLeavesALineAndTheSecondSaysSo) {
    sayThrough("Good morning to all of you.", "Доброе утро всем вам.");
    const std::size_t recognised = cloud.requests(transcriptions).size();
    // The reason in the user's words: the server's status, never what it sent.
    const std::string twoInARow =
        text("interp.phrasesUnrecognised", {{"error", text("interp.why.server", {{"status", "500"}})}});
    failing = true;
    sayInVain();
    EXPECT_GE(cloud.requests(transcriptions).size(), recognised + 4) << "four tries of the lost phrase";
    EXPECT_NE(service->message(), twoInARow);
    sayInVain();
    EXPECT_EQ(service->message(), twoInARow);
    failing = false;

    sayThrough("We begin with the budget.", "Начнём с бюджета.");
    using Line = std::pair<std::string, std::optional<PhraseLoss>>;
    EXPECT_EQ(lines(), (std::vector<Line>{{"Доброе утро всем вам.", std::nullopt},
                                          {"", PhraseLoss::unrecognised},
                                          {"", PhraseLoss::unrecognised},
                                          {"Начнём с бюджета.", std::nullopt}}));
    EXPECT_EQ(service->message(), std::nullopt);
    service->stop();
    const auto saved = state->records().sessions().get(*state->settings().store().string("interpreterLastSessionId"));
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->sentences.size(), 4u);
    EXPECT_EQ(saved->sentences[1].lost, PhraseLoss::unrecognised);
    EXPECT_EQ(saved->sentences[2].lost, PhraseLoss::unrecognised);
    EXPECT_EQ(saved->sentences[3].translation, "Начнём с бюджета.");
    EXPECT_TRUE(cloud.problems().empty()) << testing::PrintToString(cloud.problems());
}

}  // namespace
}  // namespace tolvex::test
