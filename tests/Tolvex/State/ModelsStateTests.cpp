#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Tolvex/State/AppStateFixture.hpp"

namespace tolvex::test {
namespace {

// The local voice's files as a test says they are; downloads are only written down. With `blocks`, a download
// lasts until it is cancelled (or a minute has passed) and writes down which.
class StandInVoiceModels final : public SupertonicModelManager {
public:
    StandInVoiceModels(const std::filesystem::path& dir, std::vector<std::string>& downloads)
        : SupertonicModelManager(dir, HttpConfiguration{}, {}, {}), downloads_(downloads) {}
    bool isInstalled() const override { return installed; }
    bool markerInstalled() const override { return marker; }
    void download(bool markerOnly) override {
        downloads_.push_back(markerOnly ? "marker" : "all");
        if (!blocks) return;
        std::unique_lock lock(mutex_);
        const bool ended = cancelledChange_.wait_for(lock, std::chrono::minutes(1), [this] { return cancelled_; });
        downloads_.push_back(ended ? "cancelled" : "not cancelled");
    }
    void cancel() override {
        const std::lock_guard lock(mutex_);
        cancelled_ = true;
        cancelledChange_.notify_all();
    }

    bool installed = false;
    bool marker = false;
    bool blocks = false;

private:
    std::vector<std::string>& downloads_;
    std::mutex mutex_;
    std::condition_variable cancelledChange_;
    bool cancelled_ = false;
};

class ModelsSpeech : public AppStateFixture {
protected:
    ModelsSpeech() { remake(); }

    // A new state over the same folders, with a new stand-in for the voice's files.
    void remake() {
        state.reset();
        auto environment = this->environment();
        environment.supertonicModels = [this](const std::filesystem::path& dir) {
            auto made = std::make_unique<StandInVoiceModels>(dir, downloads);
            voice = made.get();
            return made;
        };
        state = make(std::move(environment));
        // The voice-activity model is present, so no test here reaches for the model hub.
        const WhisperModelManager& models = state->models().whisperModels();
        std::filesystem::create_directories(models.dir());
        std::ofstream(models.dir() / models.vad().name, std::ios::binary)
            << std::string(static_cast<std::size_t>(models.vad().size), '\0');
    }

    void settings(const SettingsMap& values) { state->settings().store().save(values); }

    std::vector<std::string> downloads;
    StandInVoiceModels* voice = nullptr;
    std::unique_ptr<CountingState> state;
};

const SettingsMap localInterpreter{{"interpreterProvider", "local"}, {"interpreterTtsProvider", "local"}};
const SettingsMap cloudInterpreter{{"interpreterProvider", "cloud"}, {"interpreterTtsProvider", "local"}};
const SettingsMap extraQuality{{"interpreterProvider", "cloud"}, {"interpreterTtsProvider", "cloud"}};

TEST_F(ModelsSpeech, WhereSpeechRuns) {
    struct Case {
        std::string name;
        SettingsMap settings;
        SettingsKeys::TextSetting setting;
        SpeechSource source;
    };
    const std::vector<Case> cases = {
        {"dictation in the cloud",
         {{"dictationAsrProvider", "cloud"}},
         SettingsKeys::dictationAsrProvider,
         SpeechSource::cloud},
        {"another case is local",
         {{"dictationAsrProvider", "Cloud"}},
         SettingsKeys::dictationAsrProvider,
         SpeechSource::local},
        {"a number is local", {{"dictationAsrProvider", 1}}, SettingsKeys::dictationAsrProvider, SpeechSource::local},
        {"missing is local", {}, SettingsKeys::dictationAsrProvider, SpeechSource::local},
        {"the interpreter's own choice: cloud", cloudInterpreter, SettingsKeys::interpreterAsrProvider,
         SpeechSource::cloud},
        {"the voice: extra quality", extraQuality, SettingsKeys::interpreterTtsProvider, SpeechSource::cloud},
        {"the voice: the cloud interpreter's own voice", cloudInterpreter, SettingsKeys::interpreterTtsProvider,
         SpeechSource::local},
        {"the voice follows the interpreter, whatever its key says",
         [] {
             auto values = localInterpreter;
             values["interpreterTtsProvider"] = "cloud";
             return values;
         }(),
         SettingsKeys::interpreterTtsProvider, SpeechSource::local},
        {"the interpreter's own choice, whatever its key says",
         [] {
             auto values = localInterpreter;
             values["interpreterAsrProvider"] = "cloud";
             return values;
         }(),
         SettingsKeys::interpreterAsrProvider, SpeechSource::local},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        state->settings().store().save({{"dictationAsrProvider", nullptr}, {"interpreterAsrProvider", nullptr}});
        settings(test.settings);
        EXPECT_EQ(state->models().speechSource(test.setting), test.source);
    }
}

TEST_F(ModelsSpeech, VoiceReady) {
    struct Case {
        std::string name;
        SettingsMap settings;
        bool installed, marker, ready;
    };
    const std::vector<Case> cases = {
        {"extra quality with the watermark alone", extraQuality, false, true, true},
        {"extra quality without the watermark", extraQuality, true, false, false},
        {"the local voice with the watermark alone", cloudInterpreter, false, true, false},
        {"the local voice present", localInterpreter, true, false, true},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        settings(test.settings);
        voice->installed = test.installed;
        voice->marker = test.marker;
        EXPECT_EQ(state->models().voiceReady(), test.ready);
    }
}

// The watermark download: asked for only under extra quality, only when missing.
TEST_F(ModelsSpeech, TheWatermarkIsFetchedOnlyForTheCloudVoice) {
    struct Case {
        std::string name;
        SettingsMap settings;
        bool marker;
        std::vector<std::string> downloads;
    };
    const std::vector<Case> cases = {
        {"extra quality, watermark missing", extraQuality, false, {"marker"}},
        {"extra quality, watermark present", extraQuality, true, {}},
        {"cloud interpreter with the local voice", cloudInterpreter, false, {}},
        {"local interpreter", localInterpreter, false, {}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        downloads.clear();
        settings(test.settings);
        voice->marker = test.marker;
        state->models().ensureSpeechDetector();
        remake();  // the old state joins its download
        EXPECT_EQ(downloads, test.downloads);
    }
}

// The role's going cancels the managers' downloads before it waits for its own work, so that it never waits out a
// download it started.
TEST_F(ModelsSpeech, GoingCancelsTheDownloadItWaitsFor) {
    settings(extraQuality);
    voice->blocks = true;
    state->models().ensureSpeechDetector();
    state.reset();
    EXPECT_EQ(downloads, (std::vector<std::string>{"marker", "cancelled"}));
}

}  // namespace
}  // namespace tolvex::test
