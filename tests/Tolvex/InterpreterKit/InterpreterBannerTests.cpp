/*
 * Checks the interpreter's banner in two stages: first which content the service's state leads to,
 * then what a banner built from a given content paints and calls. The first stage sets the
 * service's values and compares the content returned, with no widget made. The second hands a
 * content straight to the banner, finds its buttons by object name and counts the callbacks, so it
 * does not rest on the service's state.
 */
#include <gtest/gtest.h>

#include "InterpreterKit/InterpreterBanner.hpp"
#include "Kit/DS/DSButton.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "ViewFixture.hpp"

namespace tolvex::test {
namespace {

using Status = InterpreterService::Status;
using Button = InterpreterBanner::Button;
using Content = InterpreterBanner::Content;

class InterpreterBannerTest : public ViewFixture {};

TEST_F(InterpreterBannerTest, TheBannerSaysTheMessageOrTheSilenceWithItsButton) {
    struct Row {
        std::optional<std::string> message;
        bool silent, modelMissing;
        Status status;
        std::optional<Content> content;
    };
    const std::string silent = text("interp.silentSystem");
    // The last row sets both causes at once: the models button wins over the privacy one. The
    // fourth has no message of its own, so the text for silence stands in; in the third a message
    // takes that text's place, yet the privacy button stays. The third value of the content is
    // true just in the rows with an error status.
    for (const Row& row : std::vector<Row>{
             {std::nullopt, false, true, Status::idle, std::nullopt},  // a missing model alone says nothing
             {"No model", false, true, Status::idle, Content{"No model", Button::openModels, false}},
             {"Quiet", true, false, Status::listening, Content{"Quiet", Button::openPrivacy, false}},
             {std::nullopt, true, false, Status::listening, Content{silent, Button::openPrivacy, false}},
             {"Failed", false, false, Status::error, Content{"Failed", Button::none, true}},
             {"Both", true, true, Status::error, Content{"Both", Button::openModels, true}},
         }) {
        // The same service serves the whole loop, so a row sets the four values again, or the one
        // before would show through.
        service->message.set(row.message);
        service->silentOutsound.set(row.silent);
        service->modelMissing.set(row.modelMissing);
        service->setStatus(row.status);
        EXPECT_EQ(InterpreterBanner::content(state->ui(), state->models(), *service), row.content)
            << row.message.value_or("-");
    }
}

TEST_F(InterpreterBannerTest, OnlyTheModelsHaveAButtonHereAndTheTopLineTakesTheTint) {
    struct Row {
        Content content;
        bool button;
        DynColor tint;
    };
    for (const Row& row : std::vector<Row>{
             {{"No model", Button::openModels, false}, true, SkinColors::current().warning},
             {{"Quiet", Button::openPrivacy, false}, false, SkinColors::current().warning},
             {{"Failed", Button::none, true}, false, SkinColors::current().dangerText},
         }) {
        int opened = 0;
        InterpreterBanner banner(state->ui(), row.content, [&] { ++opened; });
        banner.resize(535, banner.sizeHint().height());
        auto* open = banner.findChild<DSButton*>("interp.openModels");
        ASSERT_EQ(open != nullptr, row.button) << row.content.text;
        if (open) {
            open->click();
            EXPECT_EQ(opened, 1);
        }
        const QColor top = painted(banner).pixelColor(banner.width() / 2, 0);
        const QColor expected = kit::resolve(row.tint, &banner);
        EXPECT_NEAR(top.red(), expected.red(), 6) << row.content.text;
        EXPECT_NEAR(top.green(), expected.green(), 6) << row.content.text;
        EXPECT_NEAR(top.blue(), expected.blue(), 6) << row.content.text;
        // The top line lies over the fill, so the alphas blend: 0.3 + 0.1 * (1 - 0.3) = 0.37.
        EXPECT_NEAR(top.alphaF(), 0.37, 0.03);  // 0.3 over the 0.1 fill
    }
}

TEST_F(InterpreterBannerTest, AFailedDownloadOffersToTryAgainInsteadOfTheModels) {
    // Two counters, as a click wired to the wrong callback would otherwise go unseen.
    int opened = 0, retried = 0;
    InterpreterBanner banner(
        state->ui(), {"Could not download", Button::retryDownload, true}, [&] { ++opened; }, [&] { ++retried; });
    EXPECT_EQ(banner.findChild<DSButton*>("interp.openModels"), nullptr);
    auto* retry = banner.findChild<DSButton*>("interp.retryDownload");
    ASSERT_NE(retry, nullptr);
    EXPECT_EQ(retry->accessibleName().toStdString(), text("common.retry"));
    retry->click();
    EXPECT_EQ(retried, 1);
    EXPECT_EQ(opened, 0);
}

}  // namespace
}  // namespace tolvex::test
