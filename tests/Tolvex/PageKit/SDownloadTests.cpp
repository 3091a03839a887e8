/*
 * Checks what the download control shows for each state a download can be in, without transferring
 * anything. A test describes the state as a `Transfer`; `report` copies it into the engine's own
 * status record in the app state and runs pending events, and the test then reads the control's
 * button, bar, texts and accessible names. Most tests repeat this for the three engines, whose
 * records differ in type but must look alike in the control. The control has to be made from the
 * same state that `report` writes to.
 */
#include <QCoreApplication>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Kit/A/AButton.hpp"
#include "Kit/A/AContainers.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "PageKit/SDownload.hpp"
#include "PageKit/SModelLine.hpp"
#include "State/AppState.hpp"
#include "Tolvex/State/AppStateFixture.hpp"

namespace tolvex {
namespace {

// An engine's download as its status record says it: running or not, received and expected bytes.
struct Transfer {
    // The order of the fields matters: tests fill them by position, as in `{true, 250, 1000,
    // phase, reason}`, and designated initialisers must follow the declaration order as well.
    bool downloading = false;
    std::int64_t received = 0;
    std::int64_t total = 0;
    // Left unset, these three reach the record as unset, which is how a status that tells no
    // phase, reason or failure looks.
    std::optional<DownloadPhase> phase{};
    std::optional<RetryReason> retryReason{};
    std::optional<DownloadFailure> failure{};
};

class SDownloadTest : public test::AppStateFixture {
protected:
    SDownloadTest() {
        // Comes before `make()`, so that the state starts in English; the expected texts are
        // English whatever the machine's language.
        switches({{"TOLVEX_UI_LANGUAGE", "en"}});
        state = make();
    }

    // Sets the engine's status record as a download at `transfer` would report it.
    void report(ModelEngine engine, const Transfer& transfer) {
        // Each engine has its own record type, so the copying is written out three times. A field
        // added to `Transfer` needs a line in each case, or that engine would quietly be tested
        // with the default.
        switch (engine) {
            case ModelEngine::translation: {
                LocalLlmStatus status;
                // Translation statuses are kept by model id. The id is that of the model chosen in
                // the settings, as the control ignores the status of another one.
                status.modelId = SModelLine::model(state->ui(), state->models(), state->settings(), engine).id;
                status.downloading = transfer.downloading;
                status.received = transfer.received;
                status.total = transfer.total;
                status.phase = transfer.phase;
                status.retryReason = transfer.retryReason;
                status.failure = transfer.failure;
                // Replaces the whole map, so a status set earlier for another model is gone.
                state->models().localStatus.set({{status.modelId, status}});
                break;
            }
            case ModelEngine::recognition: {
                WhisperModelStatus status;
                status.downloading = transfer.downloading;
                status.received = transfer.received;
                status.total = transfer.total;
                status.phase = transfer.phase;
                status.retryReason = transfer.retryReason;
                status.failure = transfer.failure;
                state->models().whisperStatus.set(status);
                break;
            }
            case ModelEngine::voice: {
                SupertonicStatus status;
                status.downloading = transfer.downloading;
                status.received = transfer.received;
                status.total = transfer.total;
                status.phase = transfer.phase;
                status.retryReason = transfer.retryReason;
                status.failure = transfer.failure;
                state->models().supertonicStatus.set(status);
                break;
            }
        }
        // Lets updates posted by the change run before the test reads the control.
        QCoreApplication::processEvents();
    }

    // Whether `part` of `control` is shown.
    static bool shows(const SDownload& control, const QWidget* part) { return part->isVisibleTo(&control); }

    std::unique_ptr<test::CountingState> state;
};

const std::vector<ModelEngine> downloadEngines{ModelEngine::translation, ModelEngine::recognition, ModelEngine::voice};

TEST_F(SDownloadTest, TheButtonGivesWayToTheProgressWhileTheDownloadRuns) {
    for (const auto engine : downloadEngines) {
        SCOPED_TRACE(std::string(rawValue(engine)));
        SDownload control(state->ui(), state->models(), state->settings(), engine);
        report(engine, {false, 0, 1'500'000'000});
        // The translation button's size is left out here;
        // `ATranslationModelWithoutAStatusIsNotDownloading` checks it against the catalogue's
        // `approxBytes`.
        if (engine != ModelEngine::translation) {
            EXPECT_EQ(control.downloadButton()->label().title, "Download · 1.5 GB");
        }
        EXPECT_EQ(control.downloadButton()->label().icon, "download");
        EXPECT_EQ(control.downloadButton()->buttonStyle(),
                  (AButtonStyle{AButtonStyle::Kind::primary, AButtonStyle::Size::s}));
        // `shows` asks for visibility relative to the control, so the control itself never has to
        // be put on screen.
        EXPECT_TRUE(shows(control, control.downloadButton()));
        EXPECT_FALSE(shows(control, control.bar()));
        EXPECT_FALSE(shows(control, control.cancelButton()));

        report(engine, {true, 250, 1000});
        EXPECT_FALSE(shows(control, control.downloadButton()));
        EXPECT_TRUE(shows(control, control.bar()));
        EXPECT_TRUE(shows(control, control.cancelButton()));
        EXPECT_EQ(control.cancelButton()->label().title, "Cancel");
        EXPECT_EQ(control.percentage(), "25 %");

        // A download that stops without the model (failed or cancelled) offers the button again.
        report(engine, {false, 250, 1000});
        // The record still holds 250 of 1000 bytes; `downloading` decides which button shows, not
        // the bytes received.
        EXPECT_TRUE(shows(control, control.downloadButton()));
        EXPECT_FALSE(shows(control, control.cancelButton()));
    }
}

// Three rows carry these buttons: a screen reader hears which model each one is for, with what it says.
TEST_F(SDownloadTest, EachButtonIsNamedByItsModel) {
    const std::vector<std::pair<ModelEngine, std::string>> names{{ModelEngine::translation, "Translation"},
                                                                 {ModelEngine::recognition, "Speech recognition"},
                                                                 {ModelEngine::voice, "Voice"}};
    for (const auto& [engine, name] : names) {
        SCOPED_TRACE(name);
        SDownload control(state->ui(), state->models(), state->settings(), engine);
        report(engine, {false, 0, 1'500'000'000});
        // Compared with the title on the button, not a fixed text, because the size in it may
        // differ between engines.
        EXPECT_EQ(control.downloadButton()->accessibleName().toStdString(),
                  name + ": " + control.downloadButton()->label().title);
        report(engine, {true, 250, 1000});
        EXPECT_EQ(control.cancelButton()->accessibleName().toStdString(), name + ": Cancel");
    }
}

TEST_F(SDownloadTest, ATranslationModelWithoutAStatusIsNotDownloading) {
    SDownload control(state->ui(), state->models(), state->settings(), ModelEngine::translation);
    report(ModelEngine::translation, {true, 10, 100});
    // Makes sure the button was hidden first, so that its return below is a real change.
    ASSERT_FALSE(shows(control, control.downloadButton()));
    // Only the chosen model's status counts.
    LocalLlmStatus other;
    other.downloading = true;
    // The chosen model now has no entry at all, and the running download belongs to another id. No
    // events are run before the check, so the control has to follow `set` directly.
    state->models().localStatus.set({{"another-model", other}});
    EXPECT_TRUE(shows(control, control.downloadButton()));
    // Asking without an id gives the model that applies when none is chosen, which is the case
    // here. With no status there is no total, so the size on the button is the catalogue's
    // approximate one.
    const auto& model = state->models().localModels().catalog().model(std::nullopt);
    EXPECT_EQ(control.downloadButton()->label().title, "Download · " + SModelLine::gb(state->ui(), model.approxBytes));
}

// received, total, the percentage and the bar's share
struct FractionCase {
    std::int64_t received;
    std::int64_t total;
    const char* percent;
    // Between 0 and 1, and not rounded as the percentage is.
    double share;
};

TEST_F(SDownloadTest, TheFractionReadsATotalBelowOneAsOneAndStopsAtTheEnd) {
    // The share is received / max(total, 1), held at 1. So 0 of 0 is 0 / 1 = 0, 7 of -1 is 7 / 1
    // and stops at 1, and 3000 of 1000 stops at 1 too. The percentage rounds to whole numbers with
    // a half going up: 5 of 1000 is 0.5, shown as "1 %", while 4 of 1000 is 0.4, shown as "0 %".
    const std::vector<FractionCase> cases{
        {0, 0, "0 %", 0},        {512 * 1024, 0, "100 %", 1}, {250, 1000, "25 %", 0.25}, {5, 1000, "1 %", 0.005},
        {4, 1000, "0 %", 0.004}, {1000, 1000, "100 %", 1},    {3000, 1000, "100 %", 1},  {7, -1, "100 %", 1}};
    for (const auto engine : downloadEngines) {
        // One control goes through all the cases, so the share also has to fall again, as from 1
        // to 0.25.
        SDownload control(state->ui(), state->models(), state->settings(), engine);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(rawValue(engine)) + " " + std::to_string(c.received) + " of " +
                         std::to_string(c.total));
            report(engine, {true, c.received, c.total});
            EXPECT_EQ(control.percentage(), c.percent);
            // Stops here if there is no part, since the next line reads the first one.
            ASSERT_EQ(control.bar()->parts().size(), 1U);
            EXPECT_DOUBLE_EQ(control.bar()->parts()[0].share, c.share);
        }
        // The bar keeps its size whatever share it showed last.
        EXPECT_EQ(control.bar()->size(), QSize(80, 6));
    }
}

// A download that has not received its first bytes says why instead of a percentage that stays at 0, and shows no
// bar until the bytes come.
TEST_F(SDownloadTest, ADownloadThatHasNotStartedReceivingSaysWhy) {
    struct Case {
        const char* name;
        std::optional<DownloadPhase> phase;
        std::optional<RetryReason> reason;
        std::string shown;
        bool bar;
    };
    // A retry without a reason falls back to the words for `other`. The receiving row comes last,
    // so the bar has to appear on a control that was hiding it.
    const std::vector<Case> cases{
        {"connecting", DownloadPhase::connecting, std::nullopt, "Connecting to the model server…", false},
        {"offline", DownloadPhase::retrying, RetryReason{RetryReasons::offline},
         "Trying again: " + state->ui().t()(RetryReasons::offline), false},
        {"no reason told", DownloadPhase::retrying, std::nullopt,
         "Trying again: " + state->ui().t()(RetryReasons::other), false},
        {"receiving", DownloadPhase::receiving, std::nullopt, "25 %", true},
    };
    for (const auto engine : downloadEngines) {
        SDownload control(state->ui(), state->models(), state->settings(), engine);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(rawValue(engine)) + " " + c.name);
            // The waiting rows have 0 of 1000 bytes and would read "0 %" if the phase were
            // ignored; the receiving row has 250, hence "25 %".
            report(engine, {true, c.bar ? 250 : 0, 1000, c.phase, c.reason});
            EXPECT_EQ(control.percentage(), c.shown);
            EXPECT_EQ(shows(control, control.bar()), c.bar);
            EXPECT_TRUE(shows(control, control.cancelButton()));
        }
    }
}

// A failed download says, for every engine, what went wrong in the user's words and which button is the way on:
// Retry when the server could not be reached or answered with an error, Download for a file got afresh.
TEST_F(SDownloadTest, AFailedDownloadSaysWhatWentWrongAndWhichButtonIsTheWayOn) {
    const std::string offline =
        "No connection to the model server. Check your internet connection; Tolvex tries again when you press Retry.";
    // A failure holds the reason and, for a full disk, the bytes needed and the bytes free:
    // 1'500'000'000 and 999 become "1.5 GB" and "999 bytes". Without the two sizes the shorter
    // sentence is used. The status of an `http` reason goes into the words, and a failure with no
    // reason gets the general sentence with Retry.
    const struct {
        const char* name;
        DownloadFailure failure;
        std::string words;
        bool retry;
    } cases[] = {
        {"offline", {{RetryReasons::offline}}, offline, true},
        {"server not found", {{RetryReasons::hostNotFound}}, offline, true},
        {"refused", {{RetryReasons::refused}}, offline, true},
        {"server error",
         {{RetryReasons::http, {{"status", "503"}}}},
         "The model server answered with an error (503). Press Retry to try again.",
         true},
        {"damaged", {{RetryReasons::checksum}}, "The file was damaged; it was removed. Download it again.", false},
        {"no room",
         {{RetryReasons::diskFull}, 1'500'000'000, 999},
         "Not enough disk space: the download needs 1.5 GB, the disk has 999 bytes free. Free some space and try "
         "again.",
         false},
        {"disk full", {{RetryReasons::diskFull}}, "The disk is full. Free some space and try again.", false},
        {"other", {}, "The download did not complete. Press Retry to try again.", true},
    };
    for (const auto engine : downloadEngines) {
        SDownload control(state->ui(), state->models(), state->settings(), engine);
        // Each engine reads its own record, so the failure left by the engine before must not show
        // here.
        EXPECT_FALSE(shows(control, control.failureLabel()));
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(rawValue(engine)) + " " + c.name);
            // The other fields keep their defaults: not downloading, 0 of 0 bytes.
            report(engine, {.failure = c.failure});
            ASSERT_TRUE(shows(control, control.failureLabel()));
            EXPECT_EQ(control.failureLabel()->text(), c.words);
            EXPECT_TRUE(shows(control, control.downloadButton()));
            // `rfind` from position 0 can match only at the start, so this asks whether the title
            // begins with "Download"; the size after it is not compared.
            EXPECT_EQ(control.downloadButton()->label().title.rfind("Download", 0) == 0, !c.retry);
            if (c.retry) {
                EXPECT_EQ(control.downloadButton()->label().title, "Retry");
            }
        }
        // A new download says nothing of the last one's failure.
        report(engine, {.downloading = true, .phase = DownloadPhase::connecting, .failure = cases[0].failure});
        // The record still carries the offline failure; a running download takes precedence over
        // it.
        EXPECT_FALSE(shows(control, control.failureLabel()));
    }
}

// The words are the interface language's, sizes and their plural forms included.
TEST_F(SDownloadTest, AFailureIsSaidInTheInterfaceLanguage) {
    switches({{"TOLVEX_UI_LANGUAGE", "ru"}});
    // The fixture's own state was made in English, so it is replaced after the switch, and the
    // control is made from the new one.
    state = make();
    SDownload control(state->ui(), state->models(), state->settings(), ModelEngine::translation);
    // The free space is 3 bytes because Russian has a separate plural form for 2 to 4: "3 байта",
    // not "байт". The size needed takes a decimal comma, "1,5 ГБ".
    report(ModelEngine::translation, {.failure = DownloadFailure{{RetryReasons::diskFull}, 1'500'000'000, 3}});
    EXPECT_EQ(control.failureLabel()->text(),
              "Недостаточно места на диске: нужно 1,5 ГБ, свободно 3 байта. Освободите место и попробуйте снова.");
    // A host that is not found offers Retry, so this checks that the button's title is translated
    // as well as the words.
    report(ModelEngine::translation, {.failure = DownloadFailure{{RetryReasons::hostNotFound}}});
    EXPECT_EQ(control.downloadButton()->label().title, "Повторить");
}

}  // namespace
}  // namespace tolvex
