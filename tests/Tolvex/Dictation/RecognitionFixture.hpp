#pragma once

#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "App/HelperBinaries.hpp"
#include "Tolvex/Dictation/DictationFixture.hpp"
#include "support/ScopedDebugEnvironment.hpp"
#include "support/ScriptedRecognizer.hpp"

namespace tolvex::test {

// A dictation service whose sessions use a scripted recogniser (or none), with the helper folder pointed at a
// folder of the test's own and the system language German.
class RecognitionFixture : public DictationFixture {
protected:
    using Recognised = SpeechRecognizer::DetectedText;

    RecognitionFixture() { std::filesystem::create_directories(helpers); }
    ~RecognitionFixture() override {
        service.reset();
        HelperBinaries::directory = previousHelpers;
    }

    // A new state with only the fixture's settings, and a new service over it.
    void clean() {
        service.reset();
        state.reset();
        std::filesystem::remove(support() / "config.json");
        state = make();
        fresh();
    }

    // A session over `recognizer` (none for a factory that gives none) with these settings saved first.
    void startSession(std::shared_ptr<ScriptedRecognizer> with, const nlohmann::json& settings = {}) {
        recognizer = std::move(with);
        if (!settings.is_null()) state->settings().store().save(settings);
        service->recognition().makeRecognizer = [this]() -> std::shared_ptr<SpeechRecognizer> { return recognizer; };
        service->toggle(std::nullopt);
        ASSERT_TRUE(recording());
    }

    // recogniseOnce on a worker, the main queue drained meanwhile; rethrows what it threw.
    Recognised recognise(std::vector<float> samples, DictationRecognition::StillWanted stillWanted = {}) {
        if (!stillWanted) stillWanted = [](const DictationContext&) { return true; };
        auto result = std::async(std::launch::async, [&, samples = std::move(samples)]() mutable {
            return service->recognition().recogniseOnce(std::move(samples), stillWanted, {});
        });
        EXPECT_TRUE(runUntil([&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
        return result.get();
    }

    // A whisper-cli that prints `text` and writes its arguments next to itself.
    void standInCli(const std::string& text) {
        const auto program = helpers / "whisper-cli";
        std::ofstream(program) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/arguments.txt\"\n"
                                  "cat > /dev/null\necho '"
                               << text << "'\n";
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    }
    // The value after `flag` in the stand-in's last arguments.
    std::optional<std::string> cliArgument(const std::string& flag) {
        std::ifstream file(helpers / "arguments.txt");
        for (std::string line; std::getline(file, line);) {
            if (line != flag) continue;
            std::string value;
            if (std::getline(file, value)) return value;
        }
        return std::nullopt;
    }

    static std::vector<float> loud(std::size_t count) {
        std::vector<float> samples(count);
        for (std::size_t i = 0; i < count; ++i) samples[i] = (i % 16 < 8 ? 0.5f : -0.5f);
        return samples;
    }
    static std::vector<float> silent(std::size_t count) { return std::vector<float>(count, 0.001f); }

    std::filesystem::path helpers = dir / "helpers";
    std::optional<std::filesystem::path> previousHelpers = std::exchange(HelperBinaries::directory, helpers);
    ScopedDebugEnvironment system{
        {"LANGUAGE", std::nullopt}, {"LC_ALL", std::nullopt}, {"LC_MESSAGES", std::nullopt}, {"LANG", "de_DE.UTF-8"}};
    std::shared_ptr<ScriptedRecognizer> recognizer;
};

}  // namespace tolvex::test
