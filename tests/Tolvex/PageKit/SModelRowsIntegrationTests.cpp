// The model rows' controls in the started app: each local model downloaded from a local stand-in for the model
// hub by its row's button, then measured by its row's "measure." button with the real helpers of the build
// (llama-server, whisper-server) on the tiny models that scripts/setup makes.
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "App/HelperBinaries.hpp"
#include "Files/FileBytes.hpp"
#include "Kit/A/AButton.hpp"
#include "Kit/A/AContainers.hpp"
#include "PageKit/SDownload.hpp"
#include "PageKit/SModelLine.hpp"
#include "PageKit/SModelStatus.hpp"
#include "SpeechOutput/Supertonic.hpp"
#include "Tolvex/Shell/ShellFixture.hpp"
#include "support/ModelFileFixtures.hpp"
#include "support/RangeFileServer.hpp"

namespace tolvex {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class SModelRowsIntegration : public test::ShellFixture {
protected:
    SModelRowsIntegration() {
        // Downloads go to the stand-in hub alone.
        switches({{"TOLVEX_UI_LANGUAGE", "en"},
                  {"TOLVEX_MODEL_PRIMARY", std::nullopt},
                  {"TOLVEX_MODEL_MIRROR", std::nullopt}});
        HelperBinaries::directory = test::helperDir();
    }
    ~SModelRowsIntegration() override {
        shell.reset();
        HelperBinaries::directory.reset();
    }

    void SetUp() override {
        for (const auto* file : {"tiny-random.gguf", "ggml-tiny-random.bin", "ggml-silero-vad.bin"})
            ASSERT_TRUE(fs::exists(test::modelsDir() / file)) << "run scripts/setup";
        writeConfig({{"localLlmModel", "tiny"}});
        auto launch = fakeLaunch();
        launch.makeState = [this]() -> std::unique_ptr<AppState> {
            return std::make_unique<test::RecordingState>(hubEnvironment(), steps);
        };
        shell = std::make_unique<test::RecordingShell>(std::move(launch), steps);
        shell->startUp();
        settle();
    }

    // The shipped data and voice catalogue with the tiny models as their files, all of them on the hub.
    AppEnvironment hubEnvironment() {
        auto root = nlohmann::json::parse(readFileBytes(SharedData::resourceFile()));
        auto& model = root["localLlm"]["LOCAL_LLM_MODELS"][0];
        model["id"] = "tiny";
        model["files"] = {{{"name", "tiny-random.gguf"}, {"bytes", serveModel(model, "tiny-random.gguf")}}};
        root["localLlm"]["DEFAULT_LOCAL_LLM"] = "tiny";
        auto& files = root["dictation"]["WHISPER_FILES"];
        for (const auto& [key, name] : {std::pair{"model", "ggml-tiny-random.bin"}, {"vad", "ggml-silero-vad.bin"}}) {
            const auto bytes = test::readFile(test::modelsDir() / name);
            hub.serve(std::string("/whisper/") + name, bytes);
            files[key] = {{"name", name}, {"url", hub.url(std::string("/whisper/") + name)}, {"size", bytes.size()}};
        }
        auto environment = this->environment();
        environment.shared = sharedOf(root);
        environment.modelHub = hub.url("/");
        environment.voiceFiles = serveVoice();
        return environment;
    }

    // Serves the tiny language model where the hub keeps `model`'s file `name`; answers its size.
    std::size_t serveModel(const nlohmann::json& model, const std::string& name) {
        const auto bytes = test::readFile(test::modelsDir() / name);
        hub.serve(
            "/" + model["repo"].get<std::string>() + "/resolve/" + model["revision"].get<std::string>() + "/" + name,
            bytes);
        return bytes.size();
    }

    // Serves the voice test-graph folder as the voice model; answers its file list.
    std::vector<SupertonicFile> serveVoice() {
        const auto made = test::testGraphsDir() / "voice";
        std::vector<SupertonicFile> files;
        for (const auto& file : nlohmann::json::parse(test::readFile(made / "supertonic-3.files.json"))) {
            const std::string name = file["name"];
            hub.serve(
                "/" + std::string(Supertonic::repo) + "/resolve/" + std::string(Supertonic::revision) + "/" + name,
                test::readFile(made / "supertonic-3" / name));
            files.push_back({name, file["bytes"], file["sha256"], std::string(Supertonic::repo),
                             std::string(Supertonic::revision)});
        }
        return files;
    }

    AppState& app() { return *shell->state(); }

    void settle() {
        main->drain();
        QApplication::processEvents();
    }

    // Settles until `done` holds; false after `limit`.
    bool until(const std::function<bool()>& done, std::chrono::seconds limit = 60s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            settle();
            if (done()) return true;
            std::this_thread::sleep_for(2ms);
        }
        return done();
    }

    // Downloads the engine's model by pressing the download button of its row's status control.
    void downloadFrom(SModelStatus& status, ModelEngine engine) {
        auto* control = qobject_cast<SDownload*>(status.shown());
        ASSERT_NE(control, nullptr);
        QTest::mouseClick(control->downloadButton(), Qt::LeftButton);
        ASSERT_TRUE(until([&] { return SModelLine::installed(app().models(), app().settings(), engine); }));
        ASSERT_TRUE(until([&] { return status.measureButton() != nullptr; }));
    }

    // Presses the row's measure button and waits until the measurement is over.
    void measure(SModelStatus& status, ModelEngine engine) {
        const auto id = SModelLine::model(app().ui(), app().models(), app().settings(), engine).id;
        auto* button =
            status.findChild<AButton*>(QString::fromStdString("measure." + std::string(rawValue(engine)) + "." + id));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(app().models().diagnostics().measuring(engine, id));
        ASSERT_TRUE(until([&] { return !app().models().diagnostics().measuring(engine, id); }, 240s));
        settle();
    }

    // The record of the engine's model on the processor in device-speed.json; none without one.
    std::optional<nlohmann::json> stored(ModelEngine engine) {
        const auto file = dir / "device-speed.json";
        if (!fs::exists(file)) return std::nullopt;
        const auto id = SModelLine::model(app().ui(), app().models(), app().settings(), engine).id;
        for (const auto& record : nlohmann::json::parse(test::readFile(file)).value("speeds", nlohmann::json::array()))
            if (record.value("engine", "") == rawValue(engine) && record.value("model", "") == id) return record;
        return std::nullopt;
    }

    test::RangeFileServer hub;
};

// The random weights never finish a translation: the run fails, and the row offers the measure button again.
TEST_F(SModelRowsIntegration, TheLanguageModelRowDownloadsItAndAFailedMeasurementOffersTheButtonAgain) {
    SModelStatus translation(app().ui(), app().models(), app().settings(), ModelEngine::translation);
    downloadFrom(translation, ModelEngine::translation);
    EXPECT_EQ(test::readFile(app().models().localModels().baseDir() / "tiny-random.gguf"),
              test::readFile(test::modelsDir() / "tiny-random.gguf"));

    measure(translation, ModelEngine::translation);
    const auto translated = stored(ModelEngine::translation);
    ASSERT_TRUE(translated);
    EXPECT_EQ((*translated)["failed"], true);
    EXPECT_NE(translation.measureButton(), nullptr);
    EXPECT_FALSE(app().models().translator().localServer().isRunning());
}

// The tiny recogniser transcribes the sample: a usable figure, rated by the pill.
TEST_F(SModelRowsIntegration, TheRecognitionRowDownloadsItsModelAndRatesItsMeasurement) {
    SModelStatus recognition(app().ui(), app().models(), app().settings(), ModelEngine::recognition);
    downloadFrom(recognition, ModelEngine::recognition);
    measure(recognition, ModelEngine::recognition);
    const auto recognised = stored(ModelEngine::recognition);
    ASSERT_TRUE(recognised);
    EXPECT_EQ((*recognised)["failed"], false);
    ASSERT_NE(recognition.pill(), nullptr);
    const auto rating = SpeedRatings::of(ModelEngine::recognition, (*recognised)["figure"].get<double>());
    EXPECT_EQ(recognition.pill()->text(), app().ui().t()("s.mo." + std::string(rawValue(rating))));
}

TEST_F(SModelRowsIntegration, TheVoiceRowDownloadsTheVoiceModel) {
    SModelStatus voice(app().ui(), app().models(), app().settings(), ModelEngine::voice);
    downloadFrom(voice, ModelEngine::voice);
    EXPECT_TRUE(app().models().supertonicModels().isInstalled());
    EXPECT_EQ(test::readFile(app().models().supertonicModels().dir() / "onnx" / "tts.json"),
              test::readFile(test::testGraphsDir() / "voice" / "supertonic-3" / "onnx" / "tts.json"));
}

TEST_F(SModelRowsIntegration, TheVoiceRowIsMeasuredByItsButton) {
    SModelStatus voice(app().ui(), app().models(), app().settings(), ModelEngine::voice);
    downloadFrom(voice, ModelEngine::voice);
    measure(voice, ModelEngine::voice);
    const auto spoken = stored(ModelEngine::voice);
    ASSERT_TRUE(spoken);
    EXPECT_EQ((*spoken)["failed"], false);
    EXPECT_NE(voice.pill(), nullptr);
}

}  // namespace
}  // namespace tolvex
