/*
 * Posts a generated speech recording to the whisper-server helper, started with voice-activity
 * detection, and checks that a JSON transcript comes back. The WAV is made first, then the server
 * is started and awaited, and the file's bytes travel in a multipart form. Failures after that
 * point print the end of the server's log, where the reason is most likely to be.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "support/LocalServer.hpp"
#include "support/SpokenAudio.hpp"
#include "support/TestPaths.hpp"

namespace tolvex::test {
namespace {

// Binary mode keeps the WAV bytes unchanged. A file that cannot be opened gives an empty string,
// not an error.
std::string readFile(const std::filesystem::path& file) {
    std::ostringstream content;
    content << std::ifstream(file, std::ios::binary).rdbuf();
    return content.str();
}

TEST(WhisperServerTests, TranscribesAWavWithVoiceActivityDetection) {
    const auto model = modelsDir() / "ggml-tiny-random.bin";
    const auto vadModel = modelsDir() / "ggml-silero-vad.bin";
    ASSERT_TRUE(std::filesystem::exists(model)) << model << " is missing: run scripts/setup";
    ASSERT_TRUE(std::filesystem::exists(vadModel)) << vadModel << " is missing: run scripts/setup";
    TempDir dir;
    const auto audio = SpokenAudio::make(dir.path(), "hello world this is a test", 1.5);

    LocalServer server(helperDir() / "whisper-server", {"-m", model.string(), "--vad", "-vm", vadModel.string()},
                       dir / "whisper-server.log");
    ASSERT_TRUE(server.waitUntilHealthy(std::chrono::seconds(60)));

    // An item holds name, content, file name and content type; the last two are empty for
    // response_format because it is a plain field, not a file.
    const httplib::MultipartFormDataItems form{{"file", readFile(audio.wav), "speech.wav", "audio/wav"},
                                               {"response_format", "json", "", ""}};
    // The server answers 500 when it cannot load or run the voice-activity model, so 200 proves it did.
    const auto result = server.client().Post("/inference", form);
    ASSERT_TRUE(result) << httplib::to_string(result.error()) << "\n" << server.logTail();
    ASSERT_EQ(result->status, 200) << result->body << "\n" << server.logTail();
    const auto body = nlohmann::json::parse(result->body, nullptr, false);
    ASSERT_TRUE(body.is_object()) << result->body;
    ASSERT_TRUE(body.contains("text")) << result->body;
    // The words are not compared with the spoken phrase: any string passes, even an empty one.
    EXPECT_TRUE(body["text"].is_string()) << result->body;
}

}  // namespace
}  // namespace tolvex::test
