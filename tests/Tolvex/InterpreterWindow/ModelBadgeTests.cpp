/*
 * Checks how the model badge looks, first through the static look() with plain values and then on
 * a live badge. inCloud() decides from the provider and two switches whether the work runs in the
 * cloud, and look() turns that, the connection state and the current CloudAccess into symbol,
 * name, anchor and tooltip. The live badge takes its input from the settings and the model's
 * observable values, and writes its id and provider name into the shared view.
 */
#include <gtest/gtest.h>

#include "Cloud/CloudAccess.hpp"
#include "InterpreterKit/InterpreterView.hpp"
#include "InterpreterService/InterpreterModelSource.hpp"
#include "InterpreterWindow/ModelBadge.hpp"
#include "Kit/A/Spinner.hpp"
#include "Kit/DS/DSSymbol.hpp"
#include "Tolvex/InterpreterKit/ViewFixture.hpp"

namespace tolvex::test {
namespace {

class ModelBadgeTest : public ViewFixture {};

TEST_F(ModelBadgeTest, WhereTheWorkRunsChoosesTheSymbolNameToneAndHelp) {
    // With an access set, the cloud rows are named "Tolvex Cloud"; the end of the test clears it
    // to get the sign-in text instead.
    CloudAccess::set("http://127.0.0.1:9", "pass");
    struct Row {
        std::string provider;
        bool cloudRecognition, extraQuality;
        bool inCloud;
    };
    // An empty provider counts as local, and "cloud:tolvex" counts as cloud just like the bare
    // "cloud".
    for (const Row& row : std::vector<Row>{
             {"local", false, false, false},
             {"", false, false, false},
             {"cloud", false, false, true},
             {"cloud:tolvex", false, false, true},
             {"local", true, false, true},  // recognition alone puts it in the cloud
             {"local", false, true, true},  // so does the extra quality
         }) {
        // The computed value, not the expected one, goes on into look(), so each row checks the
        // decision and the appearance together.
        const bool inCloud = InterpreterModelSource::inCloud(row.provider, row.cloudRecognition, row.extraQuality);
        EXPECT_EQ(inCloud, row.inCloud) << row.provider << row.cloudRecognition << row.extraQuality;
        const auto look = ModelBadge::look(inCloud, true, state->ui().t());
        EXPECT_EQ(look.symbol, row.inCloud ? "cloud.fill" : "lock.laptopcomputer");
        EXPECT_EQ(look.name, row.inCloud ? "Tolvex Cloud" : "Tolvex Offline");
        EXPECT_EQ(look.cloudTone, row.inCloud);
        EXPECT_EQ(look.anchor, row.inCloud ? "interp.source.cloud" : "interp.source.local");
        const std::string help = text(row.inCloud ? "interp.sourceCloudHelp" : "interp.sourceLocalHelp");
        // The tooltip has two parts joined by " · ": the connection word in front and the help on
        // where the work runs at the end. This test checks the end, the next one the front.
        EXPECT_TRUE(look.toolTip.ends_with(" · " + help)) << look.toolTip;
    }
    // Signed out, the cloud asks for the sign-in; this machine is named as it is.
    CloudAccess::set("", std::nullopt);
    EXPECT_EQ(ModelBadge::look(true, true, state->ui().t()).name, text("ws.signInToUse"));
    EXPECT_EQ(ModelBadge::look(false, true, state->ui().t()).name, "Tolvex Offline");
}

TEST_F(ModelBadgeTest, TheConnectionWordLeadsTheTooltipAndAFailureShowsTheWarning) {
    struct Row {
        // Empty while the connection test is still running, then its result.
        std::optional<bool> online;
        std::string word;
        bool warning;
    };
    for (const Row& row : std::vector<Row>{{std::nullopt, "main.checking", false},
                                           {true, "main.connected", false},
                                           {false, "main.disconnected", true}}) {
        // The place stays local for all three rows, so a difference in the look comes from the
        // connection state alone.
        const auto look = ModelBadge::look(false, row.online, state->ui().t());
        EXPECT_TRUE(look.toolTip.starts_with(text(row.word) + " · ")) << look.toolTip;
        EXPECT_EQ(look.warning, row.warning) << row.word;
    }
}

TEST_F(ModelBadgeTest, TheBadgeReadsTheProviderAndShowsTheSpinnerWhileBusy) {
    state->settings().store().save({{"interpreterProvider", "local"}});
    InterpreterView view(
        state->settings(), state->models(), model, commands, service->speech(), [](SettingsTab) {}, [] {});
    // Declared after the view, so the badge that refers to it is destroyed first.
    ModelBadge badge(state->ui(), state->settings(), state->models(), state->account(), model, view, [] {});
    EXPECT_EQ(view.badge.id, "local");
    EXPECT_EQ(view.badge.provider, "Tolvex Offline");
    EXPECT_EQ(badge.objectName(), "interp.source.local");
    EXPECT_EQ(badge.height, 26);
    EXPECT_EQ(badge.sizeHint().height(), 26);
    EXPECT_EQ(badge.findChild<Spinner*>(), nullptr);
    model.working.set(true);
    // The main queue is not run between setting the flag and looking, so the badge must swap its
    // contents in the same call.
    EXPECT_NE(badge.findChild<Spinner*>(), nullptr);
    model.working.set(false);
    EXPECT_EQ(badge.findChild<Spinner*>(), nullptr);
    // Once the work ends the symbol is back in the spinner's place.
    EXPECT_EQ(badge.findChild<DSSymbol*>()->name(), "lock.laptopcomputer");

    // A run forced onto the local model while the settings choose the cloud: cloud recognition makes the badge a
    // cloud one, and the local provider is still the one tested.
    state->settings().save({{"interpreterProvider", "cloud"}});
    model.debugProvider.set("local");
    // The id names the provider in use and the object name tells where the work runs, so here the
    // two differ on purpose.
    EXPECT_EQ(view.badge.id, "local");
    EXPECT_EQ(badge.objectName(), "interp.source.cloud");
    EXPECT_EQ(badge.findChild<DSSymbol*>()->name(), "cloud.fill");
}

}  // namespace
}  // namespace tolvex::test
