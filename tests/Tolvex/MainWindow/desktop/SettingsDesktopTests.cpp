// The settings area in the main window as it opens on the private 1366 × 768 desktop with a window manager
// (openbox): the translation and assistant sections, their pictures kept in the build's looks folder for a person
// to look at.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <gtest/gtest.h>

#include <string>

#include "Concurrency/MainQueue.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "MainWindow/MainView.hpp"
#include "MainWindow/MainWindowController.hpp"
#include "MainWindow/SettingsNav.hpp"
#include "MainWindow/SettingsPage.hpp"
#include "SettingsSection/SPage.hpp"
#include "SettingsSection/SRow.hpp"
#include "State/QtMainQueue.hpp"
#include "Tolvex/OtherApps/desktop/DesktopTests.hpp"
#include "Tolvex/State/AppStateFixture.hpp"
#include "support/TestPaths.hpp"

namespace tolvex::test {
namespace {

using namespace std::chrono_literals;

class SettingsDesktop : public AppStateFixture {
protected:
    SettingsDesktop() {
        MainQueue::install(std::make_shared<QtMainQueue>());
        state = make();
        controller = std::make_unique<MainWindowController>(*state);
        controller->defaultsFile = dir / "defaults.ini";
    }
    ~SettingsDesktop() override {
        if (controller->window()) controller->window()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    SettingsPage* page() const {
        auto* view = controller->host() ? qobject_cast<MainView*>(controller->host()->rootView()) : nullptr;
        return view ? qobject_cast<SettingsPage*>(view->content()) : nullptr;
    }

    std::unique_ptr<CountingState> state;
    std::unique_ptr<MainWindowController> controller;
};

TEST_F(SettingsDesktop, TheTranslationAndAssistantSectionsAsTheWindowOpensThere) {
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().size(), QSize(1366, 768));
    state->workspace().openSettings(SettingsSection::translate, std::nullopt);
    controller->show();
    QWidget* window = controller->window();
    ASSERT_TRUE(servedUntil([&] { return window->isActiveWindow(); }));
    for (const SettingsSection section : {SettingsSection::translate, SettingsSection::assist}) {
        const std::string id(SettingsSections::rawValue(section));
        SCOPED_TRACE(id);
        state->workspace().openSettings(section, std::nullopt);
        ASSERT_TRUE(servedUntil([&] { return page() && page()->section() == section; }));
        serveFor(500ms);

        // The section's page lies inside the window across: nothing is cut at its right.
        const auto pages = page()->findChildren<SPage*>();
        ASSERT_FALSE(pages.isEmpty());
        for (const SPage* shown : pages) {
            if (!shown->isVisible()) continue;
            EXPECT_LE(shown->mapTo(window, QPoint(shown->width(), 0)).x(), window->width());
            EXPECT_GE(shown->mapTo(window, QPoint()).x(), SettingsNav::fixedWidth);
        }

        // Each row keeps its own height, however much room the page leaves below it.
        for (const SRow* row : page()->findChildren<SRow*>()) {
            if (!row->isVisible()) continue;
            const int wanted = row->hasHeightForWidth() ? row->heightForWidth(row->width()) : row->sizeHint().height();
            EXPECT_LE(row->height(), std::max(wanted, row->minimumSizeHint().height()) + 1) << row->titleView()->text();
        }

        const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        EXPECT_TRUE(shot.save(QString::fromStdString((looksDir() / ("settings-" + id + ".png")).string())));
        // The selected entry of the sidebar sits on the selection fill as the X server shows it.
        SettingsNavItem* selected = nullptr;
        for (auto* item : page()->findChildren<SettingsNavItem*>())
            if (item->isVisible() && item->objectName().toStdString() == "settings.nav." + id) selected = item;
        ASSERT_TRUE(selected);
        const QPoint inside = selected->mapToGlobal(QPoint(selected->width() - 12, selected->height() / 2));
        const QPoint pixel = inside * QGuiApplication::primaryScreen()->devicePixelRatio();
        EXPECT_EQ(shot.pixelColor(pixel).rgb(), kit::resolve(A::sel, selected).rgb());
    }
}

}  // namespace
}  // namespace tolvex::test
