// The hotkeys, permissions and licences tabs of the settings window on the private 1366 × 768 desktop with a window
// manager (openbox); their pictures are kept in the build's looks folder for a person to look at.
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <string>

#include "SettingsSection/LicenseDocumentView.hpp"
#include "SettingsWindow/LicensesTab.hpp"
#include "SettingsWindow/SettingsWindowController.hpp"
#include "State/PermissionsStatus.hpp"
#include "Tolvex/State/AppStateFixture.hpp"
#include "support/TestPaths.hpp"

namespace tolvex::test {
namespace {

class SettingsTabsOnTheDesktop : public AppStateFixture {
public:
    SettingsTabsOnTheDesktop() {
        switches({{"TOLVEX_UI_LANGUAGE", "en"}});
        state = make();
        controller = std::make_unique<SettingsWindowController>(*state);
    }
    ~SettingsTabsOnTheDesktop() override {
        controller.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Opens the window at `tab`, framed by the window manager, once `ready` holds.
    QWidget* open(SettingsTab tab, const std::function<bool()>& ready) {
        controller->show(tab, false, std::nullopt);
        QWidget* window = controller->window();
        EXPECT_TRUE(window);
        if (!window) return nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->frameGeometry() != window->geometry(); }, 20000))
            << "openbox did not frame the window";
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                main->drain();
                return ready();
            },
            20000));
        QTest::qWait(300);  // the frame's first paint
        return window;
    }
    void keep(const char* name) {
        const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        EXPECT_TRUE(shot.save(QString::fromStdString((looksDir() / name).string())));
    }

    std::unique_ptr<CountingState> state;
    std::unique_ptr<SettingsWindowController> controller;
};

TEST_F(SettingsTabsOnTheDesktop, TheHotkeysTab) {
    ASSERT_TRUE(open(SettingsTab::hotkeys, [] { return true; }));
    keep("window-hotkeys.png");
}

TEST_F(SettingsTabsOnTheDesktop, ThePermissionsTab) {
    QWidget* window = open(SettingsTab::permissions, [this] {
        auto* permissions = controller->window()->findChild<PermissionsStatus*>();
        return permissions && permissions->loaded() && !permissions->checking();
    });
    ASSERT_TRUE(window);
    keep("window-permissions.png");
}

TEST_F(SettingsTabsOnTheDesktop, TheLicensesTab) {
    QWidget* window = open(SettingsTab::licenses, [this] {
        auto* tab = controller->window()->findChild<LicensesTab*>();
        return tab && (tab->document() || tab->missing());
    });
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->findChild<LicensesTab*>()->document()) << "the notices of the source tree load";
    keep("window-licenses.png");
}

}  // namespace
}  // namespace tolvex::test
