// The styles and appearance tabs of the separate settings window on the private 1366 × 768 desktop with a window
// manager (openbox); the appearance tab also after choosing graphite and after choosing the dark theme in it. The
// pictures are kept in the build's looks folder for a person to look at.
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Kit/DS/DSSegmented.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "Kit/Style/ThemeHub.hpp"
#include "SettingsWindow/AppearancePreview.hpp"
#include "SettingsWindow/AppearanceTab.hpp"
#include "SettingsWindow/SettingsWindowController.hpp"
#include "SettingsWindow/SkinPicker.hpp"
#include "SettingsWindow/SkinTile.hpp"
#include "SettingsWindow/StylesTab.hpp"
#include "Tolvex/Kit/KitFixture.hpp"
#include "Tolvex/State/AppStateFixture.hpp"
#include "support/TestPaths.hpp"

namespace tolvex::test {
namespace {

class StylesAndAppearanceOnTheDesktop : public AppStateFixture {
public:
    ~StylesAndAppearanceOnTheDesktop() override {
        controller.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ThemeHub::shared().setAppearance(std::nullopt);
        Skins::setCurrent(Skin::aurora);
    }

    // The window on `tab`, framed by the window manager, after `change` (made in the window, when given), kept as
    // looks/<name>.png.
    QImage look(SettingsTab tab, const std::string& name, const std::function<void(QWidget&)>& change = nullptr) {
        switches({{"TOLVEX_UI_LANGUAGE", "en"}});
        auto environment = this->environment();
        // The theme takes effect as in the app.
        environment.services.setAppearance = [](std::optional<Appearance> appearance) {
            ThemeHub::shared().setAppearance(appearance);
        };
        state = make(std::move(environment));
        state->ui().applyTheme();
        controller = std::make_unique<SettingsWindowController>(*state);
        controller->show(tab, false, std::nullopt);
        QWidget* window = controller->window();
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->frameGeometry() != window->geometry(); }, 20000))
            << "openbox did not frame the window";
        if (change) change(*window);
        QTest::qWait(300);  // the frame's and the new look's first paint
        EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(window->frameGeometry()));
        const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        EXPECT_TRUE(shot.save(QString::fromStdString((looksDir() / (name + ".png")).string())));
        return shot;
    }

    std::unique_ptr<CountingState> state;
    std::unique_ptr<SettingsWindowController> controller;
};

TEST_F(StylesAndAppearanceOnTheDesktop, TheStylesTab) {
    const QImage shot = look(SettingsTab::styles, "window-styles");
    ASSERT_NE(controller->window()->findChild<StylesTab*>(), nullptr);
    EXPECT_FALSE(shot.isNull());
}

TEST_F(StylesAndAppearanceOnTheDesktop, TheAppearanceTabInEachLookChosenInIt) {
    struct Row {
        const char* name;
        std::function<void(QWidget&)> change;
        Skin skin;
        Appearance appearance;
    };
    const std::vector<Row> rows{
        {"window-appearance", nullptr, Skin::aurora, Appearance::light},
        {"window-appearance-graphite",
         [](QWidget& window) {
             QTest::mouseClick(window.findChild<AppearanceTab*>()->skinPicker()->tiles()[2], Qt::LeftButton);
         },
         Skin::graphite, Appearance::light},
        {"window-appearance-dark",
         [](QWidget& window) {
             window.findChild<AppearanceTab*>()->findChild<DSSegmentedBase*>()->segment(2)->click();
         },
         Skin::aurora, Appearance::dark},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        writeConfig({{"theme", "light"}, {"uiSkin", "aurora"}});
        const QImage shot = look(SettingsTab::appearance, row.name, row.change);
        ASSERT_FALSE(shot.isNull());
        EXPECT_EQ(Skins::current(), row.skin);
        auto* tab = controller->window()->findChild<AppearanceTab*>();
        ASSERT_NE(tab, nullptr);
        // The chosen skin's tile shows its accent border on screen.
        SkinTile* chosen = tab->skinPicker()->tiles()[row.skin == Skin::graphite ? 2 : 0];
        EXPECT_TRUE(chosen->selected());
        const QPoint top = chosen->mapToGlobal(QPoint(chosen->width() / 2, 0));
        const QColor accent = resolve(SkinColors::of(row.skin).accent, row.appearance, row.skin);
        EXPECT_TRUE(near(shot.pixelColor(top), accent, 40)) << shot.pixelColor(top).name().toStdString();
        // The preview's samples beside each other in the window's width, at the foot of the page.
        EXPECT_FALSE(tab->preview()->stacked());
        if (row.change == nullptr) {
            auto* scroll = qobject_cast<QScrollArea*>(tab->parentWidget()->parentWidget()->parentWidget());
            ASSERT_NE(scroll, nullptr);
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            QTest::qWait(300);  // the scrolled page's paint
            const QImage foot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
            EXPECT_TRUE(foot.save(QString::fromStdString((looksDir() / "window-appearance-preview.png").string())));
        }
        controller.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ThemeHub::shared().setAppearance(std::nullopt);
    }
}

}  // namespace
}  // namespace tolvex::test
