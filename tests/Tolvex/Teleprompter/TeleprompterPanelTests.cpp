/*
 * Runs the teleprompter's controller with its real panel, toolbar and line list against the
 * fixture's app state and interpreter service. A test changes sentences, status, languages, speech
 * or settings, lets the event loop run so the view can follow, and then finds widgets by object
 * name and compares text, geometry or painted pixels. The toolbar's content is looked up again
 * through `shown()` after a change, because a resize or a new setting can bring other widgets. The
 * panel exists only between `show` and `discardPanel`, and its frame travels between panels and
 * controllers through the defaults file. Size, opacity and frame arithmetic is also checked
 * directly through static functions.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "InterpreterKit/SpokenTextView.hpp"
#include "InterpreterWindow/InterpreterWindowController.hpp"
#include "Kit/A/AContainers.hpp"
#include "Kit/Base/ResizeGrip.hpp"
#include "Kit/DS/DSSelect.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "Kit/Style/ThemeHub.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Kit/Text/KitText.hpp"
#include "Shell/TeleprompterWiring.hpp"
#include "State/WindowDefaults.hpp"
#include "Teleprompter/TeleprompterController.hpp"
#include "Teleprompter/TeleprompterLines.hpp"
#include "Teleprompter/TeleprompterRow.hpp"
#include "Teleprompter/TeleprompterToolbar.hpp"
#include "Teleprompter/TeleprompterView.hpp"
#include "Tolvex/InterpreterKit/LongLines.hpp"
#include "Tolvex/InterpreterKit/ViewFixture.hpp"
#include "Tolvex/InterpreterPage/PopupEntries.hpp"
#include "support/qt/MouseDrag.hpp"

namespace tolvex::test {
namespace {

using namespace std::chrono_literals;

// Owns one controller and links it into the app state for the length of a test. No panel exists
// until the test calls `show`, so a test can first prepare the defaults file, the sentences or the
// settings.
class TeleprompterPanelTest : public ViewFixture {
protected:
    TeleprompterPanelTest() {
        // Counts requests for the main window instead of opening one.
        state->links().mainWindowOpener = [this] { ++opened; };
        controller = makeController(*state);
        state->links().teleprompter = controller.get();
    }
    ~TeleprompterPanelTest() override {
        // The link is a raw pointer, so it is cleared before the controller goes. The state and
        // the service belong to the base class, which is destroyed later, so both are still there
        // while the controller is torn down.
        state->links().teleprompter = nullptr;
        controller.reset();
    }

    // Takes the state as a parameter so that a test can imitate a second launch with a fresh one.
    // The service and the defaults file are shared by all controllers made here.
    std::unique_ptr<TeleprompterController> makeController(AppState& on) {
        auto made = std::make_unique<TeleprompterController>(on, *service, *service, service->speech());
        made->defaultsFile = dir / "tolvex.conf";
        made->windowManager = {[](QWidget*) {}, [](QWidget*) {}, [](QWidget*) { return true; },
                               [](QWidget*) { return true; }};
        // Joined to the interpreter's own window as the shell joins them.
        TeleprompterWiring::joinOwnWindow(*made, on);
        return made;
    }

    // Valid only after `show` and until `discardPanel`, which leaves the pointer null.
    QWidget& panel() { return *controller->panel; }
    TeleprompterView& view() { return *controller->view(); }
    // Position and size are taken separately because `pos()` of a top-level window includes a
    // window frame, if there is one, and `size()` does not. The second controller's panel below is
    // measured the same way.
    QRect frame() { return {panel().pos(), panel().size()}; }
    static QRect available() { return QGuiApplication::primaryScreen()->availableGeometry(); }

    std::unique_ptr<TeleprompterController> controller;
    int opened = 0;
};

TEST_F(TeleprompterPanelTest, TheFirstShowIsCentredEightyAboveTheBottomOfTheScreen) {
    controller->show();
    ASSERT_TRUE(controller->panel);
    EXPECT_TRUE(panel().isVisible());
    const QRect area = available();
    // `QRect::bottom()` is the last row inside the area, hence the + 1 to reach its edge; 80 is
    // the gap below the panel and 210 its height.
    EXPECT_EQ(frame(), QRect(area.x() + (area.width() - 760) / 2, area.bottom() + 1 - 80 - 210, 760, 210));
    EXPECT_EQ(panel().windowTitle().toStdString(), text("tp.title"));
    EXPECT_TRUE(panel().windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // The panel must not take the keyboard from the window being typed in, yet it must still
    // receive the mouse for its toolbar, grip and dragging.
    EXPECT_TRUE(panel().windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_FALSE(panel().windowFlags().testFlag(Qt::WindowTransparentForInput)) << "the panel takes clicks";
}

TEST(TeleprompterFrame, AKeptFrameIsRaisedToTheFloorAndANewOneSitsAboveTheBottom) {
    // Only the size is raised, 400 to 520 and 100 to 120; the origin stays. The next case shows
    // that a kept frame needs no screen.
    EXPECT_EQ(TeleprompterController::initialFrame(QRect(10, 20, 400, 100), QRect(0, 0, 1366, 768)),
              QRect(10, 20, 520, 120));
    EXPECT_EQ(TeleprompterController::initialFrame(QRect(10, 20, 900, 300), std::nullopt), QRect(10, 20, 900, 300));
    // Centred: (1366 - 760) / 2 = 303. The area ends at 30 + 738 = 768, so the top is 768 - 80 -
    // 210 = 478.
    EXPECT_EQ(TeleprompterController::initialFrame(std::nullopt, QRect(0, 30, 1366, 738)),
              QRect(303, 768 - 80 - 210, 760, 210));
    // With neither a kept frame nor a screen, the default size is placed at the origin.
    EXPECT_EQ(TeleprompterController::initialFrame(std::nullopt, std::nullopt), QRect(0, 0, 760, 210));
}

TEST_F(TeleprompterPanelTest, AFrameKeptTooSmallComesBackAtTheMinimumAtItsOrigin) {
    // Written before the first `show`, because that is when the kept frame is taken up.
    WindowDefaults::setValue(controller->defaultsFile, "Teleprompter", QRect(100, 120, 400, 100));
    controller->show();
    EXPECT_EQ(frame(), QRect(100, 120, 520, 120));
}

TEST_F(TeleprompterPanelTest, TheFrameIsKeptAcrossARebuildAndANewStart) {
    controller->show();
    panel().move(140, 150);
    panel().resize(640, 260);
    const QRect moved = frame();
    // The panel is gone after this, so the next `show` has to build a new one and give it the kept
    // frame.
    controller->discardPanel();
    EXPECT_EQ(controller->panel, nullptr);
    controller->show();
    EXPECT_EQ(frame(), moved);

    // A new launch: a new app state and controller over the same defaults file.
    auto later = make();
    // Declared after `later`, so the controller is destroyed before the state it refers to.
    auto next = makeController(*later);
    next->show();
    EXPECT_EQ(QRect(next->panel->pos(), next->panel->size()), moved);
}

TEST_F(TeleprompterPanelTest, ASecondShowKeepsThePanelAndItsViewState) {
    service->sentences.set({{.id = 1, .translation = "First line.", .done = true}});
    controller->show();
    QWidget* first = controller->panel.get();
    TeleprompterView* shown = controller->view();
    ASSERT_EQ(shown->pacing().shown(), 0);
    controller->show();
    EXPECT_EQ(controller->panel.get(), first);
    EXPECT_EQ(controller->view(), shown);
    EXPECT_EQ(shown->pacing().shown(), 0);
}

TEST_F(TeleprompterPanelTest, TheFullWindowGoesToTheMainWindowWithTheOpenerElseToTheOwnWindow) {
    // Without the interpreter's window controller: the panel hides and stays built.
    controller->show();
    controller->showFullWindow();
    ASSERT_TRUE(controller->panel);
    EXPECT_FALSE(panel().isVisible());

    // The link holds a plain pointer to this local, so it is set back to null at the end of the
    // test, before the window controller goes out of scope.
    InterpreterWindowController own(*state, *service, *service, service->speech(), service->liveSession());
    state->links().interpreterWindow.set(&own);
    // Having an opener is what makes the difference: the full view then goes to the main window.
    // Its body can be empty, as the request is counted through the link set in the fixture.
    own.openInMainWindow = [] {};
    controller->show();
    controller->showFullWindow();
    // On this path the panel is discarded, not just hidden as above; the choice of the window view
    // is saved and the main window is asked for once, on the interpreter page.
    EXPECT_EQ(controller->panel, nullptr);
    EXPECT_EQ(state->settings().store().string("interpreterView"), "window");
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(state->workspace().page(), WorkspacePage::interpreter);
    state->links().interpreterWindow.set(nullptr);
}

TEST_F(TeleprompterPanelTest, ShowingTheTeleprompterPutsTheOwnWindowAway) {
    InterpreterWindowController own(*state, *service, *service, service->speech(), service->liveSession());
    // Linked only after the fixture joined the controller to the own window, so the joining has to
    // cope with a window controller that arrives later.
    state->links().interpreterWindow.set(&own);
    own.show();
    ASSERT_TRUE(own.window() && own.window()->isVisible());
    controller->show();
    // Hidden, not destroyed: `window()` is still there to ask.
    EXPECT_FALSE(own.window()->isVisible());
    EXPECT_TRUE(panel().isVisible());
    state->links().interpreterWindow.set(nullptr);
}

// The ground's corner and fill, drawn over nothing; where a compositor lets the desktop show through, at the chosen
// opacity.
TEST_F(TeleprompterPanelTest, TheGroundIsRoundedPerSkinAndFilledAtTheChosenOpacity) {
    struct Case {
        Skin skin;
        bool cornerPainted;  // (4, 4) lies inside a corner of radius 10, outside one of 22
    };
    for (const Case c : {Case{Skin::aurora, false}, Case{Skin::graphite, true}, Case{Skin::indigo, false}}) {
        SCOPED_TRACE(int(c.skin));
        Skins::setCurrent(c.skin);
        // The skin lives in two places, the process-wide current one and the app state, and both
        // are set before the panel is built.
        state->ui().skin.set(c.skin);
        controller->show();
        // Set by hand, because without a compositor the panel would paint a solid ground and the
        // chosen opacity could not be measured.
        panel().setAttribute(Qt::WA_TranslucentBackground);
        QApplication::processEvents();
        const QImage image = painted(view());
        // For radius 10 the corner's centre is (10, 10), about 8.5 from (4, 4), so the pixel is
        // painted. For radius 22 the distance from (22, 22) is about 25.5, so it stays empty. The
        // pixel (0, 0) lies outside both.
        EXPECT_EQ(image.pixelColor(4, 4).alpha() > 0, c.cornerPainted);
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
        const SkinColors& colours = SkinColors::current();
        const double fill =
            kit::resolve(c.skin == Skin::aurora ? colours.glassTint : colours.surface, &view()).alphaF();
        // No opacity is stored yet, so the default 0.85 applies on top of the colour's own alpha;
        // an opaque colour would give 0.85, with a little room for rounding.
        EXPECT_NEAR(image.pixelColor(40, view().height() - 40).alphaF(), fill * 0.85, 0.03);
        // Each skin gets a panel built from scratch.
        controller->discardPanel();
    }
    ASSERT_TRUE(state->settings().save({{"teleprompterOpacity", 0.3}}));
    controller->show();
    panel().setAttribute(Qt::WA_TranslucentBackground);
    QApplication::processEvents();
    const double fill = kit::resolve(SkinColors::current().glassTint, &view()).alphaF();
    EXPECT_NEAR(painted(view()).pixelColor(40, view().height() - 40).alphaF(), fill * 0.3, 0.03);
    // The toolbar's ground is dark in a light appearance too, and so are its controls.
    EXPECT_EQ(kit::appearanceOf(view().toolbar()->shown()), Appearance::dark);
    // Without a compositor nothing would show through: the ground is whole.
    panel().setAttribute(Qt::WA_TranslucentBackground, false);
    EXPECT_EQ(painted(view()).pixelColor(40, view().height() - 40).alpha(), 255);
}

TEST_F(TeleprompterPanelTest, AnArabicRowReadsRightToLeftAndTheGripStaysBottomRight) {
    service->sentences.set({{.id = 1, .translation = "مرحبا بكم في الاجتماع", .done = true}});
    // A right-to-left interface from the start.
    QApplication::setLayoutDirection(Qt::RightToLeft);
    controller->show();
    QApplication::processEvents();
    // The direction belongs to the whole application. It is put back before the first ASSERT,
    // which leaves the test on failure and would otherwise pass a right-to-left layout on to later
    // tests.
    QApplication::setLayoutDirection(Qt::LeftToRight);
    auto* row = view().findChild<TeleprompterRow*>("tp.current");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->textView()->layoutDirection(), Qt::RightToLeft);
    const QRect grip = view().grip()->geometry();
    // `right()` and `bottom()` name the last pixel inside a rectangle, hence the - 1. In a
    // mirrored layout the grip would move to the left edge.
    EXPECT_EQ(grip.right(), view().width() - 1 - TeleprompterView::gripPadding);
    EXPECT_EQ(grip.bottom(), view().height() - 1 - TeleprompterView::gripPadding);
    EXPECT_EQ(grip.size(), QSize(22, 22));
}

TEST_F(TeleprompterPanelTest, ANarrowPanelShowsTheCompactToolbar) {
    service->setStatus(InterpreterService::Status::listening);
    controller->show();
    panel().resize(1300, 210);
    QApplication::processEvents();
    // Asks for the shown toolbar on each call, since the full and the compact form need not be the
    // same widget. The divider tells them apart: only the full form has it.
    const auto has = [&](const char* name) {
        const QWidget* shown = view().toolbar()->shown();
        return shown && shown->findChild<QWidget*>(name) != nullptr;
    };
    EXPECT_TRUE(has("tp.divider")) << "full when wide";
    // 520 is the smallest width the panel can have, so the controls listed below are within reach
    // at any size.
    panel().resize(520, 210);
    QApplication::processEvents();
    EXPECT_FALSE(has("tp.divider")) << "compact when narrow";
    // The ground's slider shows only where a compositor runs (offscreen none does; the desktop's tests hold one).
    for (const char* name :
         {"tp.source", "tp.target", "tp.smaller", "tp.larger", "tp.mute", "tp.voice", "tp.full", "tp.stop", "tp.close"})
        EXPECT_TRUE(has(name)) << name;
}

// Offscreen no compositor runs, so nothing shows through the panel: no slider that would change nothing, but in the
// full form the word that the ground stays solid and why; the compact form leaves the group out.
TEST_F(TeleprompterPanelTest, WithoutACompositorTheGroundSaysItStaysSolid) {
    controller->show();
    // Stops here on a platform that does have a compositor, where the slider would rightly be
    // shown and the rest would not apply.
    ASSERT_FALSE(TeleprompterView::seeThrough(view()));
    const auto find = [&](const char* name) { return view().toolbar()->shown()->findChild<QWidget*>(name); };
    panel().resize(1300, 210);
    QApplication::processEvents();
    EXPECT_EQ(find("tp.opacity"), nullptr);
    QWidget* solid = find("tp.groundSolid");
    ASSERT_NE(solid, nullptr);
    std::vector<std::string> words;
    for (const KitLabel* label : solid->findChildren<KitLabel*>()) words.push_back(label->text());
    EXPECT_EQ(words, (std::vector<std::string>{text("tp.ground"), text("tp.groundSolid")}));
    // `convertFromPlainText` turns the help into rich text, which Qt wraps in a tooltip; the
    // accessible description keeps the plain words.
    EXPECT_EQ(solid->toolTip(), Qt::convertFromPlainText(QString::fromStdString(text("tp.groundSolidHelp"))));
    EXPECT_EQ(solid->accessibleDescription().toStdString(), text("tp.groundSolidHelp"));
    panel().resize(520, 210);
    QApplication::processEvents();
    EXPECT_EQ(find("tp.opacity"), nullptr);
    EXPECT_EQ(find("tp.groundSolid"), nullptr);
}

// Its own microphone button mutes the run, and the pill says so as the page's does; while the run is not listening
// there is no pill.
TEST_F(TeleprompterPanelTest, WhileMutedThePillSaysTheRunHearsNothing) {
    service->setStatus(InterpreterService::Status::listening);
    controller->show();
    panel().resize(1300, 210);
    QApplication::processEvents();
    // Looked up afresh each time and null when there is no pill, which the last check relies on.
    const auto pill = [&] { return view().toolbar()->shown()->findChild<APill*>(); };
    // The run starts unmuted and each click flips it, so the list must alternate starting with
    // true. It ends muted, so the pill goes away below because of the status and not because of
    // the mute.
    for (const bool muted : {true, false, true}) {
        SCOPED_TRACE(muted ? "muted" : "heard");
        view().toolbar()->shown()->findChild<QAbstractButton*>("tp.mute")->click();
        QApplication::processEvents();
        EXPECT_EQ(service->inputMuted(), muted);
        ASSERT_TRUE(pill());
        EXPECT_EQ(pill()->kind(), muted ? APill::Kind::neu : APill::Kind::live);
        EXPECT_EQ(pill()->text(), text(muted ? "ws.notListening" : "ws.listening"));
    }
    service->setStatus(InterpreterService::Status::finishing);
    QApplication::processEvents();
    EXPECT_EQ(pill(), nullptr);
}

TEST_F(TeleprompterPanelTest, TheVoicePickerShowsOnlyWithTheVoiceOn) {
    controller->show();
    panel().resize(1300, 210);
    const auto picker = [&] { return view().toolbar()->shown()->findChild<QWidget*>("tp.voiceName"); };
    EXPECT_EQ(picker(), nullptr);
    // Saving is enough: the toolbar follows the settings once events are processed, without
    // another `show`.
    ASSERT_TRUE(state->settings().save({{"interpreterTtsEnabled", true}, {"interpreterTtsVoice", "nobody"}}));
    QApplication::processEvents();
    ASSERT_NE(picker(), nullptr);
    // An unknown voice reads as the default one.
    const auto local = TeleprompterToolbar::voiceOptions(false);
    EXPECT_EQ(picker()->findChild<DSSelectBase*>()->shownText(), local.front().title);
    // The cloud's voice names title the choices while the cloud voice is in use.
    const auto cloud = TeleprompterToolbar::voiceOptions(true);
    // The two lists have equally many choices; what the cloud voice changes here is their titles.
    ASSERT_EQ(cloud.size(), local.size());
    EXPECT_NE(cloud.front().title, local.front().title);
    EXPECT_EQ(local.front().icon, "figure.stand.dress");
}

TEST_F(TeleprompterPanelTest, EachLanguagePickerSetsItsOwnSide) {
    service->sourceLang.set("auto");
    service->targetLang.set("en");
    controller->show();
    QApplication::processEvents();
    auto* source = view().toolbar()->shown()->findChild<QWidget*>("tp.source")->findChild<DSSelectBase*>();
    auto* target = view().toolbar()->shown()->findChild<QWidget*>("tp.target")->findChild<DSSelectBase*>();
    ASSERT_TRUE(source && target);
    // With automatic detection and no language detected yet, the label is the word itself;
    // otherwise it is the language code in capitals.
    EXPECT_EQ(source->shownText(), "AUTO");
    EXPECT_EQ(target->shownText(), "EN");
    ASSERT_TRUE(pickInPopup(*source, "German"));
    ASSERT_TRUE(pickInPopup(*target, "French"));
    // Each pick names one side only, and the other is recorded as "-", meaning it is left as it
    // was.
    EXPECT_EQ(service->calls, (std::vector<std::string>{"setLanguages de -", "setLanguages - fr"}));
}

TEST_F(TeleprompterPanelTest, TheSourceLabelFollowsTheDetectedLanguage) {
    service->sourceLang.set("auto");
    EXPECT_EQ(TeleprompterToolbar::sourceLabel(*service), "AUTO");
    service->detectedLang.set("de");
    EXPECT_EQ(TeleprompterToolbar::sourceLabel(*service), "DE");
    // A chosen language wins over the detected one, which is still "de" at this point; detection
    // only matters while the source is "auto".
    service->sourceLang.set("fr");
    EXPECT_EQ(TeleprompterToolbar::sourceLabel(*service), "FR");
}

TEST_F(TeleprompterPanelTest, TheToolbarsValuesAreHeldWithinTheirBounds) {
    struct Opacity {
        nlohmann::json stored;
        double shown;
        std::string percent;
    };
    // A missing value reads as 0.85 and one out of range is brought to the nearest bound. 0.333 is
    // shown as it is; only its text is rounded, to 33 %.
    for (const Opacity& c : {Opacity{nullptr, 0.85, "85 %"}, Opacity{1.7, 1, "100 %"}, Opacity{-0.2, 0, "0 %"},
                             Opacity{0.333, 0.333, "33 %"}}) {
        ASSERT_TRUE(state->settings().save({{"teleprompterOpacity", c.stored}}));
        const double shown = TeleprompterToolbar::shownOpacity(state->settings().store());
        EXPECT_DOUBLE_EQ(shown, c.shown);
        EXPECT_EQ(TeleprompterToolbar::percentText(shown), c.percent);
    }
    // Unlike the shown value, the one to be stored is rounded: both inputs end up as 0.35.
    EXPECT_DOUBLE_EQ(TeleprompterToolbar::storedOpacity(0.35000000001), 0.35);
    EXPECT_DOUBLE_EQ(TeleprompterToolbar::storedOpacity(0.345), 0.35);
    struct Size {
        nlohmann::json stored;
        double smaller, larger;
    };
    // Steps are 2 and the range is 16 to 56. Nothing stored counts as 28, giving 26 and 30. At 56
    // there is no larger step. A stored 10 is first raised to 16, so larger gives 18 and not 12.
    for (const Size& c : {Size{nullptr, 26, 30}, Size{56, 54, 56}, Size{10, 16, 18}}) {
        ASSERT_TRUE(state->settings().save({{"teleprompterFontSize", c.stored}}));
        EXPECT_DOUBLE_EQ(TeleprompterToolbar::steppedSize(state->settings().store(), false), c.smaller);
        EXPECT_DOUBLE_EQ(TeleprompterToolbar::steppedSize(state->settings().store(), true), c.larger);
    }
}

TEST_F(TeleprompterPanelTest, TheSizeButtonsSaveAtOnce) {
    controller->show();
    auto* larger = view().toolbar()->shown()->findChild<QAbstractButton*>("tp.larger");
    ASSERT_TRUE(larger);
    larger->click();
    // Read straight after the click, before any event is processed, so the save must happen within
    // the click itself.
    EXPECT_EQ(state->settings().store()["teleprompterFontSize"], 30);
    QApplication::processEvents();
    // Found again rather than kept from before, as the saved size may have brought a new toolbar.
    view().toolbar()->shown()->findChild<QAbstractButton*>("tp.smaller")->click();
    EXPECT_EQ(state->settings().store()["teleprompterFontSize"], 28);
}

TEST_F(TeleprompterPanelTest, TheWaitingTextStandsAtTheMiddleWithoutLines) {
    controller->show();
    QApplication::processEvents();
    TeleprompterLines& lines = *view().lines();
    ASSERT_TRUE(lines.waiting());
    // The same integer half is used for the first row's top below, so the text does not jump when
    // the first line replaces it.
    EXPECT_EQ(lines.waiting()->y(), lines.height() / 2);
    EXPECT_TRUE(lines.rows().empty());
    service->sentences.set({{.id = 1, .translation = "Hello there.", .done = true}});
    QApplication::processEvents();
    EXPECT_EQ(lines.waiting(), nullptr);
    ASSERT_EQ(lines.rows().size(), 1U);
    EXPECT_EQ(lines.rows().at(0)->y(), lines.height() / 2) << "the focus line starts at the middle";
}

TEST_F(TeleprompterPanelTest, RowsAroundTheFocusAreNamedAndFaded) {
    std::vector<InterpretedSentence> sentences;
    // Ids 1 to 4 are finished, so the focus is index 3, the last finished line. The row range
    // around it reaches two lines ahead, which here takes in all six rows.
    for (int id = 1; id <= 6; ++id)
        sentences.push_back({.id = id, .source = "Line", .translation = "Line " + std::to_string(id), .done = id <= 4});
    service->sentences.set(sentences);
    controller->show();
    QApplication::processEvents();
    const auto& rows = view().lines()->rows();
    EXPECT_EQ(view().lines()->focus(), 3);
    ASSERT_EQ(rows.size(), 6U);
    EXPECT_EQ(rows.at(3)->objectName(), "tp.current");
    // Names carry the line's index, not the sentence id: "tp.line.2" holds sentence 3. Lines
    // before the focus are "line", those after it "next".
    EXPECT_EQ(rows.at(2)->objectName(), "tp.line.2");
    EXPECT_EQ(rows.at(4)->objectName(), "tp.next.4");
    // Opacity depends on the distance and the side: one line before the focus gives 0.62, two
    // lines after it 0.2.
    EXPECT_DOUBLE_EQ(rows.at(2)->content().opacity, 0.62);
    EXPECT_DOUBLE_EQ(rows.at(5)->content().opacity, 0.2);
    EXPECT_LT(rows.at(2)->y(), rows.at(3)->y());
    EXPECT_LT(rows.at(3)->y(), rows.at(4)->y());
}

// The grip keeps the top-left corner and stops at the floor; the card's keeps the bottom-right one.
TEST(ResizeGripFrame, TheFixedCornerStaysAndTheFloorHolds) {
    using Corner = ResizeGrip::Corner;
    const QRect start(100, 200, 760, 210);
    // Any point would do, as only the travel from it counts.
    const QPointF mouse(900, 400);
    struct Case {
        QPointF travel;
        QRect frame;
    };
    // Travel is added to the size and each side is then held at its floor: 760 - 500 = 260 becomes
    // 520 and 210 - 200 = 10 becomes 120, while 760 - 100 = 660 is above the floor and stays.
    for (const Case& c : {Case{{40, 30}, {100, 200, 800, 240}}, Case{{-500, -200}, {100, 200, 520, 120}},
                          Case{{-100, 0}, {100, 200, 660, 210}}, Case{{0, 0}, start}})
        EXPECT_EQ(ResizeGrip::resizedFrame(start, mouse, mouse + c.travel, TeleprompterView::floor, Corner::topLeft),
                  c.frame)
            << c.travel.x() << "," << c.travel.y();
}

TEST_F(TeleprompterPanelTest, TheGripResizesFromTheFirstMotionAndTheGroundMovesPastTwoPixels) {
    controller->show();
    panel().setGeometry(100, 100, 760, 210);
    QApplication::processEvents();
    ResizeGrip& grip = *view().grip();
    const QPoint from = grip.mapToGlobal(grip.rect().center());
    // Sizes follow the distance from the press, not the sum of the steps: the last point is (40,
    // 30) away, so 760 by 210 becomes 800 by 240.
    dragOn(grip, from, {from + QPoint(1, 0), from + QPoint(40, 30)});
    EXPECT_EQ(frame(), QRect(100, 100, 800, 240));
    // The grip moved along with the corner, so the second press starts 40 and 30 further on.
    dragOn(grip, from + QPoint(40, 30), {from + QPoint(-600, -600)});
    EXPECT_EQ(frame(), QRect(100, 100, 520, 120)) << "the floor holds and the top-left corner stays";

    panel().setGeometry(100, 100, 760, 210);
    QApplication::processEvents();
    auto* ground = view().findChild<QWidget*>("tp.ground");
    ASSERT_TRUE(ground);
    const QPoint grab = ground->mapToGlobal(QPoint(300, 150));
    dragOn(*ground, grab, {grab + QPoint(1, 0)});
    EXPECT_EQ(panel().pos(), QPoint(100, 100)) << "one pixel is no drag";
    // Once the drag has begun, the whole distance from the press counts, including the first
    // pixel: 100 + 50 = 150 and 100 - 20 = 80.
    dragOn(*ground, grab, {grab + QPoint(1, 1), grab + QPoint(50, -20)});
    EXPECT_EQ(panel().pos(), QPoint(150, 80));
    // Each move was kept.
    EXPECT_EQ(WindowDefaults::value(controller->defaultsFile, "Teleprompter").toRect(), QRect(150, 80, 760, 210));
}

TEST_F(TeleprompterPanelTest, FollowingTheVoiceBringsTheSpokenLineToTheMiddle) {
    std::vector<InterpretedSentence> sentences;
    for (int id = 1; id <= 5; ++id)
        sentences.push_back({.id = id, .source = "Line", .translation = "Line " + std::to_string(id), .done = true});
    service->sentences.set(sentences);
    ASSERT_TRUE(state->settings().save({{"interpreterTtsEnabled", true}}));
    controller->show();
    QApplication::processEvents();
    TeleprompterLines& lines = *view().lines();
    ASSERT_EQ(lines.focus(), 4);
    // Started now and lasting three seconds, so the sentence is still being spoken while the
    // events below are processed.
    service->speech().setSpeakingSentence(InterpreterSpeech::SpeakingSentence{
        .id = 2, .startedAt = Clock::real().date(), .durationMs = 3000, .lang = "en"});
    QApplication::processEvents();
    EXPECT_EQ(lines.focus(), 1);
    EXPECT_EQ(view().pacing().spokenLast(), 2);
    auto* row = view().findChild<TeleprompterRow*>("tp.current");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->content().line.front().id, 2);
    EXPECT_TRUE(row->content().speaking.has_value()) << "its words are lit as they are spoken";
    EXPECT_EQ(row->y(), lines.height() / 2);
    // The queue caught up: at once back to the last finished line.
    service->speech().setSpeakingSentence(std::nullopt);
    QApplication::processEvents();
    EXPECT_EQ(lines.focus(), 4);
    EXPECT_EQ(view().pacing().shown(), 4);
}

// A translation of one sentence of 60,000 characters, and of a megabyte, read aloud with its word lit on the focus
// line: the teleprompter answers all along, the lit word in view on the part of the line shown.
TEST_F(TeleprompterPanelTest, ALineOfAnyLengthIsReadAlongWhileThePanelAnswers) {
    ASSERT_TRUE(state->settings().save({{"interpreterTtsEnabled", true}}));
    controller->show();
    // A short line read first: its font is loaded before anything is measured.
    service->sentences.set({{.id = 1, .source = "Kurz.", .translation = "Kurz.", .done = true}});
    service->speech().setSpeakingSentence(longLines::speaking(1, Clock::real().date()));
    QTest::qWait(100);
    for (const std::string* text : {&longLines::sixtyThousand(), &longLines::megabyte()}) {
        SCOPED_TRACE(text->size());
        // Emptied first, so each length starts from a panel without lines and not from the
        // previous text, which has the same id.
        service->sentences.set({});
        QApplication::processEvents();
        // Gives back the longest time the panel took to answer during the reading, which is held
        // against the bound below.
        const auto longest = longLines::readAlong(
            [&] {
                service->sentences.set({{.id = 1, .source = *text, .translation = *text, .done = true}});
                service->speech().setSpeakingSentence(longLines::speaking(1, Clock::real().date()));
            },
            [&]() -> SpokenTextView* {
                // Null until the row exists, and also when the row's text view is of another type,
                // so the caller can keep asking.
                auto* row = view().findChild<TeleprompterRow*>("tp.current");
                return row ? qobject_cast<SpokenTextView*>(row->textView()) : nullptr;
            },
            [] {});
        EXPECT_LT(longest, answeringBound) << longest.count() << " ms";
    }
}

}  // namespace
}  // namespace tolvex::test
