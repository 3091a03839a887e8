/*
 * Presses the buttons in the header of the interpreter's window and checks what each press leaves
 * behind in the settings, the clipboard, the service or the window. Most tests share the fixture's
 * view; the pin's effect on a native window needs a controller, and the teleprompter button is
 * tried on headers built at several widths. A press that saves a setting replaces the header's
 * tools, so a button's pointer is good for one press and is looked up again afterwards. Pixels are
 * sampled where the shape depends on the skin.
 */
#include <QAbstractButton>
#include <QLayout>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include "InterpreterKit/InterpreterActions.hpp"
#include "InterpreterKit/InterpreterView.hpp"
#include "InterpreterWindow/InterpreterHeader.hpp"
#include "InterpreterWindow/InterpreterWindowController.hpp"
#include "InterpreterWindow/InterpreterWindowView.hpp"
#include "InterpreterWindow/ModelBadge.hpp"
#include "Kit/Base/FirstThatFits.hpp"
#include "Kit/DS/DSButton.hpp"
#include "Kit/DS/DSIconButton.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "OtherApps/TextSystem.hpp"
#include "Tolvex/InterpreterKit/ViewFixture.hpp"

namespace tolvex::test {
namespace {

class InterpreterHeaderTest : public ViewFixture {
protected:
    InterpreterHeaderTest() { view.resize(700, 640); }

    // A tool of the header as it is now: the tools are built again after every save.
    template <class Button = QAbstractButton>
    Button* tool(const char* anchor) {
        // A replaced button stays a child under the same name until its deferred deletion runs,
        // and findChild could return that old one. Running the deletions first leaves just the
        // current button, but it also makes pointers from earlier calls dangle if the tools were
        // rebuilt in between.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return view.header()->findChild<Button*>(anchor);
    }

    // The settings callback writes to `opened`, which is declared after the view and so is
    // constructed later and destroyed earlier. It may therefore run only while a test body runs,
    // not while the view is being built or torn down.
    InterpreterWindowView view{state->ui(),
                               state->settings(),
                               state->models(),
                               state->records().clock(),
                               state->workspace(),
                               state->links(),
                               state->account(),
                               *service,
                               *service,
                               service->speech(),
                               service->liveSession(),
                               [this](SettingsTab tab) { opened.push_back(tab); },
                               [] {}};
    std::vector<SettingsTab> opened;
};

TEST_F(InterpreterHeaderTest, TheFontButtonsStepTheTextSize) {
    struct Row {
        std::optional<nlohmann::json> stored;
        double smaller, larger;
    };
    // A step is 2 within 13 to 34. An absent or non-numeric size counts as 18, giving 16 and 20. A
    // stored 40 is first brought down to 34, so smaller gives 32 and larger stays at 34; from 13,
    // smaller stays at 13.
    for (const Row& row :
         std::vector<Row>{{std::nullopt, 16, 20}, {13, 13, 15}, {34, 32, 34}, {40, 32, 34}, {"large", 16, 20}}) {
        for (const auto& [anchor, expected] :
             {std::pair{"interp.smaller", row.smaller}, std::pair{"interp.larger", row.larger}}) {
            // The size is stored again before each press because the previous press changed it. A
            // row without a value saves null. The button is looked up after this save, since the
            // save rebuilds the tools.
            state->settings().save({{"interpreterFontSize", row.stored.value_or(nullptr)}});
            tool(anchor)->click();
            EXPECT_EQ(state->settings().store()["interpreterFontSize"], expected)
                << (row.stored ? row.stored->dump() : "absent") << " " << anchor;
        }
    }
    EXPECT_EQ(tool("interp.smaller")->accessibleName().toStdString(), text("interp.fontSmaller"));
    EXPECT_EQ(tool("interp.larger")->accessibleName().toStdString(), text("interp.fontLarger"));
}

TEST_F(InterpreterHeaderTest, ThePinShowsTheSettingAndAPressWithoutAWindowOnlySaves) {
    auto* pin = tool<DSIconButton>("interp.pin");
    EXPECT_EQ(pin->symbol(), "pin.fill") << "on top when the setting is absent";
    EXPECT_TRUE(pin->buttonStyle().active);
    // The version counts saves, so a rise of exactly one shows that a press writes the setting
    // once, even with no interpreter window to change.
    const auto version = state->settings().version();
    pin->click();
    EXPECT_EQ(state->settings().store()["interpreterAlwaysOnTop"], nlohmann::json(false));
    EXPECT_EQ(state->settings().version(), version + 1);
    // The first press saved a setting and so replaced the button; the old pointer must not be used
    // for the second press.
    pin = tool<DSIconButton>("interp.pin");
    EXPECT_EQ(pin->symbol(), "pin");
    EXPECT_FALSE(pin->buttonStyle().active);
    pin->click();
    EXPECT_EQ(state->settings().store()["interpreterAlwaysOnTop"], nlohmann::json(true));
}

TEST_F(InterpreterHeaderTest, ThePinDropsTheInterpretersWindowFromTheTop) {
    InterpreterWindowController controller(*state, *service, *service, service->speech(), service->liveSession());
    controller.defaultsFile = dir / "defaults.ini";
    // The header's pin reaches the window through this link. The state outlives the local
    // controller, so the link is set back to null before the test ends.
    state->links().interpreterWindow.set(&controller);
    controller.open();
    ASSERT_TRUE(controller.window()->windowHandle()->flags() & Qt::WindowStaysOnTopHint);
    controller.window()->findChild<QAbstractButton*>("interp.pin")->click();
    EXPECT_EQ(state->settings().store()["interpreterAlwaysOnTop"], nlohmann::json(false));
    // The handle is asked for again because changing a widget's window flags can recreate its
    // native window. Qt also hides a widget whose flags are set through setWindowFlags, hence the
    // check below that the window is still visible.
    EXPECT_FALSE(controller.window()->windowHandle()->flags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(controller.window()->isVisible());
    state->links().interpreterWindow.set(nullptr);
}

TEST_F(InterpreterHeaderTest, CopyPutsTheWholeTranslationOnTheClipboardWithItsMark) {
    service->sentences.set({{.id = 1, .source = "Good evening.", .translation = "Добрый вечер.", .done = true}});
    auto* copy = tool<DSIconButton>("interp.copy");
    EXPECT_EQ(copy->symbol(), "doc.on.doc");
    EXPECT_EQ(copy->accessibleName().toStdString(), text("interp.copy"));
    copy->click();
    EXPECT_EQ(TextSystem::system.clipboard().data(0, "text/plain"), service->liveSession().wholeTranslation());
    EXPECT_NE(service->liveSession().wholeTranslation().find("Добрый вечер."), std::string::npos);
    EXPECT_TRUE(view.copied);
    // The checkmark is read from a freshly looked up button, as the change of the copied state may
    // have replaced the one that was pressed.
    copy = tool<DSIconButton>("interp.copy");
    EXPECT_EQ(copy->symbol(), "checkmark");
    EXPECT_EQ(copy->accessibleName().toStdString(), text("interp.copied"));
    view.setCopied(false);
    EXPECT_EQ(tool<DSIconButton>("interp.copy")->symbol(), "doc.on.doc");
}

TEST_F(InterpreterHeaderTest, NewSessionClearsTheService) {
    tool("interp.new")->click();
    EXPECT_EQ(service->calls, std::vector<std::string>{"clear"});
}

TEST_F(InterpreterHeaderTest, TheTeleprompterButtonIsLabelledWhenWideAndAnIconWhenNarrow) {
    struct Row {
        int width;
        bool labelled;
    };
    // 535 is the window's minimum width, so the label must still fit in the narrowest window; 330
    // is below it and forces the icon.
    for (const Row& row : std::vector<Row>{{900, true}, {535, true}, {330, false}}) {
        InterpreterHeader header(state->ui(), state->settings(), state->models(), state->links(), state->account(),
                                 *service, *service, view, view.actions(), [] {});
        header.resize(row.width, InterpreterHeader::height);
        header.show();
        // Activating the layout gives the children their sizes at once, so the choice between
        // label and icon is made without waiting for the event loop.
        header.layout()->activate();
        auto* shown = static_cast<QAbstractButton*>(header.teleprompter()->shown());
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(dynamic_cast<DSButton*>(shown) != nullptr, row.labelled) << row.width;
        if (!row.labelled) {
            auto* icon = dynamic_cast<DSIconButton*>(shown);
            ASSERT_NE(icon, nullptr);
            EXPECT_EQ(icon->buttonStyle().size, 28);
            EXPECT_EQ(icon->symbol(), "pip");
        }
        EXPECT_EQ(shown->objectName(), "interp.teleprompter");
        EXPECT_EQ(shown->accessibleName().toStdString(), text("interp.teleprompter"));
        shown->click();  // no teleprompter yet: nothing happens
    }
}

TEST_F(InterpreterHeaderTest, TheCapsuleIsAPillInAuroraAndIndigoAndRoundedInGraphite) {
    struct Row {
        Skin skin;
        bool cornerFilled;  // a point 3 px in from the corner lies inside the shape
    };
    for (const Row& row : std::vector<Row>{{Skin::aurora, false}, {Skin::indigo, false}, {Skin::graphite, true}}) {
        Skins::setCurrent(row.skin);
        QWidget* capsule = view.header()->capsule();
        capsule->resize(capsule->sizeHint());
        const QImage image = capsule->grab().toImage();
        // grab() renders in device pixels, so this height and the pixel positions below hold at a
        // device pixel ratio of 1.
        ASSERT_EQ(image.height(), InterpreterHeader::capsuleHeight);
        // A rounder corner leaves this point outside the shape. With a radius of 14 the arc's
        // centre is (14, 14), and the point lies 11√2, about 15.6, away: outside. With a radius of
        // 8 it lies 5√2, about 7.1, away: inside.
        const QColor corner = image.pixelColor(3, 3);
        const QColor middle = image.pixelColor(image.width() / 2, 2);
        const auto near = [](const QColor& a, const QColor& b) {
            return std::abs(a.red() - b.red()) <= 6 && std::abs(a.green() - b.green()) <= 6 &&
                   std::abs(a.blue() - b.blue()) <= 6;
        };
        // The fill, seen through where the skin's sunken colour is translucent, reaches the corner point or not.
        EXPECT_EQ(near(corner, middle), row.cornerFilled)
            << int(row.skin) << " " << corner.name().toStdString() << " " << middle.name().toStdString();
    }
}

TEST_F(InterpreterHeaderTest, TheBadgeOpensTheInterpretersSettings) {
    ModelBadge* badge = view.header()->badge();
    QTest::mouseClick(badge, Qt::LeftButton, {}, QPoint(3, int(ModelBadge::height / 2)));
    EXPECT_EQ(opened, std::vector<SettingsTab>{SettingsTab::interpreter}) << "in the capsule's margin";
    // The list still holds the first press, so a size of 1 proves that this one was ignored.
    QTest::mouseClick(badge, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(opened.size(), 1u) << "outside the capsule's corner";
}

}  // namespace
}  // namespace tolvex::test
