// The address and download checks over real loopback servers: the line each prints and that each ends the app.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <string>

#include "Concurrency/ManualClock.hpp"
#include "LiveChecks.hpp"
#include "ModelFiles/ModelMirror.hpp"
#include "SelfCheck/NetworkChecks.hpp"
#include "support/FreePort.hpp"
#include "support/ModelFileFixtures.hpp"
#include "support/RangeFileServer.hpp"
#include "support/ScopedDebugEnvironment.hpp"
#include "support/ScriptedHttpServer.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

// The one line the check printed, once it has ended the app.
std::string lineOf(test::LiveChecks& checks) {
    EXPECT_TRUE(checks.waitForEnd()) << checks.printed();
    EXPECT_TRUE(checks.terminated());
    return checks.printed();
}

TEST(UrlCheck, AnyAnswerGivesItsStatusAndLengthAndAFailureItsCodeAndText) {
    test::ScriptedHttpServer server;
    server.on("GET", "/page", test::ScriptedHttpServer::reply(200, "hello"));
    server.on("GET", "/gone", test::ScriptedHttpServer::reply(404, "no page of that name"));
    const test::RefusingPort refusing;
    const test::TempDir dir;
    test::writeFile(dir / "file.txt", "abc");
    struct Case {
        std::string address, line;
    };
    for (const auto& [address, line] : {
             Case{server.url("/page"), R"(: HTTP 200, 5 bytes)"},
             Case{server.url("/gone"), R"(: HTTP 404, 20 bytes)"},
             Case{refusing.url("/x"), R"(: error 7 .*127\.0\.0\.1:\d+.*)"},
             Case{"file://" + (dir / "file.txt").string(), R"(: error 1 .+)"},
         }) {
        SCOPED_TRACE(address);
        test::LiveChecks checks;
        NetworkChecks::url(address, checks.system);
        const std::string printed = lineOf(checks);
        EXPECT_TRUE(std::regex_match(
            printed,
            std::regex(R"(\[url\] )" + std::regex_replace(address, std::regex(R"([.:/?+])"), R"(\$&)") + line + "\n")))
            << printed;
    }
}

const std::string commit = "5359861c739e955e79d9a303bcbc70fb988958b1";

// Whisper files of a few bytes: the model at the hub's address (whose copy the mirror serves), the voice-activity
// model at `vadUrl`.
SharedData whisperFiles(const std::string& model, const std::string& vad, const std::string& vadUrl) {
    const nlohmann::json files{
        {"model",
         {{"name", "ggml-test.bin"},
          {"url", std::string(ModelMirror::hubBase) + "ggerganov/whisper.cpp/resolve/" + commit + "/ggml-test.bin"},
          {"size", model.size()},
          {"sha256", test::digestOf(model)}}},
        {"vad", {{"name", "ggml-vad.bin"}, {"url", vadUrl}, {"size", vad.size()}, {"sha256", test::digestOf(vad)}}}};
    return test::sharedDataWith({{"dictation", {{"WHISPER_FILES", files}}}});
}

TEST(DownloadCheck, TheMirrorServesTheFilesAndAServerErrorIsAppended) {
    test::RangeFileServer mirror;
    const test::ScopedDebugEnvironment mirrored{{"TOLVEX_MODEL_MIRROR", mirror.url("/models")},
                                                {"TOLVEX_MODEL_PRIMARY", "down"}};
    const std::string mirrorPath = "/models/ggerganov/whisper.cpp/" + commit + "/ggml-test.bin";
    // The mirror goes first, as it does for a while after it served what the hub failed.
    ModelMirror::shared().remember(mirror.url(mirrorPath), mirror.url(mirrorPath));
    const std::string model = test::bytesOf(3000, 'm');
    const std::string vad = test::bytesOf(700, 'v');
    mirror.serve(mirrorPath, model);
    mirror.serve("/vad.bin", vad);
    const test::TempDir dir;
    {
        test::LiveChecks checks;
        NetworkChecks::download(whisperFiles(model, vad, mirror.url("/vad.bin")), (dir / "whisper").string(),
                                checks.system);
        const std::string printed = lineOf(checks);
        EXPECT_TRUE(
            std::regex_match(printed, std::regex(R"(\[download\] whisper: installed true, 3700 bytes in 0 s\n)")))
            << printed;
        EXPECT_EQ(test::readFile(dir / "whisper" / "ggml-test.bin"), model);
    }
    // The server error is tried again after each delay of the whole schedule, on the check's clock.
    mirror.serve("/broken.bin", "", {}, test::FileReply::error(500));
    ManualClock clock;
    test::LiveChecks checks(clock);
    NetworkChecks::download(whisperFiles(model, vad, mirror.url("/broken.bin")), (dir / "again").string(),
                            checks.system);
    const std::string printed = lineOf(checks);
    EXPECT_TRUE(std::regex_match(
        printed, std::regex(R"(\[download\] whisper: installed false, \d+ bytes in 52 s, error: .*500.*\n)")))
        << printed;
}

}  // namespace
}  // namespace tolvex
