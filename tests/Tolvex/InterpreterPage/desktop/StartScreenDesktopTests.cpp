// The interpreter page's start screen in a window on the private desktop, looked at as the X server shows it: the
// chosen device's card, the teleprompter's card and the previews in two skins.
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

#include "InterpreterPage/RadioCard.hpp"
#include "InterpreterPage/StartScreen.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Look.hpp"
#include "Tolvex/InterpreterPage/LiveLook.hpp"
#include "Tolvex/InterpreterPage/desktop/PageDesktop.hpp"

namespace tolvex::test {

namespace {

using namespace std::chrono_literals;

class StartScreenDesktop : public PageDesktop {};

TEST_F(StartScreenDesktop, TheScreenShowsOnTheDesktopInTwoSkins) {
    service->source.set("mic:usb-1");
    service->targetLang.set("de");
    ASSERT_TRUE(state->settings().save({{"interpreterView", "teleprompter"}, {"interpreterSaveSessions", true}}));
    makePage();
    view->devices = {{"usb-1", "Jabra Evolve2 65"}};
    auto* screenWidget = new StartScreen(state->ui(), state->settings(), state->records(), state->workspace(),
                                         state->links(), *service, *service, service->liveSession(), *view);
    (new QVBoxLayout(page.get()))->addWidget(screenWidget);

    for (const Skin skin : {Skin::aurora, Skin::graphite}) {
        // The window manager frames it.
        const QImage shot = shown(skin, std::nullopt, 300ms, "start-screen-desktop-" + std::string(rawValue(skin)));
        ASSERT_FALSE(shot.isNull());

        // The chosen card's accent border and sel inside it, as the X server shows them over the page's ground.
        const QColor ground = kit::resolve(A::bg, page.get());
        for (const char* key : {"ws.otherDevice", "ws.view.teleprompter"}) {
            const auto* card = screenWidget->choices()->findChild<RadioCard*>(key);
            ASSERT_TRUE(card && card->selected()) << key;
            const QPoint border = card->mapToGlobal(QPoint(card->width() / 2, 0));
            EXPECT_TRUE(nearRgb(shot.pixelColor(border), laidOver(kit::resolve(A::accent, card), ground), 3))
                << rawValue(skin) << " " << key << " " << shot.pixelColor(border).name().toStdString();
            const QPoint inside = card->mapToGlobal(QPoint(5, card->height() / 2));
            EXPECT_TRUE(nearRgb(shot.pixelColor(inside), laidOver(kit::resolve(A::sel, card), ground), 3))
                << rawValue(skin) << " " << key << " " << shot.pixelColor(inside).name().toStdString();
        }
        hidePage();
    }
}

}  // namespace

}  // namespace tolvex::test
