#pragma once

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <thread>

#include "Concurrency/ManualMainQueue.hpp"
#include "Pages/SessionPage.hpp"
#include "State/AppState.hpp"
#include "Storage/InterpreterSessionStore.hpp"
#include "Tolvex/Pages/StandInPlayback.hpp"
#include "support/qt/KitFixture.hpp"

namespace tolvex::test {

// What a session page test puts in place of the helper and the sound server: recordings whose lengths the test
// names (files that only need to exist), decoded at once into silence, played by stand-ins; a save dialog that
// answers as the test says and notes the names it proposed.
struct SessionPageStandIns {
    static constexpr double rate = 100;

    std::map<std::filesystem::path, double> seconds;  // a file's length; a file not named has no information
    std::vector<std::shared_ptr<Sound>> sounds;
    std::vector<std::string> proposed;
    std::optional<std::filesystem::path> saveTo;

    SessionPage::Seams seams() {
        SessionPage::Seams made;
        made.infos = [this](const std::vector<std::filesystem::path>& files) {
            std::vector<std::optional<RecordingDecoder::Info>> infos;
            for (const auto& file : files) {
                const auto found = seconds.find(file);
                infos.push_back(found == seconds.end()
                                    ? std::nullopt
                                    : std::optional(RecordingDecoder::Info{std::int64_t(found->second * rate), rate}));
            }
            return infos;
        };
        made.player.decode = [](const RecordingDecoder::Stretch& stretch, std::stop_token) {
            return std::optional(
                RecordingDecoder::Decoded{std::vector<float>(std::size_t(stretch.frames)), stretch.rate});
        };
        made.player.makePlayback = [this](std::vector<float> samples, double sampleRate, std::function<void()> ended) {
            auto sound = std::make_shared<Sound>();
            sound->duration = double(samples.size()) / sampleRate;
            sound->ended = std::move(ended);
            sounds.push_back(sound);
            return std::unique_ptr<RecordingPlayback>(std::make_unique<StandInPlayback>(sound));
        };
        made.player.background = [](std::function<void()> work) { work(); };
        made.saveFile = [this](QWidget*, const std::string& name) {
            proposed.push_back(name);
            return saveTo;
        };
        return made;
    }
};

// The page of session `id` on the roles of `state`, with the test's stand-ins.
inline std::unique_ptr<SessionPage> sessionPage(AppState& state, const std::string& id, SessionPage::Seams seams) {
    return std::make_unique<SessionPage>(state.ui(), state.settings(), state.models(), state.records(),
                                         state.workspace(), state.links(), state.account(), id, std::move(seams));
}

// Runs the manual main queue and Qt's events until `done` holds, at most 20 s; answers done().
inline bool settleUntil(ManualMainQueue& main, const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        main.drain();
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// A session saved in the store with sentences of (source, translation).
inline InterpreterSession savedSession(InterpreterSessionStore& store, const std::string& title,
                                       const std::vector<std::pair<std::string, std::string>>& texts,
                                       std::string source = "en", std::string target = "ru") {
    auto session = store.create(std::move(source), std::move(target));
    session.title = title;
    std::int64_t id = 0;
    for (const auto& [from, to] : texts) session.sentences.push_back({++id, from, to, std::nullopt, std::nullopt});
    store.save(session);
    return session;
}

// An empty heard part (and, with `voice`, its spoken translation beside it) starting at `startMs`, of `seconds`.
inline std::filesystem::path recordingOf(InterpreterSessionStore& store, SessionPageStandIns& standIns,
                                         const std::string& id, std::int64_t startMs, double seconds, bool voice) {
    const auto file = store.newRecordingURL(id, Clock::Date(std::chrono::milliseconds(startMs)));
    std::ofstream(file) << "m4a";
    standIns.seconds[file] = seconds;
    if (voice) {
        const auto spoken = InterpreterSessionStore::voiceRecordingURL(file);
        std::filesystem::create_directories(spoken.parent_path());
        std::ofstream(spoken) << "m4a";
        standIns.seconds[spoken] = seconds;
    }
    return file;
}

}  // namespace tolvex::test
