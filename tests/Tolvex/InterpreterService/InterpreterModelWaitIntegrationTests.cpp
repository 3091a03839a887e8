// A start that waits for the voice-activity model, over the app state's own model manager downloading from a local
// server: the banner says what the download does, not what it was hoped to do.
#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "InterpreterKit/InterpreterBanner.hpp"
#include "Tolvex/InterpreterService/InterpreterFixture.hpp"
#include "support/ModelFileFixtures.hpp"
#include "support/RangeFileServer.hpp"

namespace tolvex::test {
namespace {

using Service = InterpreterService;

class InterpreterModelWaitTest : public InterpreterFixture {
protected:
    const std::string vadBytes = bytesOf(1500, 'v');
    RangeFileServer server;  // on the real clock, as the state's model manager is

    // Cloud recognition over shared data whose voice-activity model comes from `server`, and none on disk.
    void buildOverServer() {
        auto root = nlohmann::json::parse(readFile(SharedData::resourceFile()));
        auto& vad = root["dictation"]["WHISPER_FILES"]["vad"];
        vad["url"] = server.url("/vad.bin");
        vad["size"] = vadBytes.size();
        vad["sha256"] = digestOf(vadBytes);
        shared = sharedOf(root);
        build({{"interpreterProvider", "cloud"}});
        state->models().downloads = true;
        service->recognition().recognizerForTesting = nullptr;
        installModels(false, false);
        service->message.onChange(service.get(), [this] { messages.push_back(service->message().value_or("")); });
    }

    bool saw(const std::string& message) const { return std::ranges::find(messages, message) != messages.end(); }

    std::vector<std::string> messages;  // every message the service showed, in order
};

TEST_F(InterpreterModelWaitTest, TheBannerFollowsADownloadThatFailsThenBringsTheFileAndTheRunStartsByItself) {
    buildOverServer();
    const auto name = state->models().whisperModels().vad().name;
    server.serve("/vad.bin", bytesOf(1500, 'x'));  // damaged: it fails its check
    service->start("system", "en", "ru");
    const auto failed = text("interp.vadFailed", {{"error", text("err.checksum", {{"file", name}})}});
    runUntil([&] { return service->message() == failed; });
    EXPECT_TRUE(saw(text("interp.vadWaiting", {{"status", text("download.connecting")}})))
        << testing::PrintToString(messages);
    EXPECT_EQ(service->status(), Service::Status::error);
    EXPECT_TRUE(service->modelMissing());
    ASSERT_TRUE(InterpreterModelWait::failed(*service, state->models()));
    const auto banner = InterpreterBanner::content(state->ui(), state->models(), *service);
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->button, InterpreterBanner::Button::retryDownload);
    EXPECT_EQ(server.requests().size(), 1u);

    // Try again, now with the good file: the words follow the download, and the run starts once the file is there.
    server.serve("/vad.bin", vadBytes);
    service->recognition().recognizerForTesting = recognizer;
    messages.clear();
    service->retryModelDownload();
    runUntil([&] { return service->status() == Service::Status::listening; });
    EXPECT_TRUE(state->models().whisperModels().vadInstalled());
    EXPECT_TRUE(saw(text("interp.vadWaiting", {{"status", text("download.connecting")}})))
        << testing::PrintToString(messages);
    EXPECT_FALSE(saw(failed));
    EXPECT_NE(service->message(), failed);
    EXPECT_FALSE(service->modelMissing());
    EXPECT_TRUE(service->running());
    EXPECT_EQ(server.requests().size(), 2u);
}

// A stop ends the wait: the file that arrives afterwards starts nothing.
TEST_F(InterpreterModelWaitTest, AStopEndsTheWaitSoTheFileArrivingLaterStartsNothing) {
    buildOverServer();
    const auto gate = server.gate();
    server.serve("/vad.bin", vadBytes, {FileReply::held(100, gate)});
    service->start("system", "en", "ru");
    runUntil([&] { return state->models().whisperStatus().downloading; });
    ASSERT_TRUE(service->modelMissing());
    service->recognition().recognizerForTesting = recognizer;
    service->stop();
    gate->open();
    runUntil(
        [&] { return state->models().whisperModels().vadInstalled() && !state->models().whisperStatus().downloading; });
    settle();
    EXPECT_EQ(service->status(), Service::Status::idle);
    EXPECT_FALSE(service->running());
}

}  // namespace
}  // namespace tolvex::test
