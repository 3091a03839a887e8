// The separate settings window on the private 1366 × 768 desktop with a window manager (openbox), which frames and
// places it; its picture is kept in the build's looks folder for a person to look at.
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include "SettingsWindow/SettingsWindowController.hpp"
#include "Tolvex/State/AppStateFixture.hpp"
#include "support/TestPaths.hpp"

namespace tolvex::test {
namespace {

class SettingsWindowOnTheDesktop : public AppStateFixture {
public:
    ~SettingsWindowOnTheDesktop() override {
        controller.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::unique_ptr<CountingState> state;
    std::unique_ptr<SettingsWindowController> controller;
};

TEST_F(SettingsWindowOnTheDesktop, TheFramedWindowFitsTheLaptopScreen) {
    switches({{"TOLVEX_UI_LANGUAGE", "en"}});
    state = make();
    controller = std::make_unique<SettingsWindowController>(*state);
    controller->show(std::nullopt, false, std::nullopt);
    QWidget* window = controller->window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->frameGeometry() != window->geometry(); }, 20000))
        << "openbox did not frame the window";
    QTest::qWait(300);  // the frame's first paint
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(area.contains(window->frameGeometry()));
    EXPECT_EQ(window->size(), QSize(880, 680));  // 880 × 680 fits a laptop screen
    EXPECT_EQ(window->windowTitle().toStdString(), "Settings");
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    EXPECT_TRUE(shot.save(QString::fromStdString((looksDir() / "window-empty.png").string())));
}

}  // namespace
}  // namespace tolvex::test
