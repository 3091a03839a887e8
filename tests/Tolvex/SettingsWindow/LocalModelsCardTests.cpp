/*
 * Checks the card of local language models, in which each model has a block with its own buttons,
 * progress, error and ratings. Most tests put made-up statuses into the state through report(),
 * which redraws, and then look up what is visible in a block. The later tests use real files and
 * the fixture's download server, click the buttons and pump until the statuses change. A pointer
 * to a widget is best fetched again after each report, since a redraw may show other widgets.
 */
#include <QAccessible>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Kit/A/AButton.hpp"
#include "Kit/DS/DSButton.hpp"
#include "Kit/DS/DSLabel.hpp"
#include "Kit/DS/DSProgressBar.hpp"
#include "PageKit/PausedDownloadRow.hpp"
#include "SettingsWindow/LocalModelBlock.hpp"
#include "SettingsWindow/LocalModelsCard.hpp"
#include "SettingsWindow/ModelSpeedLine.hpp"
#include "Tolvex/SettingsWindow/ModelCardsFixture.hpp"

namespace tolvex {
namespace {

class LocalModelsCardTest : public test::ModelCardsFixture {
protected:
    LocalModelsCard* card() {
        return show(new LocalModelsCard(state->ui(), state->models(), state->settings(), state->links(), *draft));
    }

    QWidget* block(const std::string& id) const {
        return shown->findChild<QWidget*>(QString::fromStdString("local:" + id));
    }
    // Null unless the block is visible. The object name is "local:" followed by the model's id.
    LocalModelBlock* shownBlock(const std::string& id) const {
        return visible<LocalModelBlock>(shown.get(), QString::fromStdString("local:" + id));
    }
    // Searches inside one model's block, because anchors such as "model:delete" occur in several
    // blocks. Null also means hidden, so the tests use it to check that a button is not offered.
    DSButton* button(const std::string& id, const char* anchor) const {
        auto* found = shownBlock(id);
        return found ? visible<DSButton>(found, anchor) : nullptr;
    }

    // Sets only the id and the two flags; a test that needs byte counts, an error or the outdated
    // mark adds them to the copy it gets.
    static LocalLlmStatus status(const std::string& id, bool installed, bool downloading) {
        LocalLlmStatus status;
        status.modelId = id;
        status.installed = installed;
        status.downloading = downloading;
        return status;
    }
    // Replaces the whole map, so a model that is left out has no status at all afterwards. The
    // redraw follows the change, so that the lookups see blocks that match it.
    void report(std::map<std::string, LocalLlmStatus> statuses) {
        state->models().localStatus.set(std::move(statuses));
        redraw();
    }
};

TEST_F(LocalModelsCardTest, EachBlockShowsTheStateItsStatusGives) {
    // What one block must show for one status. An empty error or bar means that the widget must
    // not be visible.
    struct Row {
        const char* name;
        std::optional<LocalLlmStatus> status;
        const char* button;  // the one action button shown
        bool speedLine;
        std::optional<std::string> error;
        std::optional<double> bar;
    };
    // Installed and downloading at once: the download decides the button, while the speed line
    // stays. The bar stands at 500 / 2000 = 0.25.
    auto both = status(modelId, true, true);
    both.received = 500;
    both.total = 2000;
    // Bytes have arrived but the total is unknown, so no share can be worked out and the bar is
    // expected to show as full.
    auto nameless = status(modelId, false, true);
    nameless.received = 5;
    auto failed = status(modelId, false, false);
    // Markup in an error has to come through as plain characters, so the label's text must equal
    // this string exactly.
    failed.error = "<b>x</b><img src=x>";
    auto outdated = status(modelId, true, false);
    outdated.outdated = true;
    outdated.error = "gone";
    const std::vector<Row> rows{
        {"no status", std::nullopt, "model:download", false, std::nullopt, std::nullopt},
        {"cancelled", status(modelId, false, false), "model:download", false, std::nullopt, std::nullopt},
        {"installed", status(modelId, true, false), "model:delete", true, std::nullopt, std::nullopt},
        {"installed and downloading", both, "model:cancel", true, std::nullopt, 0.25},
        {"no total", nameless, "model:cancel", false, std::nullopt, 1.0},
        {"failed", failed, "model:download", false, "<b>x</b><img src=x>", std::nullopt},
        {"outdated", outdated, "model:delete", true, "gone", std::nullopt},
    };
    card();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // An empty status reports an empty map, which is the case of a model nothing is known
        // about yet.
        report(row.status ? std::map<std::string, LocalLlmStatus>{{modelId, *row.status}}
                          : std::map<std::string, LocalLlmStatus>{});
        auto* shownBlock = this->shownBlock(modelId);
        ASSERT_NE(shownBlock, nullptr);
        // Tests all three anchors each time, so a second action button beside the right one fails
        // as well.
        for (const char* anchor : {"model:download", "model:delete", "model:cancel"})
            EXPECT_EQ(visible<DSButton>(shownBlock, anchor) != nullptr, std::string(anchor) == row.button) << anchor;
        EXPECT_EQ(visible<ModelSpeedLine>(shownBlock, {}) != nullptr, row.speedLine);
        auto* error = visible<KitLabel>(shownBlock, "model:error");
        EXPECT_EQ(error ? std::optional(error->text()) : std::nullopt, row.error);
        auto* bar = visible<DSProgressBar>(shownBlock, {});
        EXPECT_EQ(bar ? std::optional(DSProgressBar::shown(bar->value())) : std::nullopt, row.bar);
    }
    // The update offer of outdated files: its hint, and the button under the model's own anchor.
    auto* update = button(modelId, ("local.update." + modelId).c_str());
    ASSERT_NE(update, nullptr);
    EXPECT_TRUE(update->isEnabled());
    EXPECT_TRUE(showsText(shownBlock(modelId), "A newer version of this model is available."));
}

TEST_F(LocalModelsCardTest, RatingsAndNeedsAreShownByTheirRules) {
    card();
    struct Row {
        const char* model;
        const char* quality;  // the rating's chip, by the rating
        const char* text;
    };
    const std::vector<Row> rows{
        {"alpha", "quality:extra", "Excellent"},    {"alpha", "quality:none", "Not offered"},
        {"alpha", "quality:high", "High"},          {"alpha", "quality:standard", "Standard"},
        {"beta", "quality:basic", "local.q.basic"}, {"beta", "quality:standard", "Standard"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.model) + " " + row.quality);
        // The name "alpha" in the table stands for the fixture's modelId; the other names are used
        // as ids directly.
        const std::string id = std::string(row.model) == "alpha" ? modelId : row.model;
        auto* chip = visible<QWidget>(shownBlock(id), row.quality);
        ASSERT_NE(chip, nullptr);
        EXPECT_EQ(texts(chip), std::vector<std::string>{state->ui().t()(row.text)});
    }
    std::vector<std::string> needs;
    // Reads the accessible names and not the painted text, so this also checks what a screen
    // reader is given.
    for (auto* label : shownBlock(modelId)->findChildren<DSLabel*>())
        needs.push_back(QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name).toStdString());
    EXPECT_EQ(needs, (std::vector<std::string>{"0.85 GB on disk", "4.7 GB of memory"}));
    // One GB is 1,000,000,000 bytes here. Two decimals appear when needed, as in 0.85, but at
    // least one is kept, so 2,000,000,000 bytes give "2.0 GB" and not "2 GB".
    EXPECT_EQ(LocalModelBlock::gb(state->ui(), 850'000'000), "0.85 GB");
    EXPECT_EQ(LocalModelBlock::gb(state->ui(), 4'700'000'000), "4.7 GB");
    EXPECT_EQ(LocalModelBlock::gb(state->ui(), 2'000'000'000), "2.0 GB");
}

TEST_F(LocalModelsCardTest, ADownloadDisablesEveryInstallAndUpdateButNotItsCancel) {
    auto outdated = status("beta", true, false);
    outdated.outdated = true;
    card();
    // Three kinds of block at once: one model downloading, one with an update on offer, and gamma
    // without any status. Only the cancel button may stay usable.
    report({{modelId, status(modelId, false, true)}, {"beta", outdated}});
    ASSERT_NE(button(modelId, "model:cancel"), nullptr);
    EXPECT_TRUE(button(modelId, "model:cancel")->isEnabled());
    ASSERT_NE(button("beta", "local.update.beta"), nullptr);
    EXPECT_FALSE(button("beta", "local.update.beta")->isEnabled());
    ASSERT_NE(button("gamma", "model:download"), nullptr);
    EXPECT_FALSE(button("gamma", "model:download")->isEnabled());

    // The same map without the running download: the buttons must come back from the new statuses
    // alone.
    report({{modelId, status(modelId, false, false)}, {"beta", outdated}});
    EXPECT_TRUE(button(modelId, "model:download")->isEnabled());
    EXPECT_TRUE(button("beta", "local.update.beta")->isEnabled());
    EXPECT_TRUE(button("gamma", "model:download")->isEnabled());
}

TEST_F(LocalModelsCardTest, TheProgressMovesInPlaceWhileTheDownloadRuns) {
    card();
    auto running = status(modelId, false, true);
    running.total = 4'000'000;
    report({{modelId, running}});
    // Kept across the next report on purpose, to prove that progress updates the existing bar and
    // does not build a new one.
    auto* bar = visible<DSProgressBar>(shownBlock(modelId), {});
    ASSERT_NE(bar, nullptr);
    // One of four million bytes gives 0.25, and the text counts a million bytes as one MB.
    running.received = 1'000'000;
    report({{modelId, running}});
    // The same bar, so the spinner beside it keeps turning.
    EXPECT_EQ(visible<DSProgressBar>(shownBlock(modelId), {}), bar);
    EXPECT_DOUBLE_EQ(bar->value(), 0.25);
    EXPECT_TRUE(showsText(shownBlock(modelId), "Downloading: 1 MB of 4 MB"));
}

TEST_F(LocalModelsCardTest, OneConfirmationAtATimeAndTheConfirmedDeleteRemovesOnlyThatModel) {
    // Real files back the reported statuses, so the deletion has something to remove and the other
    // file can be shown to survive.
    writeLocalModel("model.gguf", modelBytes);
    writeLocalModel("beta.gguf", std::string(16, 'b'));
    draft->setText("localLlmModel", "beta");
    auto* shownCard = card();
    report({{modelId, status(modelId, true, false)}, {"beta", status("beta", true, false)}});

    QTest::mouseClick(button(modelId, "model:delete"), Qt::LeftButton);
    redraw();
    EXPECT_EQ(shownCard->confirmDelete(), modelId);
    EXPECT_TRUE(showsText(shownBlock(modelId), "Delete this model?"));
    // The card holds a single id to confirm, so asking for beta takes back the question for the
    // first model, whose delete button returns.
    QTest::mouseClick(button("beta", "model:delete"), Qt::LeftButton);
    redraw();
    EXPECT_EQ(shownCard->confirmDelete(), "beta");
    EXPECT_NE(button(modelId, "model:delete"), nullptr);
    QTest::mouseClick(button("beta", "model:keep"), Qt::LeftButton);
    redraw();
    EXPECT_EQ(shownCard->confirmDelete(), std::nullopt);
    EXPECT_NE(button("beta", "model:delete"), nullptr);

    // Keeping the model cleared the question, so it has to be asked again before the remove button
    // is there to click.
    QTest::mouseClick(button("beta", "model:delete"), Qt::LeftButton);
    redraw();
    QTest::mouseClick(button("beta", "model:remove"), Qt::LeftButton);
    // Waits first for the job to end and then for the status to change, because the checks below
    // need both the file gone and the block up to date.
    ASSERT_TRUE(pump([&] { return !state->models().modelJobs().running(); }));
    ASSERT_TRUE(pump([&] { return !state->models().localStatus().at("beta").installed; }));
    redraw();
    EXPECT_FALSE(std::filesystem::exists(state->models().localModels().baseDir() / "beta.gguf"));
    EXPECT_TRUE(std::filesystem::exists(state->models().localModels().baseDir() / "model.gguf"));
    EXPECT_NE(button("beta", "model:download"), nullptr);
    // The model in use stays chosen, and no notice is sent for a language model.
    EXPECT_EQ(draft->value("localLlmModel").value_or(nlohmann::json("")), "beta");
    EXPECT_TRUE(settingsSaved.empty());
}

TEST_F(LocalModelsCardTest, TheInstallButtonDownloadsItsOwnModel) {
    serveAll();
    card();
    report({});
    QTest::mouseClick(button(modelId, "model:download"), Qt::LeftButton);
    // The entry may not exist yet, hence find() and not at(). Installed alone is not enough, since
    // a status can be installed and downloading at once.
    ASSERT_TRUE(pump([&] {
        const auto found = state->models().localStatus().find(modelId);
        return found != state->models().localStatus().end() && found->second.installed && !found->second.downloading;
    }));
    redraw();
    EXPECT_EQ(test::readFile(state->models().localModels().baseDir() / "model.gguf"), modelBytes);
    EXPECT_NE(button(modelId, "model:delete"), nullptr);
    EXPECT_NE(button("beta", "model:download"), nullptr);
}

// A model whose download stopped with its partial file left shows that in its block in place of the install button:
// Resume waits while another download runs and then goes on from the partial file's size; Remove takes the file.
TEST_F(LocalModelsCardTest, APausedDownloadShowsInItsBlockWithResumeAndRemove) {
    serveAll();
    const auto part = partialPath(state->models().localModels().baseDir() / "model.gguf");
    // The first 700 bytes of the true content, so that the finished file can only match if the
    // rest is joined on at the right place.
    test::writeFile(part, modelBytes.substr(0, 700));
    // Reads the status from the model files on disk, so the paused size comes from the partial
    // file and not from a value set by the test.
    const auto real = [&](const std::string& id) { return state->models().localModels().status(id); };
    EXPECT_EQ(real(modelId).paused, 700);
    card();
    // beta's download exists only as a reported status, which is enough to keep Resume disabled.
    report({{modelId, real(modelId)}, {"beta", status("beta", false, true)}});
    auto* paused = shownBlock(modelId)->findChild<PausedDownloadRow*>();
    ASSERT_TRUE(paused && paused->isVisible());
    EXPECT_EQ(paused->label()->text(), PausedDownloadRow::text(state->ui(), 700, real(modelId).total));
    EXPECT_EQ(button(modelId, "model:download"), nullptr);
    EXPECT_FALSE(paused->resumeButton()->isEnabled()) << "another download runs";

    // Leaving beta out of the map ends its reported download, and Resume becomes usable. The row
    // is looked up again, since the report redrew the card.
    report({{modelId, real(modelId)}});
    paused = shownBlock(modelId)->findChild<PausedDownloadRow*>();
    ASSERT_TRUE(paused && paused->resumeButton()->isEnabled());
    QTest::mouseClick(paused->resumeButton(), Qt::LeftButton);
    ASSERT_TRUE(pump([&] {
        const auto found = state->models().localStatus().find(modelId);
        return found != state->models().localStatus().end() && found->second.installed && !found->second.downloading;
    }));
    EXPECT_EQ(test::readFile(state->models().localModels().baseDir() / "model.gguf"), modelBytes);
    // Byte positions in a range start at zero, so with 700 bytes on disk the first one missing is
    // number 700.
    EXPECT_EQ(server.requests().back().range, "bytes=700-");

    test::writeFile(partialPath(state->models().localModels().baseDir() / "beta.gguf"), "0123");
    report({{modelId, real(modelId)}, {"beta", real("beta")}});
    paused = shownBlock("beta")->findChild<PausedDownloadRow*>();
    ASSERT_TRUE(paused);
    // Removing takes the partial file away and brings the install button back, so a new download
    // would start from nothing.
    QTest::mouseClick(paused->removeButton(), Qt::LeftButton);
    ASSERT_TRUE(pump([&] { return !state->models().localStatus().at("beta").paused; }));
    redraw();
    EXPECT_FALSE(std::filesystem::exists(partialPath(state->models().localModels().baseDir() / "beta.gguf")));
    EXPECT_NE(button("beta", "model:download"), nullptr);
}

}  // namespace
}  // namespace tolvex
