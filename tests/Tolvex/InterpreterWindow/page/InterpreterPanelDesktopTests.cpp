// The interpreter page's settings panel in its right panel, in a window on the private X desktop, looked at in each
// skin and appearance as the X server shows it.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "Concurrency/MainQueue.hpp"
#include "Dictation/X11PanelWindow.hpp"
#include "InterpreterWindow/InterpreterPanel.hpp"
#include "InterpreterWindow/InterpreterView.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "MainWindow/RightPanel.hpp"
#include "State/QtMainQueue.hpp"
#include "Tolvex/InterpreterWindow/LiveLook.hpp"
#include "Tolvex/InterpreterWindow/ViewFixture.hpp"
#include "Tolvex/OtherApps/desktop/DesktopTests.hpp"

namespace tolvex::test {

namespace {

using namespace std::chrono_literals;

// Builds one InterpreterView, puts the two forms of its settings panel into a bare page window,
// and compares a grab of the whole screen with colours worked out from the style tokens, for three
// skins in light and dark. Each pass sets the look while the page is hidden, shows it, waits until
// the X server has it viewable, grabs, samples a few pixels and hides it again. The samples come
// from the live form's panel alone; the start form's panel is there for the saved pictures.
class InterpreterPanelDesktop : public ViewFixture {
protected:
    InterpreterPanelDesktop() { MainQueue::install(std::make_shared<QtMainQueue>()); }
    ~InterpreterPanelDesktop() override {
        // The page goes before the view because it holds panels the view made.
        page.reset();
        view.reset();
        // A deleteLater waits for an event loop; sending the posted deletions here destroys those
        // widgets while the base fixture's state and service still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::unique_ptr<InterpreterView> view;
    std::unique_ptr<QWidget> page;  // holds the right panels
};

TEST_F(InterpreterPanelDesktop, ThePanelShowsOnTheDesktopInEachSkinAndAppearance) {
    ASSERT_TRUE(state->save({{"interpreterSaveSessions", true}, {"interpreterDuckVolume", 0.3}}));
    view = std::make_unique<InterpreterView>(
        *state, *service, [](SettingsTab) {}, [] {}, true);
    page = std::make_unique<QWidget>();
    page->setAutoFillBackground(true);
    auto* row = new QHBoxLayout(page.get());
    row->setContentsMargins(0, 0, 0, 0);
    // The stretch takes the spare width, so both panels stand at the trailing side with the page's
    // own ground before them.
    row->addStretch(1);
    // The start screen's form beside the live screen's.
    for (const bool live : {false, true})
        row->addWidget(new RightPanel(*state, state->t()("ws.interpSettings"), SettingsSection::interpreter, nullptr,
                                      {view->interpPanel(live)}));
    // Item 0 is the stretch, 1 the start form's panel and 2 the live form's, so with a count of 3
    // this is the live one.
    auto* panel = static_cast<QWidget*>(row->itemAt(row->count() - 1)->widget());
    page->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());

    // A binary in build/bin writes its pictures to build/looks.
    const std::filesystem::path folder =
        std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()).parent_path() / "looks";
    std::filesystem::create_directories(folder);
    for (const Skin skin : {Skin::aurora, Skin::indigo, Skin::graphite})
        for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
            const std::string what = std::string(rawValue(skin)) + (appearance == Appearance::dark ? "-dark" : "");
            Skins::setCurrent(skin);
            kit::forceAppearance(page.get(), appearance);
            page->setPalette(kit::tokenPalette(appearance, skin));
            page->show();
            ASSERT_TRUE(servedUntil([&] { return X11PanelWindow::viewable(page.get()); }));
            serveFor(300ms);  // the window manager frames it
            // The grab covers the whole screen, so a widget's global point serves directly as its
            // pixel in the shot; that needs a screen at the origin and a device pixel ratio of 1.
            const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
            EXPECT_TRUE(shot.save(QString::fromStdString((folder / ("interpreter-panel-" + what + ".png")).string())));

            // The panel's ground beside its rows over the page's, and its leading edge over that.
            const QColor ground = over(kit::resolve(A::panelBg, panel), kit::resolve(A::bg, page.get()));
            const QPoint beside = panel->mapToGlobal(QPoint(panel->width() - 8, panel->height() / 2));
            EXPECT_TRUE(near(shot.pixelColor(beside), ground, 3))
                << what << " " << shot.pixelColor(beside).name().toStdString();
            const QPoint edge = panel->mapToGlobal(QPoint(0, panel->height() / 2));
            EXPECT_TRUE(near(shot.pixelColor(edge), over(kit::resolve(A::line, panel), ground), 3))
                << what << " " << shot.pixelColor(edge).name().toStdString();

            // The note's second line shows: text in the band under its first line.
            const auto* note = panel->findChild<KitLabel*>("ws.appliesAtOnce");
            const QPoint noteAt = note->mapToGlobal(QPoint(0, 0));
            int inked = 0;
            // With a line height of 14 and a wrapped height of 28 the band is rows 16 to 27. Were
            // the note cut to one line, these rows would hold bare ground and nothing would be
            // counted.
            for (int y = note->fontMetrics().height() + 2; y < note->heightForWidth(note->width()); ++y)
                for (int x = 0; x < note->width(); ++x)
                    inked += near(shot.pixelColor(noteAt + QPoint(x, y)), ground, 24) ? 0 : 1;
            EXPECT_GT(inked, 20) << what;
            // Left visible, the page would already count as viewable in the next pass, and the
            // grab could still show the previous look.
            page->hide();
            serveFor(100ms);
        }
}

}  // namespace

}  // namespace tolvex::test
