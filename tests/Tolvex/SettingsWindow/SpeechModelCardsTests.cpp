/*
 * Tests the cards for the speech model and the voice model, from the status they draw to the jobs
 * their buttons start. The layout tests put a status straight into the shared model state and
 * redraw, with no file or download behind it. The others use files on disk or a test server, click
 * the card's buttons and pump events until the job and the status have caught up. The
 * saved-settings notices recorded in `settingsSaved` show when dictation is applied again. A card
 * follows its status on a redraw, so redraw() comes before a look at its buttons.
 */
#include <QAccessible>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Kit/A/AButton.hpp"
#include "Kit/Base/FirstThatFits.hpp"
#include "Kit/DS/DSButton.hpp"
#include "Kit/DS/DSProgressBar.hpp"
#include "PageKit/PausedDownloadRow.hpp"
#include "Recognition/WhisperModelManager.hpp"
#include "SettingsWindow/SupertonicCard.hpp"
#include "SettingsWindow/WhisperModelCard.hpp"
#include "SpeechOutput/SupertonicModelManager.hpp"
#include "Tolvex/SettingsWindow/ModelCardsFixture.hpp"

namespace tolvex {
namespace {

// A model's status record, the same fields for both engines.
struct CardStatus {
    // Left-out sizes are 0 and a left-out error is none, so {true, false} reads as installed with
    // nothing on its way.
    CardStatus(bool installed, bool downloading, std::int64_t received = 0, std::int64_t total = 0,
               std::optional<std::string> error = std::nullopt)
        : installed(installed), downloading(downloading), received(received), total(total), error(std::move(error)) {}

    bool installed;
    bool downloading;
    std::int64_t received;
    std::int64_t total;
    std::optional<std::string> error;
};

class SpeechModelCardsTest : public test::ModelCardsFixture {
protected:
    // Sets the status by hand, so a card can be shown in a state that no files back up. The size
    // on disk is fixed at 3'000'000, which the installed layout words as "3 MB".
    void reportSpeech(const CardStatus& given) {
        WhisperModelStatus status;
        status.installed = given.installed;
        status.downloading = given.downloading;
        status.received = given.received;
        status.total = given.total;
        status.sizeOnDisk = 3'000'000;
        status.error = given.error;
        state->models().whisperStatus.set(status);
        redraw();
    }
    void reportVoice(const CardStatus& given) {
        SupertonicStatus status;
        status.installed = given.installed;
        status.downloading = given.downloading;
        status.received = given.received;
        status.total = given.total;
        status.sizeOnDisk = 3'000'000;
        status.error = given.error;
        state->models().supertonicStatus.set(status);
        redraw();
    }
    // Null when no such button is visible; the tests use that to tell which layout is up.
    DSButton* button(const char* anchor) const { return visible<DSButton>(shown.get(), anchor); }
    // Read through the accessible name, so it checks what a screen reader is told. A missing
    // button gives an empty title, which fails the comparison with a row's title.
    std::string buttonTitle(const char* anchor) const {
        auto* found = button(anchor);
        return found ? QAccessible::queryAccessibleInterface(found)->text(QAccessible::Name).toStdString() : "";
    }
    // The fraction the bar displays, not the raw value it was given; empty when the layout has no
    // bar.
    std::optional<double> bar() const {
        auto* found = visible<DSProgressBar>(shown.get(), {});
        return found ? std::optional(DSProgressBar::shown(found->value())) : std::nullopt;
    }
    std::optional<std::string> error() const {
        auto* found = visible<KitLabel>(shown.get(), "model:error");
        return found ? std::optional(found->text()) : std::nullopt;
    }

    // Files of both models, so that a delete has something to remove.
    void filesOnDisk() {
        std::filesystem::create_directories(state->models().whisperModels().dir());
        // Whole files with the bytes the test server's files have too, so that the model counts as
        // installed.
        std::ofstream(state->models().whisperModels().modelPath()) << whisperBytes;
        std::ofstream(state->models().whisperModels().vadPath()) << vadBytes;
        test::writeFile(state->models().supertonicModels().dir() / "onnx/voice.onnx", voiceBytes);
    }
};

// A status and what the card must show for it. An empty `bar` or `error` means that part must not
// be visible.
struct CardRow {
    const char* name;
    CardStatus status;
    const char* button;  // the action button shown
    std::string title;   // its title
    std::optional<double> bar;
    std::optional<std::string> error;
};

TEST_F(SpeechModelCardsTest, TheSpeechCardShowsTheLayoutItsStatusGives) {
    // An error may carry markup; it must come out letter for letter, not as formatted text.
    const std::string markup = "<b>x</b><img src=x>";
    // The bar shows received over total: 1'000'000 of 4'000'000 gives 0.25. With no total, or with
    // 9 of 4 received, it stands at 1.0. An installed model offers Delete even while a download is
    // reported.
    const std::vector<CardRow> rows{
        {"missing", {false, false, 0, 4'000'000}, "model:download", "Download", std::nullopt, std::nullopt},
        {"failed",
         {false, false, 0, 4'000'000, markup},
         "model:download",
         "Try again",
         std::nullopt,
         "The download failed: " + markup},
        {"downloading", {false, true, 1'000'000, 4'000'000}, "model:cancel", "Cancel", 0.25, std::nullopt},
        {"no total", {false, true, 5, 0}, "model:cancel", "Cancel", 1.0, std::nullopt},
        {"more than the total", {false, true, 9, 4}, "model:cancel", "Cancel", 1.0, std::nullopt},
        {"installed", {true, false}, "model:delete", "Delete", std::nullopt, std::nullopt},
        {"installed while downloading", {true, true, 1, 2}, "model:delete", "Delete", std::nullopt, std::nullopt},
    };
    // One card goes through all the rows in order, so each row also checks that nothing of the
    // layout before it is left.
    show(new WhisperModelCard(state->ui(), state->models(), state->settings(), state->links()));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        reportSpeech(row.status);
        EXPECT_EQ(buttonTitle(row.button), row.title);
        EXPECT_EQ(bar(), row.bar);
        EXPECT_EQ(error(), row.error);
    }
    reportSpeech({false, false, 0, 4'000'000});
    // Sizes are worded in decimal units: 4'000'000 bytes are 4 MB.
    EXPECT_TRUE(showsText(shown.get(), "Recognising speech on this computer needs a download of 4 MB."));
    reportSpeech({true, false});
    EXPECT_TRUE(showsText(shown.get(), "Installed · 3 MB"));
}

TEST_F(SpeechModelCardsTest, TheVoiceCardShowsTheStateItsStatusGives) {
    const std::string markup = "<b>x</b><img src=x>";
    // Unlike the speech card, this one shows the error as it is, without a sentence in front.
    const std::vector<CardRow> rows{
        {"missing", {false, false, 0, 4'000'000}, "model:download", "Download the voice", std::nullopt, std::nullopt},
        {"failed", {false, false, 0, 4'000'000, markup}, "model:download", "Try again", std::nullopt, markup},
        {"downloading", {false, true, 1'000'000, 4'000'000}, "model:cancel", "Cancel", 0.25, std::nullopt},
        {"no total", {false, true, 5, 0}, "model:cancel", "Cancel", 1.0, std::nullopt},
        {"installed", {true, false}, "model:delete", "Delete", std::nullopt, std::nullopt},
        {"installed while downloading", {true, true, 1, 2}, "model:delete", "Delete", std::nullopt, std::nullopt},
    };
    show(new SupertonicCard(state->ui(), state->models(), state->settings(), state->links()));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        reportVoice(row.status);
        EXPECT_EQ(buttonTitle(row.button), row.title);
        EXPECT_EQ(bar(), row.bar);
        EXPECT_EQ(error(), row.error);
    }
    reportVoice({false, false, 0, 4'000'000});
    EXPECT_TRUE(showsText(shown.get(), "The voice needs a download of 4 MB."));
    reportVoice({true, false});
    EXPECT_TRUE(showsText(shown.get(), "Voice installed · 3 MB"));
}

TEST_F(SpeechModelCardsTest, ANarrowWindowStacksTheInstalledLayout) {
    for (const bool speech : {true, false}) {
        SCOPED_TRACE(speech ? "speech" : "voice");
        if (speech) {
            // Wide enough for the row form, so the later switch to the column comes from the
            // resize alone.
            show(new WhisperModelCard(state->ui(), state->models(), state->settings(), state->links()), 1000);
            reportSpeech({true, false});
        } else {
            show(new SupertonicCard(state->ui(), state->models(), state->settings(), state->links()), 1000);
            reportVoice({true, false});
        }
        auto* forms = visible<FirstThatFits>(shown.get(), "model:installed");
        ASSERT_NE(forms, nullptr);
        EXPECT_EQ(forms->shown()->objectName(), "model:installedRow");
        shown->resize(180, shown->height());
        redraw();
        // Looked up again after the redraw instead of relying on the earlier pointer.
        forms = visible<FirstThatFits>(shown.get(), "model:installed");
        ASSERT_NE(forms, nullptr);
        EXPECT_EQ(forms->shown()->objectName(), "model:installedColumn");
        // The buttons keep their natural size.
        auto* remove = button("model:delete");
        ASSERT_NE(remove, nullptr);
        EXPECT_EQ(remove->size(), remove->sizeHint());
    }
}

TEST_F(SpeechModelCardsTest, DeletingTheSpeechModelAppliesDictationAgainOnceItsFilesAreGone) {
    filesOnDisk();
    auto* card = show(new WhisperModelCard(state->ui(), state->models(), state->settings(), state->links()));
    // The files were written behind the state's back, so the status has to be set for the card to
    // offer Delete.
    reportSpeech({true, false});
    // Asked and kept: nothing happens.
    QTest::mouseClick(button("model:delete"), Qt::LeftButton);
    redraw();
    EXPECT_TRUE(card->confirming());
    EXPECT_TRUE(showsText(shown.get(), "Delete the speech model?"));
    QTest::mouseClick(button("model:keep"), Qt::LeftButton);
    redraw();
    EXPECT_FALSE(card->confirming());
    ASSERT_NE(button("model:delete"), nullptr);
    // Keep must leave the files alone, not just put the card back.
    EXPECT_TRUE(state->models().whisperModels().isInstalled());

    QTest::mouseClick(button("model:delete"), Qt::LeftButton);
    redraw();
    QTest::mouseClick(button("model:remove"), Qt::LeftButton);
    // The removal runs as a job, so its notice arrives some time after the click.
    ASSERT_TRUE(pump([&] { return !settingsSaved.empty(); }));
    EXPECT_EQ(settingsSaved, std::vector<test::Keys>{{"dictationEnabled"}});
    // Checked without pumping further: the files must already be gone when the notice arrives, or
    // dictation would be applied with the model still there.
    EXPECT_FALSE(std::filesystem::exists(state->models().whisperModels().dir()));
    // The status is waited for separately, as it need not have changed by the time of the notice.
    ASSERT_TRUE(pump([&] { return !state->models().whisperStatus().installed; }));
    redraw();
    EXPECT_NE(button("model:download"), nullptr);
}

TEST_F(SpeechModelCardsTest, DeletingTheVoiceModelSendsNoNotice) {
    filesOnDisk();
    show(new SupertonicCard(state->ui(), state->models(), state->settings(), state->links()));
    reportVoice({true, false});
    QTest::mouseClick(button("model:delete"), Qt::LeftButton);
    redraw();
    EXPECT_TRUE(showsText(shown.get(), "Delete the voice?"));
    QTest::mouseClick(button("model:remove"), Qt::LeftButton);
    // There is no notice to wait for here, so the end of the job marks the moment from which one
    // would have been missed.
    ASSERT_TRUE(pump([&] { return !state->models().modelJobs().running(); }));
    ASSERT_TRUE(pump([&] { return !state->models().supertonicStatus().installed; }));
    EXPECT_FALSE(std::filesystem::exists(state->models().supertonicModels().dir() / "onnx/voice.onnx"));
    // Both models were on disk; deleting the voice must not touch the speech files.
    EXPECT_TRUE(state->models().whisperModels().isInstalled());
    EXPECT_TRUE(settingsSaved.empty());
}

TEST_F(SpeechModelCardsTest, OnlyASpeechDownloadThatEndsInstalledAppliesDictationAgain) {
    serveAll();
    // One byte short: the size check fails.
    server.serve(whisperPath, whisperBytes.substr(1));
    show(new WhisperModelCard(state->ui(), state->models(), state->settings(), state->links()));
    reportSpeech({false, false, 0, 4'000'000});
    QTest::mouseClick(button("model:download"), Qt::LeftButton);
    // Waits for the job to end and for the error to be set, so the check for a missing notice does
    // not come too early.
    ASSERT_TRUE(pump([&] { return !state->models().modelJobs().running() && state->models().whisperStatus().error; }));
    redraw();
    EXPECT_TRUE(settingsSaved.empty());
    EXPECT_EQ(buttonTitle("model:download"), "Try again");
    ASSERT_TRUE(error());

    // The whole file is now served under the same path, and the button that says "Try again"
    // starts the second attempt.
    server.serve(whisperPath, whisperBytes);
    QTest::mouseClick(button("model:download"), Qt::LeftButton);
    ASSERT_TRUE(pump([&] { return !settingsSaved.empty(); }));
    EXPECT_EQ(settingsSaved, std::vector<test::Keys>{{"dictationEnabled"}});
    EXPECT_TRUE(state->models().whisperStatus().installed);
    redraw();
    EXPECT_NE(button("model:delete"), nullptr);
}

TEST_F(SpeechModelCardsTest, CancelStopsADownloadStartedElsewhere) {
    // The gate holds back the reply, so the download cannot finish before Cancel is clicked.
    auto gate = server.gate();
    serveAll({test::FileReply::held(1000, gate)});
    show(new WhisperModelCard(state->ui(), state->models(), state->settings(), state->links()));
    // Started as the welcome window or the section would start it.
    state->models().modelJobs().downloadRecognition([] {});
    // The card did not start this job, so it has to pick it up from the shared status. Bytes must
    // have arrived too, so that the cancel meets a running transfer.
    ASSERT_TRUE(pump([&] {
        redraw();
        return button("model:cancel") != nullptr && state->models().whisperStatus().received > 0;
    }));
    QTest::mouseClick(button("model:cancel"), Qt::LeftButton);
    ASSERT_TRUE(pump([&] { return !state->models().modelJobs().running(); }));
    ASSERT_TRUE(pump([&] {
        redraw();
        return button("model:download") != nullptr;
    }));
    // A cancelled download is not a failed one: the title is "Download" again, not "Try again",
    // and no error stays.
    EXPECT_EQ(buttonTitle("model:download"), "Download");
    EXPECT_EQ(error(), std::nullopt);
}

// Both speech cards show a download that stopped with its partial files left; Remove takes the partial files and
// keeps the files already whole, and the card offers the download again.
TEST_F(SpeechModelCardsTest, APausedDownloadShowsWithResumeAndRemove) {
    // Sets up an interrupted download: one speech file whole, the other with its first 900 bytes
    // in a partial file, and 10 bytes of the voice.
    std::filesystem::create_directories(state->models().whisperModels().dir());
    std::ofstream(state->models().whisperModels().vadPath()) << vadBytes;
    test::writeFile(partialPath(state->models().whisperModels().modelPath()), whisperBytes.substr(0, 900));
    test::writeFile(partialPath(state->models().supertonicModels().dir() / "onnx/voice.onnx"),
                    voiceBytes.substr(0, 10));
    // The status is read from the files by the managers, so the test also covers how they
    // recognise a paused download.
    state->models().whisperStatus.set(state->models().whisperModels().status());
    state->models().supertonicStatus.set(state->models().supertonicModels().status());
    // The speech card comes last on purpose: it is still the one shown after the loop, and the
    // rest of the test works on it.
    for (QWidget* card : std::initializer_list<QWidget*>{
             new SupertonicCard(state->ui(), state->models(), state->settings(), state->links()),
             new WhisperModelCard(state->ui(), state->models(), state->settings(), state->links())}) {
        show(card);
        auto* paused = visible<PausedDownloadRow>(shown.get(), {});
        ASSERT_TRUE(paused) << card->metaObject()->className();
        EXPECT_TRUE(paused->label()->text().starts_with("Download paused: ")) << paused->label()->text();
    }
    auto* paused = visible<PausedDownloadRow>(shown.get(), {});
    // The whole file counts as received along with the partial one: its size plus 900.
    EXPECT_EQ(paused->label()->text(),
              PausedDownloadRow::text(state->ui(), static_cast<std::int64_t>(vadBytes.size() + 900),
                                      state->models().whisperStatus().total));
    QTest::mouseClick(paused->removeButton(), Qt::LeftButton);
    // The status stops being paused once the partial file has been dealt with, so the disk is
    // checked after that.
    ASSERT_TRUE(pump([&] { return !state->models().whisperStatus().paused; }));
    redraw();
    EXPECT_FALSE(std::filesystem::exists(partialPath(state->models().whisperModels().modelPath())));
    EXPECT_TRUE(std::filesystem::exists(state->models().whisperModels().vadPath()));
    EXPECT_EQ(visible<PausedDownloadRow>(shown.get(), {}), nullptr);
    EXPECT_NE(button("model:download"), nullptr);
}

}  // namespace
}  // namespace tolvex
