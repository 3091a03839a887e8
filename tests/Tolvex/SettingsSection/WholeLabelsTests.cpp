// The settings pages in the main window at a common laptop width: every capsule button keeps its whole label, in
// English and in Russian, whatever else its row shows.

#include <QApplication>
#include <QImage>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Kit/A/AButton.hpp"
#include "Kit/A/APill.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Metrics.hpp"
#include "MainWindow/MainView.hpp"
#include "MainWindow/MainWindowController.hpp"
#include "MainWindow/SettingsPage.hpp"
#include "State/SettingsSection.hpp"
#include "State/WorkspaceRoute.hpp"
#include "Tolvex/SettingsSection/SettingsPageFixture.hpp"

namespace tolvex::test {
namespace {

constexpr int laptopWidth = 1366;
constexpr int laptopHeight = 768;

class WholeLabelsTest : public SettingsPageFixture {
protected:
    // Every capsule button on screen whose width is short of its label's.
    std::vector<std::string> squeezed(QWidget& view) {
        QApplication::processEvents();
        std::vector<std::string> found;
        for (auto* button : view.findChildren<ACapsuleButton*>()) {
            if (!button->isVisibleTo(&view)) continue;
            if (button->width() < button->sizeHint().width())
                found.push_back(button->label().title + " (" + std::to_string(button->width()) + " of " +
                                std::to_string(button->sizeHint().width()) + ")");
        }
        return found;
    }
};

TEST_F(WholeLabelsTest, EveryButtonOfEverySectionKeepsItsWholeLabel) {
    for (const char* language : {"en", "ru"}) {
        SCOPED_TRACE(language);
        switches({{"TOLVEX_UI_LANGUAGE", language}});
        start();
        // The longest state of the about page's header: the check failed, its pill beside the button.
        state->updates().updateCheck.set(UpdatesState::Check::failed);
        MainView view(
            state->ui(), state->settings(), state->models(), state->records(), state->workspace(), state->links(),
            MainWindowPages::ofView(*state), [](SettingsTab) {}, MainView::Opening{});
        view.resize(laptopWidth, laptopHeight);
        view.show();
        for (const SettingsSection section : SettingsSections::allCases) {
            SCOPED_TRACE(std::string(SettingsSections::rawValue(section)));
            state->workspace().openSettings(section, std::nullopt);
            EXPECT_EQ(squeezed(view), std::vector<std::string>{});
        }
        // The subpages too, the notices with their find field and copy button among them.
        auto* settings = qobject_cast<SettingsPage*>(view.content());
        ASSERT_TRUE(settings);
        for (const auto kind :
             {SettingsSubpage::Kind::licenses, SettingsSubpage::Kind::words, SettingsSubpage::Kind::wishes}) {
            settings->openSubpage(SettingsSubpage::of(kind));
            EXPECT_EQ(squeezed(view), std::vector<std::string>{});
        }
        settings->openSubpage(SettingsSubpage::instruction(EditablePrompt{EditablePrompt::Kind::grammar}));
        EXPECT_EQ(squeezed(view), std::vector<std::string>{});
    }
}

// The failed check's reason is the longest status: in both languages it wraps under the title, and the check button
// beside it shows its whole label on its own fill.
TEST_F(WholeLabelsTest, AFailedUpdateCheckWrapsItsReasonBesideTheWholeCheckButton) {
    for (const char* language : {"en", "ru"}) {
        SCOPED_TRACE(language);
        switches({{"TOLVEX_UI_LANGUAGE", language}});
        start();
        state->updates().updateCheck.set(UpdatesState::Check::failed);
        MainView view(
            state->ui(), state->settings(), state->models(), state->records(), state->workspace(), state->links(),
            MainWindowPages::ofView(*state), [](SettingsTab) {}, MainView::Opening{});
        view.resize(laptopWidth, laptopHeight);
        view.show();
        state->workspace().openSettings(SettingsSection::about, std::nullopt);
        QApplication::processEvents();
        AButton* check = view.findChild<AButton*>("about.check");
        APill* pill = view.findChild<APill*>();
        ASSERT_TRUE(check && pill);
        EXPECT_EQ(check->label().title, state->ui().t()("upd.check"));
        EXPECT_GE(check->width(), check->sizeHint().width());
        EXPECT_GE(pill->height(), pill->heightForWidth(pill->width()));
        const QRect pillPlace(pill->mapTo(&view, QPoint()), pill->size());
        const QRect checkPlace(check->mapTo(&view, QPoint()), check->size());
        EXPECT_LT(pillPlace.right(), checkPlace.left());

        const QColor ground(Qt::white);
        const QImage button = paintedOver(*check, ground);
        const int padding = int(kit::metrics::aButtonOther[1].padding);
        EXPECT_TRUE(near(button.pixelColor(padding / 2 + 2, button.height() / 2),
                         over(light(AButton::fillColour(AButtonStyle::Kind::secondary)), ground), 3));
        const QImage status = paintedOver(*pill, ground);
        EXPECT_TRUE(near(status.pixelColor(3, status.height() / 2),
                         over(light(APill::background(APill::Kind::neu)), ground), 3));
        if (std::string(language) == "ru") {
            EXPECT_GT(pill->height(), int(kit::metrics::pillHeight));
        }
    }
}

}  // namespace
}  // namespace tolvex::test
