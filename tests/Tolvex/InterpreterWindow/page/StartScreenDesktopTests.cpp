// The interpreter page's start screen in a window on the private desktop, looked at as the X server shows it: the
// chosen device's card, the teleprompter's card and the previews in two skins.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "Concurrency/MainQueue.hpp"
#include "Dictation/X11PanelWindow.hpp"
#include "InterpreterWindow/InterpreterView.hpp"
#include "InterpreterWindow/RadioCard.hpp"
#include "InterpreterWindow/StartScreen.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Look.hpp"
#include "State/QtMainQueue.hpp"
#include "Tolvex/InterpreterWindow/LiveLook.hpp"
#include "Tolvex/InterpreterWindow/ViewFixture.hpp"
#include "Tolvex/OtherApps/desktop/DesktopTests.hpp"

namespace tolvex::test {

namespace {

using namespace std::chrono_literals;

// Stores the choices first, then builds an InterpreterView, puts its start screen into a window as
// large as the free screen, and compares a screen grab with colours worked out from the style
// tokens in two skins. The order matters: device, language and view are set before the screen is
// made, so its cards come up already selected. Each pass changes the skin while the page is
// hidden, shows the page, grabs the screen, checks two selected cards and hides the page again.
class StartScreenDesktop : public ViewFixture {
protected:
    StartScreenDesktop() { MainQueue::install(std::make_shared<QtMainQueue>()); }
    ~StartScreenDesktop() override {
        // The page's layout has taken the start screen as a child, so the screen is destroyed
        // here, before the view that made it.
        page.reset();
        view.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::unique_ptr<InterpreterView> view;
    std::unique_ptr<QWidget> page;  // holds the screen
};

TEST_F(StartScreenDesktop, TheScreenShowsOnTheDesktopInTwoSkins) {
    // The value is "mic:" and a device id. The device listed below has the same id, usb-1, and the
    // card expected to be selected for it is ws.otherDevice.
    service->setSourceValue("mic:usb-1");
    service->setTargetLang("de");
    ASSERT_TRUE(state->save({{"interpreterView", "teleprompter"}, {"interpreterSaveSessions", true}}));
    view = std::make_unique<InterpreterView>(
        *state, *service, [](SettingsTab) {}, [] {}, true);
    // The list is filled before startMain() is called, so the screen is made with the device
    // already known.
    view->devices = {{"usb-1", "Jabra Evolve2 65"}};
    page = std::make_unique<QWidget>();
    page->setAutoFillBackground(true);
    auto* screenWidget = view->startMain();
    (new QVBoxLayout(page.get()))->addWidget(screenWidget);
    page->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());

    const std::filesystem::path folder =
        std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()).parent_path() / "looks";
    std::filesystem::create_directories(folder);
    for (const Skin skin : {Skin::aurora, Skin::graphite}) {
        Skins::setCurrent(skin);
        // No appearance is forced here: the palette follows the one the page reports, and only the
        // skin differs between passes.
        page->setPalette(kit::tokenPalette(kit::appearanceOf(page.get()), skin));
        page->show();
        ASSERT_TRUE(servedUntil([&] { return X11PanelWindow::viewable(page.get()); }));
        serveFor(300ms);  // the window manager frames it
        const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        EXPECT_TRUE(shot.save(QString::fromStdString(
            (folder / ("start-screen-desktop-" + std::string(rawValue(skin)) + ".png")).string())));

        // The chosen card's accent border and sel inside it, as the X server shows them over the page's ground.
        const QColor ground = kit::resolve(A::bg, page.get());
        // One card from the devices and one from the views. Selection is asserted before the
        // pixels, so a wrong choice is reported as such and not as a colour mismatch.
        for (const char* key : {"ws.otherDevice", "ws.view.teleprompter"}) {
            const auto* card = screenWidget->choices()->findChild<RadioCard*>(key);
            ASSERT_TRUE(card && card->selected()) << key;
            // The middle of the top row of pixels, well away from the corners.
            const QPoint border = card->mapToGlobal(QPoint(card->width() / 2, 0));
            EXPECT_TRUE(near(shot.pixelColor(border), over(kit::resolve(A::accent, card), ground), 3))
                << rawValue(skin) << " " << key << " " << shot.pixelColor(border).name().toStdString();
            // Five pixels in is past the border and still short of the card's content.
            const QPoint inside = card->mapToGlobal(QPoint(5, card->height() / 2));
            EXPECT_TRUE(near(shot.pixelColor(inside), over(kit::resolve(A::sel, card), ground), 3))
                << rawValue(skin) << " " << key << " " << shot.pixelColor(inside).name().toStdString();
        }
        page->hide();
        serveFor(100ms);
    }
}

}  // namespace

}  // namespace tolvex::test
