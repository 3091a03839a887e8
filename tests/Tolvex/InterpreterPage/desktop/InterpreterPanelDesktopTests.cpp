// The interpreter page's settings panel in its right panel, in a window on the private X desktop, looked at in each
// skin and appearance as the X server shows it.
#include <QHBoxLayout>
#include <gtest/gtest.h>

#include <memory>

#include "InterpreterPage/InterpreterPanel.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "PageKit/RightPanel.hpp"
#include "Tolvex/InterpreterPage/LiveLook.hpp"
#include "Tolvex/InterpreterPage/desktop/PageDesktop.hpp"

namespace tolvex::test {

namespace {

using namespace std::chrono_literals;

class InterpreterPanelDesktop : public PageDesktop {};

TEST_F(InterpreterPanelDesktop, ThePanelShowsOnTheDesktopInEachSkinAndAppearance) {
    ASSERT_TRUE(state->settings().save({{"interpreterSaveSessions", true}, {"interpreterDuckVolume", 0.3}}));
    makePage();
    auto* row = new QHBoxLayout(page.get());
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    // The start screen's form beside the live screen's.
    for (const bool live : {false, true})
        row->addWidget(new RightPanel(state->workspace(), state->ui().t()("ws.interpSettings"),
                                      SettingsSection::interpreter, nullptr,
                                      {new InterpreterPanel(state->ui(), state->settings(), state->models(), *service,
                                                            *service, service->speech(), live)}));
    auto* panel = static_cast<QWidget*>(row->itemAt(row->count() - 1)->widget());

    for (const Skin skin : {Skin::aurora, Skin::indigo, Skin::graphite})
        for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
            const std::string what = std::string(rawValue(skin)) + (appearance == Appearance::dark ? "-dark" : "");
            const QImage shot =
                shown(skin, appearance, 300ms, "interpreter-panel-" + what);  // the window manager frames it
            ASSERT_FALSE(shot.isNull());

            // The panel's ground beside its rows over the page's, and its leading edge over that.
            const QColor ground = laidOver(kit::resolve(A::panelBg, panel), kit::resolve(A::bg, page.get()));
            const QPoint beside = panel->mapToGlobal(QPoint(panel->width() - 8, panel->height() / 2));
            EXPECT_TRUE(nearRgb(shot.pixelColor(beside), ground, 3))
                << what << " " << shot.pixelColor(beside).name().toStdString();
            const QPoint edge = panel->mapToGlobal(QPoint(0, panel->height() / 2));
            EXPECT_TRUE(nearRgb(shot.pixelColor(edge), laidOver(kit::resolve(A::line, panel), ground), 3))
                << what << " " << shot.pixelColor(edge).name().toStdString();

            // The note's second line shows: text in the band under its first line.
            const auto* note = panel->findChild<KitLabel*>("ws.appliesAtOnce");
            const QPoint noteAt = note->mapToGlobal(QPoint(0, 0));
            int inked = 0;
            for (int y = note->fontMetrics().height() + 2; y < note->heightForWidth(note->width()); ++y)
                for (int x = 0; x < note->width(); ++x)
                    inked += nearRgb(shot.pixelColor(noteAt + QPoint(x, y)), ground, 24) ? 0 : 1;
            EXPECT_GT(inked, 20) << what;
            hidePage();
        }
}

}  // namespace

}  // namespace tolvex::test
