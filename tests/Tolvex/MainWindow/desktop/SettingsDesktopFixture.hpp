#pragma once

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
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

// The main window over a state served by Qt's own loop, on the private desktop of a desktop test.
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

    // Shows the main window on the section, on the 1366 x 768 screen, and waits until it has the keyboard.
    void openOn(SettingsSection section) {
        ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().size(), QSize(1366, 768));
        state->workspace().openSettings(section, std::nullopt);
        controller->show();
        ASSERT_TRUE(servedUntil([&] { return controller->window()->isActiveWindow(); }));
    }

    // Goes to the section and keeps the screen's picture under `picture` in the looks folder, once the section's
    // page lies inside the window across, each row keeps its own height and the sidebar's entry shows selected.
    void looksAt(SettingsSection section, const std::string& picture) {
        using namespace std::chrono_literals;
        QWidget* window = controller->window();
        const std::string id(SettingsSections::rawValue(section));
        state->workspace().openSettings(section, std::nullopt);
        ASSERT_TRUE(servedUntil([&] { return page() && page()->section() == section; }));
        serveFor(500ms);

        const auto pages = page()->findChildren<SPage*>();
        ASSERT_FALSE(pages.isEmpty());
        for (const SPage* shown : pages) {
            if (!shown->isVisible()) continue;
            EXPECT_LE(shown->mapTo(window, QPoint(shown->width(), 0)).x(), window->width());
            EXPECT_GE(shown->mapTo(window, QPoint()).x(), SettingsNav::fixedWidth);
        }
        for (const SRow* row : page()->findChildren<SRow*>()) {
            if (!row->isVisible()) continue;
            const int wanted = row->hasHeightForWidth() ? row->heightForWidth(row->width()) : row->sizeHint().height();
            EXPECT_LE(row->height(), std::max({wanted, row->minimumSizeHint().height(), row->minimumHeight()}) + 1)
                << row->titleView()->text();
        }

        const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        EXPECT_TRUE(shot.save(QString::fromStdString((looksDir() / picture).string())));
        SettingsNavItem* selected = nullptr;
        for (auto* item : page()->findChildren<SettingsNavItem*>())
            if (item->isVisible() && item->objectName().toStdString() == "settings.nav." + id) selected = item;
        ASSERT_TRUE(selected);
        // Clear of the dot at the trailing edge that marks a permissions problem.
        const QPoint inside = selected->mapToGlobal(QPoint(selected->width() - 28, selected->height() / 2));
        const QPoint pixel = inside * QGuiApplication::primaryScreen()->devicePixelRatio();
        EXPECT_EQ(shot.pixelColor(pixel).rgb(), kit::resolve(A::sel, selected).rgb());
    }

    std::unique_ptr<CountingState> state;
    std::unique_ptr<MainWindowController> controller;
};

}  // namespace tolvex::test
