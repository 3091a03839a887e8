// The download control over the app state's real model managers, their files served by a local file server.
#include <QApplication>
#include <QLocale>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Kit/A/AButton.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "PageKit/ModelActions.hpp"
#include "PageKit/PausedDownloadRow.hpp"
#include "PageKit/SDownload.hpp"
#include "State/ModelJobs.hpp"
#include "Tolvex/Onboarding/WelcomeFlowFixture.hpp"
#include "support/SmallDisk.hpp"

namespace tolvex {
namespace {

using test::FileReply;
using test::Keys;

class SDownloads : public test::WelcomeFlowFixture {
protected:
    void SetUp() override {
        makeState();
        // Where the app's "dictationEnabled" lands, and whether on the main thread.
        state->settings().onSaved = [this](const Keys& keys) {
            settingsSaved.push_back(keys);
            onMain = QThread::currentThread() == qApp->thread();
        };
    }

    static void press(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    // Settles until the jobs have ended and what they posted to the main thread has run.
    bool finished() {
        return pump([&] { return !state->models().modelJobs().running(); }) && (settle(), true);
    }

    // Settles until the jobs have ended, letting every retry delay pass on the manual clock at once.
    bool finishedWithRetries() {
        return pump([&] {
                   if (clock.sleeperCount() > 0) clock.advance(std::chrono::seconds(30));
                   return !state->models().modelJobs().running();
               }) &&
               (settle(), true);
    }

    // The words the translation row shows beside its buttons.
    static std::string words(const SDownload& control) {
        if (control.pausedRow()->isVisibleTo(&control)) return control.pausedRow()->label()->text();
        return control.failureLabel()->isVisibleTo(&control) ? control.failureLabel()->text() : std::string();
    }

    bool onMain = false;
};

// How a download that fails ends in the row: the words say what happened and the button or the paused row is the
// way on, whichever engine's manager it was.
TEST_F(SDownloads, AFailedDownloadSaysWhatHappenedAndOffersTheWayOn) {
    serveAll();
    state->settings().save({{"uiLanguage", "en"}});
    std::string flipped = modelBytes;
    flipped[2500] ^= 0x20;
    const struct {
        const char* name;
        std::string content;
        FileReply reply;
        std::string words;
        bool paused;
        std::string button;
    } cases[] = {
        // The server goes away mid-way on every attempt: what came is kept, and Resume goes on from there.
        {"cut off", modelBytes, FileReply::cut(100), "The connection dropped: 500 bytes of 5.0 kB downloaded", true,
         ""},
        {"damaged", flipped, FileReply::file(), "The file was damaged; it was removed. Download it again.", false,
         "Download · 0.0 GB"},
        {"server error", modelBytes, FileReply::error(404),
         "The model server answered with an error (404). Press Retry to try again.", false, "Retry"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        server.serve(modelPath, row.content, {}, row.reply);
        SDownload control(state->ui(), state->models(), state->settings(), ModelEngine::translation);
        press(control.downloadButton());
        ASSERT_TRUE(finishedWithRetries());
        ASSERT_TRUE(pump([&] { return !state->models().localStatus().at(modelId).downloading; }));
        settle();
        EXPECT_EQ(words(control), row.words);
        EXPECT_EQ(control.pausedRow()->isVisibleTo(&control), row.paused);
        EXPECT_EQ(control.downloadButton()->isVisibleTo(&control), !row.paused);
        if (!row.paused) {
            EXPECT_EQ(control.downloadButton()->label().title, row.button);
        }
        EXPECT_FALSE(state->models().localStatus().at(modelId).installed);
        ModelActions::removePaused(state->models(), ModelEngine::translation, modelId);
        ASSERT_TRUE(finished());
    }
}

// A disk with less room than the model needs: pressing Download says so, with both sizes, and asks no server.
TEST_F(SDownloads, DownloadOnADiskWithoutRoomSaysHowMuchItNeedsAndHasFree) {
    serveAll();
    state->settings().save({{"uiLanguage", "en"}});
    test::SmallDisk disk(state->models().localModels().baseDir(), 4096);
    if (!disk.mounted()) GTEST_SKIP() << disk.failure();
    SDownload control(state->ui(), state->models(), state->settings(), ModelEngine::translation);
    press(control.downloadButton());
    ASSERT_TRUE(finished());
    ASSERT_TRUE(pump([&] { return control.failureLabel()->isVisibleTo(&control); }));
    EXPECT_EQ(control.failureLabel()->text(),
              "Not enough disk space: the download needs 1.1 GB, the disk has 4.1 kB free. Free some space and try "
              "again.");
    EXPECT_TRUE(control.downloadButton()->isVisibleTo(&control));
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(SDownloads, CancelStopsTheRunningDownloadAndOffersTheButtonAgain) {
    auto gate = server.gate();
    serveAll({FileReply::held(1000, gate)}, {FileReply::held(2000, gate)});
    const struct {
        ModelEngine engine;
        std::filesystem::path part;
    } rows[] = {
        {ModelEngine::recognition, partialPath(state->models().whisperModels().dir() / "ggml-test.bin")},
        {ModelEngine::translation, partialPath(state->models().localModels().baseDir() / "model.gguf")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(rawValue(row.engine)));
        SDownload control(state->ui(), state->models(), state->settings(), row.engine);
        // The press returns while the download is held: it runs off the main thread.
        press(control.downloadButton());
        ASSERT_TRUE(pump([&] {
            return control.cancelButton()->isVisibleTo(&control) && fileSizeOrZero(row.part) > 0 &&
                   control.percentage() != "0 %";
        }));
        EXPECT_FALSE(control.downloadButton()->isVisibleTo(&control));

        press(control.cancelButton());
        ASSERT_TRUE(pump([&] { return control.downloadButton()->isVisibleTo(&control); }));
        ASSERT_TRUE(finished());
        EXPECT_FALSE(control.cancelButton()->isVisibleTo(&control));
    }
    // The held transfers were stopped, not waited for: the gate never opened.
    EXPECT_FALSE(state->models().whisperStatus().installed);
    EXPECT_FALSE(state->models().whisperStatus().error);
    EXPECT_FALSE(state->models().localStatus().at(modelId).installed);
    EXPECT_FALSE(state->models().localStatus().at(modelId).error);
    EXPECT_TRUE(settingsSaved.empty());
}

// A partial file that a stopped download (a pause, a quit, a crash) left shows with its model: what it holds of the
// whole; Resume goes on from its size and Remove deletes it.
TEST_F(SDownloads, APartialFileLeftShowsAsPausedAndResumesFromItsSizeOrGoes) {
    serveAll();
    const auto whisperPart = partialPath(state->models().whisperModels().dir() / "ggml-test.bin");
    const auto modelPart = partialPath(state->models().localModels().baseDir() / "model.gguf");
    for (const auto& [part, bytes] : {std::pair{whisperPart, whisperBytes}, std::pair{modelPart, modelBytes}}) {
        std::filesystem::create_directories(part.parent_path());
        std::ofstream(part, std::ios::binary) << bytes.substr(0, 1200);
    }
    state->models().whisperStatus.set(state->models().whisperModels().status());
    state->models().localStatus.set({{modelId, state->models().localModels().status(modelId)}});
    const auto si = [](std::int64_t bytes) {
        return QLocale("en").formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat).toStdString();
    };

    SDownload speech(state->ui(), state->models(), state->settings(), ModelEngine::recognition);
    ASSERT_TRUE(speech.pausedRow()->isVisibleTo(&speech));
    EXPECT_FALSE(speech.downloadButton()->isVisibleTo(&speech));
    EXPECT_EQ(speech.pausedRow()->label()->text(),
              "Download paused: " + si(1200) + " of " + si(state->models().whisperStatus().total));
    press(speech.pausedRow()->resumeButton());
    ASSERT_TRUE(pump([&] { return state->models().whisperStatus().installed; }));
    ASSERT_TRUE(finished());
    EXPECT_EQ(test::readFile(state->models().whisperModels().dir() / "ggml-test.bin"), whisperBytes);
    std::vector<std::string> ranges;
    for (const auto& request : server.requests())
        if (request.path == whisperPath) ranges.push_back(request.range);
    EXPECT_EQ(ranges, std::vector<std::string>{"bytes=1200-"});

    SDownload translation(state->ui(), state->models(), state->settings(), ModelEngine::translation);
    ASSERT_TRUE(translation.pausedRow()->isVisibleTo(&translation));
    press(translation.pausedRow()->removeButton());
    ASSERT_TRUE(pump([&] { return translation.downloadButton()->isVisibleTo(&translation); }));
    ASSERT_TRUE(finished());
    EXPECT_FALSE(std::filesystem::exists(modelPart));
    EXPECT_FALSE(translation.pausedRow()->isVisibleTo(&translation));
    EXPECT_FALSE(state->models().localStatus().at(modelId).installed);
}

TEST_F(SDownloads, ARecognitionDownloadAppliesDictationOnlyWhenTheModelEndsInstalled) {
    serveAll();
    // One byte short: the size check fails and the model is not installed.
    server.serve(whisperPath, whisperBytes.substr(1));
    SDownload control(state->ui(), state->models(), state->settings(), ModelEngine::recognition);
    control.download();
    ASSERT_TRUE(finished());
    ASSERT_TRUE(pump([&] { return !state->models().whisperStatus().downloading; }));
    EXPECT_FALSE(state->models().whisperStatus().installed);
    EXPECT_TRUE(state->models().whisperStatus().error);
    EXPECT_TRUE(settingsSaved.empty());

    server.serve(whisperPath, whisperBytes);
    press(control.downloadButton());
    ASSERT_TRUE(pump([&] { return !settingsSaved.empty(); }));
    EXPECT_TRUE(state->models().whisperStatus().installed);
    EXPECT_EQ(settingsSaved, std::vector<Keys>{Keys{"dictationEnabled"}});
    EXPECT_TRUE(onMain);
    // Applied again as it stands; the control writes no setting.
    EXPECT_FALSE(config().contains("dictationEnabled"));
}

TEST_F(SDownloads, TheTranslationAndVoiceModelsComeFromTheirButtons) {
    serveAll();
    for (const auto engine : {ModelEngine::translation, ModelEngine::voice}) {
        SCOPED_TRACE(std::string(rawValue(engine)));
        SDownload control(state->ui(), state->models(), state->settings(), engine);
        press(control.downloadButton());
        ASSERT_TRUE(finished());
    }
    ASSERT_TRUE(pump([&] {
        const auto local = state->models().localStatus().find(modelId);
        return local != state->models().localStatus().end() && local->second.installed &&
               state->models().supertonicStatus().installed;
    }));
    EXPECT_EQ(test::readFile(state->models().localModels().baseDir() / "model.gguf"), modelBytes);
    EXPECT_EQ(test::readFile(state->models().supertonicModels().dir() / "onnx/voice.onnx"), voiceBytes);
    EXPECT_TRUE(settingsSaved.empty());
}

}  // namespace
}  // namespace tolvex
