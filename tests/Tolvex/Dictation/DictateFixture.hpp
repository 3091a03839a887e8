#pragma once

#include <QPointF>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "Dictation/DictationChecks.hpp"
#include "Dictation/DictationOverlay.hpp"
#include "Kit/Style/Motion.hpp"
#include "State/AppState.hpp"
#include "Tolvex/Dictation/RecognitionFixture.hpp"
#include "support/ChildProcess.hpp"

namespace tolvex::test {

// Whether the lines match the patterns, in order.
inline void expectLines(const std::vector<std::string>& lines, const std::vector<std::string>& patterns) {
    ASSERT_EQ(lines.size(), patterns.size()) << testing::PrintToString(lines);
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(std::regex_match(lines[i], std::regex(patterns[i]))) << lines[i] << "\nvs " << patterns[i];
}

// The file check over the service's own final transcription and insertion into the main window, German unless the
// settings say otherwise. The checks' waits move the clock by their length once the recording's loops sleep, and
// let the loops go round.
class DictateFixture : public RecognitionFixture {
protected:
    DictateFixture() {
        kit::setAnimationsEnabled(false);
        ownFinish = true;
        prepare();
    }
    ~DictateFixture() override {
        checks.reset();
        overlay.reset();
    }

    // A new state, service, pill and checks, the main window taking the text as the shell's does.
    void prepare(const nlohmann::json& settings = nlohmann::json::object()) {
        checks.reset();
        overlay.reset();
        clean();
        nlohmann::json all{{"dictationLanguage", "de"}, {"dictationLivePreview", true}};
        all.update(settings);
        state->settings().store().save(all);
        service->insertIntoMainWindow = [this](const std::string& text) {
            state->records().dictated.set({state->records().dictated().id + 1, text});
        };
        overlay = std::make_unique<DictationOverlay>(state->ui(), state->settings(), *service);
        overlay->screens = [] { return std::vector<OverlayPlacement::Screen>{{{0, 0, 1280, 800}, {0, 0, 1280, 800}}}; };
        overlay->pointer = [] { return QPointF(1, 1); };
        checks = std::make_unique<DictationChecks>(*service, *overlay);
        lines.clear();
        pauses.clear();
        checks->print = [this](const std::string& line) { lines.push_back(line); };
        checks->runUntil = [this](const std::function<bool()>& done) { serveUntil(done); };
        checks->pause = [this](double seconds) {
            pauses.push_back(seconds);
            const auto loopsAsleep = [&] { return clock.sleeperCount() >= loops(); };
            serveUntil(loopsAsleep);
            clock.advance(std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(seconds)));
            serveUntil(loopsAsleep);
        };
    }

    // Runs the main queue until `done` holds, however long the engines take on a busy machine: a worker that the
    // check waits for may need the main thread at any time.
    void serveUntil(const std::function<bool()>& done) {
        while (!done()) {
            main->drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // The piece and ahead loops, and the preview's when it runs.
    std::size_t loops() const { return service->preview().enabled() ? 3 : 2; }

    void useRecognizer(std::shared_ptr<SpeechRecognizer> recognizer) {
        service->recognition().makeRecognizer = [recognizer] { return recognizer; };
    }

    // A loud tone of `seconds` as a WAV file at 16 kHz.
    std::filesystem::path toneFile(double seconds) {
        const auto file = dir / "tone.wav";
        ChildProcess sox("sox", {"-n", "-r", "16000", "-c", "1", "-b", "16", file.string(), "synth",
                                 std::to_string(seconds), "sine", "440", "vol", "0.5"});
        EXPECT_EQ(sox.wait(), 0);
        return file;
    }

    std::unique_ptr<DictationOverlay> overlay;
    std::unique_ptr<DictationChecks> checks;
    std::vector<std::string> lines;
    std::vector<double> pauses;
};

}  // namespace tolvex::test
