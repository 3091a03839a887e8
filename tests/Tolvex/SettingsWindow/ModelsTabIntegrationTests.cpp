// The local models panel over the app state's real managers and helpers: the speech and voice models downloaded from
// a local stand-in for the model hub by their cards, the speech model measured by its speed line with the real
// whisper-server on the tiny model that scripts/setup makes, the voice deleted while its real voicegen_server runs on
// the test graphs, and a language model deleted while a stand-in llama-server runs it.
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "App/HelperBinaries.hpp"
#include "Files/FileBytes.hpp"
#include "Kit/DS/DSButton.hpp"
#include "LanguageModels/LocalLlmServer.hpp"
#include "ModelFiles/LocalLlmModelManager.hpp"
#include "Processes/ProcessUsageMonitor.hpp"
#include "Recognition/WhisperModelManager.hpp"
#include "SettingsWindow/LocalModelsPanel.hpp"
#include "SettingsWindow/ModelSpeedLine.hpp"
#include "SpeechOutput/Supertonic.hpp"
#include "SpeechOutput/SupertonicModelManager.hpp"
#include "SpeechOutput/VoicegenServer.hpp"
#include "State/ModelJobs.hpp"
#include "State/SettingsDraft.hpp"
#include "TextEngine/Translation/Translator.hpp"
#include "Tolvex/State/AppStateFixture.hpp"
#include "support/FakeLlamaServer.hpp"
#include "support/ModelFileFixtures.hpp"
#include "support/ProcessWatch.hpp"
#include "support/RangeFileServer.hpp"
#include "support/qt/KitFixture.hpp"

namespace tolvex {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Drives the panel as a user would, by clicking its buttons, and then reads the result from the
// app state, the disk and the process table. The hub is a member declared before the state, so it
// is destroyed after it and still answers while the state goes.
class ModelsTabIntegration : public test::AppStateFixture {
protected:
    ModelsTabIntegration() {
        test::resetKit();
        // The interface language is fixed to English, and the two model switches are given no
        // value, so that the values of the machine running the tests do not reach the state made
        // in SetUp.
        switches({{"TOLVEX_UI_LANGUAGE", "en"},
                  {"TOLVEX_MODEL_PRIMARY", std::nullopt},
                  {"TOLVEX_MODEL_MIRROR", std::nullopt}});
        // This is a static setting that outlives the fixture, which is why the destructor resets
        // it. The language model test points it at another folder.
        HelperBinaries::directory = test::helperDir();
    }
    ~ModelsTabIntegration() override {
        // SetUp can end at its first check, before the state is made, and the destructor still
        // runs then.
        if (state) {
            // The voice server is stopped and the jobs are given up to a minute to end before
            // anything they could report to is taken down.
            state->models().supertonic().stopAndWait();
            test::waitFor([&] { return !state->models().modelJobs().running(); }, 60s);
        }
        // The panel was built on references to the state's parts and to the draft, so it goes
        // first, and its pending deferred deletions are carried out while both still exist. The
        // draft follows before the state, whose settings it was made over.
        panel.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        draft.reset();
        state.reset();
        HelperBinaries::directory.reset();
        test::resetKit();
    }

    void SetUp() override {
        // These files come from the setup script. Checking them here ends the test with a useful
        // message instead of serving missing files from the hub.
        for (const auto* file : {"ggml-tiny-random.bin", "ggml-silero-vad.bin"})
            ASSERT_TRUE(fs::exists(test::modelsDir() / file)) << "run scripts/setup";
        auto environment = this->environment();
        // The hub must have its files, and the environment their addresses, before the state is
        // made from that environment.
        environment.shared = sharedOf(hubRoot());
        environment.modelHub = hub.url("/");
        environment.voiceFiles = serveVoice();
        state = make(std::move(environment));
        // Records the set of keys of each save from here on. The tests compare this list to see
        // which settings an action saved, if any.
        state->settings().onSaved = [this](const std::set<std::string>& keys) { saved.push_back(keys); };
        draft = std::make_unique<SettingsDraft>(state->settings());
        panel =
            std::make_unique<LocalModelsPanel>(state->ui(), state->models(), state->settings(), state->links(), *draft);
        panel->resize(900, 1400);
        panel->show();
        settle();
    }

    // The shipped data with the tiny recogniser as the speech model's files, both on the hub.
    nlohmann::json hubRoot() {
        // The shipped resource is parsed and only the entries for the two speech files are
        // replaced, so the rest of the data is what the app ships.
        auto root = nlohmann::json::parse(readFileBytes(SharedData::resourceFile()));
        auto& files = root["dictation"]["WHISPER_FILES"];
        for (const auto& [key, name] : {std::pair{"model", "ggml-tiny-random.bin"}, {"vad", "ggml-silero-vad.bin"}}) {
            const auto bytes = test::readFile(test::modelsDir() / name);
            hub.serve(std::string("/whisper/") + name, bytes);
            // The size is counted from the very bytes being served, so the listed size and the
            // download agree even when setup makes a different tiny model.
            files[key] = {{"name", name}, {"url", hub.url(std::string("/whisper/") + name)}, {"size", bytes.size()}};
        }
        return root;
    }

    // Serves the voice test-graph folder as the voice model; answers its file list.
    std::vector<SupertonicFile> serveVoice() {
        // The list gives each file's name, size and checksum, and the folder beside it holds the
        // contents. Both have to come from the same making of the graphs, or the listed size and
        // checksum would not fit what is served.
        const auto made = test::testGraphsDir() / "voice";
        std::vector<SupertonicFile> files;
        for (const auto& file : nlohmann::json::parse(test::readFile(made / "supertonic-3.files.json"))) {
            const std::string name = file["name"];
            // The served path is built from the same repo and revision constants that go into the
            // file's entry below, so a change of either constant moves both together.
            hub.serve(
                "/" + std::string(Supertonic::repo) + "/resolve/" + std::string(Supertonic::revision) + "/" + name,
                test::readFile(made / "supertonic-3" / name));
            files.push_back({name, file["bytes"], file["sha256"], std::string(Supertonic::repo),
                             std::string(Supertonic::revision)});
            names.push_back(name);
        }
        return files;
    }

    // Runs the tasks waiting in the app's main queue first, then the Qt events they caused.
    // Deferred deletions are sent explicitly because processEvents does not deliver them when no
    // event loop is running, and replaced widgets would otherwise still be found by name.
    void settle() {
        main->drain();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Polls on the test's own thread, settling before each look, because the work being waited for
    // reports through the main queue and would never arrive if the thread only slept. After the
    // limit the condition is asked one last time, and that answer is returned.
    bool until(const std::function<bool()>& done, std::chrono::seconds limit = 60s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            settle();
            if (done()) return true;
            std::this_thread::sleep_for(2ms);
        }
        return done();
    }

    // The visible button anchored `name` in the card named `card`; null when none shows.
    DSButton* button(const char* card, const QString& name) const {
        // Several widgets can carry the same name, for example hidden forms of a card, so all
        // matches are searched and hidden buttons are skipped. Visibility is judged relative to
        // the panel, not the screen.
        for (auto* shownCard : panel->findChildren<QWidget*>(card))
            for (auto* found : shownCard->findChildren<DSButton*>(name))
                if (found->isVisibleTo(panel.get())) return found;
        return nullptr;
    }
    void press(const char* card, const QString& name) {
        ASSERT_TRUE(until([&] { return button(card, name) != nullptr; }));
        // The button is looked up again instead of being kept from the wait, since settling can
        // replace the widgets of a card.
        QTest::mouseClick(button(card, name), Qt::LeftButton);
        settle();
    }

    // The voice servers this process runs, by process id.
    static std::vector<pid_t> voiceServers() {
        std::vector<pid_t> found;
        // Walks the process tree below the test, so a voice server started by another program on
        // the machine is not counted.
        for (const pid_t pid : ProcessUsageMonitor::tree(getpid())) {
            std::string command;
            // A process that ended since the tree was read leaves the string empty and is passed
            // over. Linux cuts this name to 15 characters, and "voicegen_server" has exactly 15,
            // so it compares whole; a longer program name would have to be compared in its cut
            // form.
            std::getline(std::ifstream("/proc/" + std::to_string(pid) + "/comm"), command);
            if (command == "voicegen_server") found.push_back(pid);
        }
        return found;
    }

    test::RangeFileServer hub;
    std::unique_ptr<test::CountingState> state;
    std::unique_ptr<SettingsDraft> draft;
    std::unique_ptr<LocalModelsPanel> panel;
    std::vector<std::set<std::string>> saved;
    std::vector<std::string> names;  // the voice model's files
};

// Goes from download to rating through the card alone. Installed and no job running are awaited
// together, because the measurement should start only when the download job is completely over.
TEST_F(ModelsTabIntegration, TheSpeechModelInstalledFromItsCardIsMeasuredAndRatedByItsSpeedLine) {
    press("whisper:card", "model:download");
    ASSERT_TRUE(
        until([&] { return state->models().whisperStatus().installed && !state->models().modelJobs().running(); }));
    ASSERT_TRUE(until([&] { return !saved.empty(); }));
    // Exactly one save with exactly this key: a second save, or another key in the same save,
    // fails the comparison.
    EXPECT_EQ(saved, (std::vector<std::set<std::string>>{{"dictationEnabled"}}));

    const auto id = state->models().whisperModels().modelId();
    const auto measure = QString::fromStdString("measure.recognition." + id);
    press("speedLine:recognition", measure);
    EXPECT_TRUE(state->models().diagnostics().measuring(ModelEngine::recognition, id));
    // Four minutes instead of the usual one, as a real server process has to start, load the model
    // and transcribe.
    ASSERT_TRUE(until([&] { return !state->models().diagnostics().measuring(ModelEngine::recognition, id); }, 240s));
    settle();
    auto* line = panel->findChild<ModelSpeedLine*>("speedLine:recognition");
    ASSERT_NE(line, nullptr);
    const auto speed = line->speed();
    ASSERT_TRUE(speed);
    ASSERT_FALSE(speed->failed);
    // The expected rating is worked out from the measured figure itself, so the test holds on fast
    // and slow machines alike. What it checks is that the line shows the rating belonging to its
    // own figure.
    const auto rating = std::string(rawValue(SpeedRatings::of(ModelEngine::recognition, speed->figure)));
    EXPECT_NE(line->shownForm()->findChild<QWidget*>(QString::fromStdString("rating." + rating + ".recognition." + id)),
              nullptr);
    EXPECT_NE(button("speedLine:recognition", measure), nullptr);
}

// Checks an order of events, not only the end state: the server process must be gone before the
// first of the model's files disappears.
TEST_F(ModelsTabIntegration, TheVoiceDeletedWhileItsServerRunsLosesTheServerBeforeItsFiles) {
    press("voice:card", "model:download");
    ASSERT_TRUE(
        until([&] { return state->models().supertonicStatus().installed && !state->models().modelJobs().running(); }));
    const auto dir = state->models().supertonicModels().dir();
    state->models().supertonic().start(Supertonic::Device::cpu);
    ASSERT_TRUE(state->models().supertonic().isRunning());
    const auto servers = voiceServers();
    // Exactly one, so that the process watched below is surely the one that was started.
    ASSERT_EQ(servers.size(), 1U);

    // Every poll looks at the files first: a missing file with the server still there is the fault.
    std::atomic<bool> filesBeforeServer = false;
    std::atomic<bool> watching = true;
    std::thread watch([&] {
        while (watching) {
            // Asking about the files before the process matters. In the other order the server
            // could be seen alive, then end, and then the files go, all between the two looks, and
            // a correct deletion would be reported as a fault.
            const bool missing = std::any_of(names.begin(), names.end(),
                                             [&](const std::string& name) { return !fs::exists(dir / name); });
            if (missing && !test::processGone(servers.front())) filesBeforeServer = true;
            // The first missing file decides the matter, so the watch ends there.
            if (missing) return;
            std::this_thread::sleep_for(200us);
        }
    });
    // Deleting takes two presses: the first asks, and the second confirms with a button that press
    // waits for.
    press("voice:card", "model:delete");
    press("voice:card", "model:remove");
    const bool ended =
        until([&] { return !state->models().modelJobs().running() && !state->models().supertonicStatus().installed; });
    // The thread is joined before the result is asserted, because a failing ASSERT leaves the
    // function, and destroying a thread that is still joinable ends the whole program.
    watching = false;
    watch.join();
    ASSERT_TRUE(ended);
    EXPECT_FALSE(filesBeforeServer);
    EXPECT_TRUE(test::processGone(servers.front()));
    EXPECT_FALSE(fs::exists(dir / names.front()));
    EXPECT_TRUE(test::waitFor([] { return test::runningChildren().empty(); }, 10s));
    // Neither the download nor the deletion of the voice changes a setting, unlike the speech
    // model's installation.
    EXPECT_TRUE(saved.empty());
    EXPECT_NE(button("voice:card", "model:download"), nullptr);
}

TEST_F(ModelsTabIntegration, ALanguageModelDeletedWhileItsServerRunsLosesTheServerBeforeItsFile) {
    // The "llama-server" of the helper folder forwards to a stand-in inside the test.
    test::FakeLlamaServer llama;
    const auto helpers = dir / "helpers";
    fs::create_directories(helpers);
    const auto root = llama.chat().rootUrl();
    // The port is what follows the last colon of the root address; the first colon belongs to the
    // scheme. A root ending in ":8123" gives 8123.
    test::writeForwardingProgram(helpers / "llama-server", std::stoi(root.substr(root.rfind(':') + 1)));
    HelperBinaries::directory = helpers;

    // The default model's file at its listed size, as a finished download leaves it.
    auto& models = state->models().localModels();
    const auto& model = models.catalog().model(std::nullopt);
    const auto file = models.path(model.id);
    fs::create_directories(file.parent_path());
    // The temporary stream creates an empty file and closes it at once. Growing it to the listed
    // size writes no contents, and file systems with sparse files use hardly any disk for it,
    // however large the model is.
    std::ofstream{file};
    fs::resize_file(file, static_cast<std::uintmax_t>(model.files.front().bytes));
    // No download ran to report the file, so the status is read from disk and set by hand. The
    // card offers deletion only after it has followed this.
    state->models().localStatus.set({{model.id, models.status(model.id)}});
    settle();
    state->models().translator().localServer().ensureRunning(model, file);
    ASSERT_TRUE(state->models().translator().localServer().isRunning());
    // Without a running child the watch below could never see the fault, and the test would pass
    // without testing anything.
    ASSERT_FALSE(test::runningChildren().empty());

    // Whether the file ever went while a process of ours still ran.
    std::atomic<bool> watching = true, fileWentFirst = false;
    std::thread watch([&] {
        while (watching) {
            if (!fs::exists(file) && !test::runningChildren().empty()) fileWentFirst = true;
            std::this_thread::sleep_for(1ms);
        }
    });
    press("local:card", "model:delete");
    press("local:card", "model:remove");
    const bool gone = until([&] { return !fs::exists(file) && !state->models().modelJobs().running(); });
    watching = false;
    watch.join();
    ASSERT_TRUE(gone);
    EXPECT_FALSE(fileWentFirst);
    EXPECT_FALSE(state->models().translator().localServer().isRunning());
    // Asked at once, without waiting: by the time the file is gone and the job is over, the server
    // must already have ended.
    EXPECT_TRUE(test::runningChildren().empty());
    EXPECT_TRUE(until([&] { return button("local:card", "model:download") != nullptr; }));
}

}  // namespace
}  // namespace tolvex
