#pragma once

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "Concurrency/MainQueue.hpp"
#include "Dictation/X11PanelWindow.hpp"
#include "InterpreterKit/InterpreterView.hpp"
#include "Kit/Style/Look.hpp"
#include "State/QtMainQueue.hpp"
#include "Tolvex/InterpreterKit/ViewFixture.hpp"
#include "Tolvex/OtherApps/desktop/DesktopTests.hpp"
#include "support/TestPaths.hpp"

namespace tolvex::test {

// A part of the interpreter page in a window over the private desktop's work area, on Qt's main queue, looked at as
// the X server shows it; its pictures are kept in the build's looks folder.
class PageDesktop : public ViewFixture {
protected:
    PageDesktop() { MainQueue::install(std::make_shared<QtMainQueue>()); }
    ~PageDesktop() override {
        page.reset();
        view.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The embedded view over the fixture's state and service, and the window with the page's ground for what the test
    // puts in it.
    void makePage() {
        view = std::make_unique<InterpreterView>(
            state->settings(), state->models(), *service, *service, service->speech(), [](SettingsTab) {}, [] {});
        page = std::make_unique<QWidget>();
        page->setAutoFillBackground(true);
    }

    // Shows the page in `skin` (and `appearance` when given, else the system's) until the window manager has framed
    // it, `settle` more, and answers the desktop's picture, kept as looks/<name>.png; a null picture when the page
    // never showed.
    QImage shown(Skin skin, std::optional<Appearance> appearance, std::chrono::milliseconds settle,
                 const std::string& name) {
        page->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
        Skins::setCurrent(skin);
        if (appearance) kit::forceAppearance(page.get(), *appearance);
        page->setPalette(kit::tokenPalette(appearance.value_or(kit::appearanceOf(page.get())), skin));
        page->show();
        if (!servedUntil([&] { return X11PanelWindow::viewable(page.get()); })) return {};
        serveFor(settle);
        const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        EXPECT_TRUE(shot.save(QString::fromStdString((looksDir() / (name + ".png")).string())));
        return shot;
    }

    // Takes the page off the screen before the next look.
    void hidePage() {
        page->hide();
        serveFor(std::chrono::milliseconds(100));
    }

    std::unique_ptr<InterpreterView> view;
    std::unique_ptr<QWidget> page;
};

}  // namespace tolvex::test
