#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "App/HelperBinaries.hpp"
#include "LanguageModels/LocalPrompts.hpp"
#include "ModelFiles/LocalLlmModelManager.hpp"
#include "Recognition/Hallucinations.hpp"
#include "Tolvex/InterpreterService/PumpFixture.hpp"
#include "support/FakeLlamaServer.hpp"
#include "support/ProcessWatch.hpp"
#include "support/SpokenAudio.hpp"
#include "support/TestPaths.hpp"

namespace tolvex::test {
namespace {

using Service = InterpreterService;
namespace fs = std::filesystem;

const std::string chatPath = "/v1/chat/completions";

// The local road along its real course: the app's local model client and server manager start a stand-in
// llama-server (the forwarder in front of a scripted server inside the test) for the catalogue's default model, whose
// file is there at its listed size. The helper folder holds that stand-in and the real whisper-server. The test's
// clock stands still while it waits for the servers, so no time limit of the service runs out meanwhile.
class LocalRoadOverHttp : public PumpFixture {
protected:
    LocalRoadOverHttp() {
        fs::create_directories(helpers);
        writeForwardingProgram(helpers / "llama-server", llamaPort());
        fs::create_symlink(helperDir() / "whisper-server", helpers / "whisper-server");
        HelperBinaries::directory = helpers;
        service->translation().interpretForTesting = nullptr;
        useLocalModel();
        const LocalLlmModelManager& models = state->localModels();
        const auto file = models.path(std::nullopt);
        fs::create_directories(file.parent_path());
        std::ofstream{file};
        fs::resize_file(file, static_cast<std::uintmax_t>(models.catalog().model(std::nullopt).files.front().bytes));
        EXPECT_TRUE(models.isInstalled(std::nullopt));
        llama.chat().respond([this](const nlohmann::json& body) { return answer(body); });
    }
    ~LocalRoadOverHttp() override {
        service.reset();
        state.reset();  // ends the stand-in llama-server before its backend goes
    }

    int llamaPort() {
        const auto root = llama.chat().rootUrl();
        return std::stoi(root.substr(root.rfind(':') + 1));
    }

    // The scripted model: a known phrase gets its translation, an edit of that translation keeps it, anything else
    // (the warm-up, unknown words) a short answer.
    FakeChatServer::Answer answer(const nlohmann::json& body) const {
        const std::string user = body["messages"].back().value("content", "");
        for (const auto& [phrase, translation] : known)
            if (user == phrase || user == LocalPrompts::interpretEditUser(phrase, translation))
                return FakeChatServer::Answer::text({translation});
        return FakeChatServer::Answer::text({"Ладно."});
    }

    // The last user message of every chat request, in order.
    std::vector<std::string> sent() const {
        std::vector<std::string> users;
        for (const auto& body : llama.bodies(chatPath)) users.push_back(body["messages"].back().value("content", ""));
        return users;
    }
    bool wasSent(const std::string& words) const {
        for (const auto& user : sent())
            if (user.find(words) != std::string::npos) return true;
        return false;
    }

    // Runs the main queue until `done` holds, in real time with the test's clock standing still.
    bool waitReal(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(120)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            main->drain();
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        main->drain();
        return true;
    }

    // Nothing waits for or runs a recognition or a translation.
    bool idle() const {
        return service->intake().queue().empty() && !service->asrBusy() && !service->llmBusy() &&
               service->translation().queue().empty();
    }

    // Starts a run from the computer's sound and waits until it listens and the local model is warmed up.
    void startListening() {
        service->start("system", "en", "ru");
        ASSERT_TRUE(waitReal([&] {
            return service->status() == Service::Status::listening || service->status() == Service::Status::error;
        }));
        ASSERT_EQ(service->status(), Service::Status::listening) << service->message().value_or("");
        ASSERT_TRUE(waitReal([&] { return !llama.bodies(chatPath).empty(); })) << "the local model was not warmed up";
        settle();
    }

    // Feeds samples through the helper's audio handler without waiting for the workers they start.
    void feed(const std::vector<float>& samples) {
        for (std::size_t at = 0; at < samples.size(); at += 1600) {
            const auto end = std::min(samples.size(), at + 1600);
            tap().audio(std::vector<float>(samples.begin() + static_cast<std::ptrdiff_t>(at),
                                           samples.begin() + static_cast<std::ptrdiff_t>(end)));
            main->drain();
        }
    }

    std::map<std::string, std::string> known{{"We came home.", "Мы пришли домой."}, {"And then we", "И потом мы"}};
    FakeLlamaServer llama;
    fs::path helpers = dir / "helpers";
};

TEST_F(LocalRoadOverHttp, OnlyWholeSentencesAreSentTheRestIsTheDraftAndTheClosingTurnSendsIt) {
    startListening();
    recognizer->script({ScriptedRecognizer::Answer("We came home. And then we")});
    feed(silenceOf(16000));
    feed(toneOf(16000));
    feed(silenceOf(12800));
    ASSERT_TRUE(waitReal([&] { return service->intake().phraseCount() == 1 && idle() && !translations().empty(); }));
    EXPECT_TRUE(wasSent("We came home."));
    EXPECT_FALSE(wasSent("And then we")) << ::testing::PrintToString(sent());
    EXPECT_EQ(service->draft(), "And then we");
    EXPECT_EQ(translations(), std::vector<std::string>{"Мы пришли домой."});

    // The pause after the speech lets the tick ask for the closing turn.
    feed(silenceOf(16000));
    for (int step = 0; step < 40 && translations().size() < 2; ++step) {
        pass(50ms);
        ASSERT_TRUE(waitReal([&] { return !service->llmBusy(); }));
    }
    EXPECT_EQ(translations(), (std::vector<std::string>{"Мы пришли домой.", "И потом мы"}));
    EXPECT_EQ(service->draft(), "");
    EXPECT_EQ(service->translation().localPending(), "");
    // The closing request carries the earlier turn as its context.
    const auto bodies = llama.bodies(chatPath);
    const auto closing = std::find_if(bodies.begin(), bodies.end(), [](const nlohmann::json& body) {
        return body["messages"].back().value("content", "") == "And then we";
    });
    ASSERT_NE(closing, bodies.end());
    const auto& messages = (*closing)["messages"];
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[1], (nlohmann::json{{"role", "user"}, {"content", "We came home."}}));
    EXPECT_EQ(messages[2], (nlohmann::json{{"role", "assistant"}, {"content", "Мы пришли домой."}}));
    EXPECT_EQ(service->status(), Service::Status::listening);
    EXPECT_FALSE(service->working());
}

// The tiny random-weight recognition model hears whatever it hears in each spoken phrase: every phrase is recognised,
// its text handed on to the translation or dropped, and the run goes on.
TEST_F(LocalRoadOverHttp, TheRealWhisperServerRecognisesEveryPhraseAndTheRunGoesOn) {
    service->recognition().recognizerForTesting = nullptr;
    state->settings().store().save({{"interpreterProvider", "local"}});
    const WhisperModelManager& models = state->whisperModels();
    fs::create_directories(models.dir());
    fs::copy_file(modelsDir() / "ggml-tiny-random.bin", models.dir() / models.model().name);
    fs::copy_file(modelsDir() / "ggml-silero-vad.bin", models.dir() / models.vad().name);
    startListening();
    ASSERT_TRUE(service->server());

    const std::vector<std::string> words{"We came home.", "The weather is fine today and the sun is shining.",
                                         "Bring a warm coat."};
    for (std::size_t phrase = 0; phrase < words.size(); ++phrase) {
        const auto folder = dir / ("phrase-" + std::to_string(phrase));
        fs::create_directories(folder);
        feed(SpokenAudio::make(folder, words[phrase], 0.2).samples);
        feed(silenceOf(16000));
        ASSERT_TRUE(waitReal([&] { return service->intake().phraseCount() == static_cast<std::int64_t>(phrase + 1); }))
            << "phrase " << phrase << " was not cut";
    }
    ASSERT_TRUE(waitReal([&] { return service->recognitions().size() == words.size() && idle(); }, 240s))
        << service->recognitions().size() << " recognitions";
    EXPECT_EQ(service->status(), Service::Status::listening) << service->message().value_or("");
    EXPECT_TRUE(service->running());
    // Each phrase's text was sent to the local model, held back as the draft, or dropped; a recognition that failed
    // dropped its phrase and did not end the run.
    std::string handedOn = service->draft();
    for (const auto& user : sent()) handedOn += " " + user;
    for (const auto& text : service->recognitions()) {
        if (!text || isLikelyHallucination(*text)) continue;
        SCOPED_TRACE(*text);
        std::istringstream words(*text);
        for (std::string word; words >> word;) EXPECT_NE(handedOn.find(word), std::string::npos) << word;
    }
    EXPECT_TRUE(state->whisperPool().inUse());
}

}  // namespace
}  // namespace tolvex::test
