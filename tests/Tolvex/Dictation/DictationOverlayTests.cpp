/*
 * Drives the dictation service and checks what its pill puts on the screen: frame, widgets, texts,
 * bars, halo, colours and the handling of its window. The fixture builds an overlay on the shared
 * state and service, with scripted screens and pointer. Content reaches the view in two ways:
 * through the service (toggle, showError, the recorder's levels, cancel) or through showWith(),
 * which writes it straight into the view. The view exists only once the pill has been shown, so
 * tests make a service call before they look at it. Expected frames follow from the scripted
 * screens, not from the real desktop.
 */
#include <QAbstractButton>
#include <QAccessible>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QTest>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Dictation/DictationOverlay.hpp"
#include "Dictation/DictationOverlayView.hpp"
#include "Kit/A/Spinner.hpp"
#include "Kit/Style/Motion.hpp"
#include "Tolvex/Dictation/DictationFixture.hpp"

namespace tolvex::test {
namespace {

using Phase = DictationService::Phase;
using Content = DictationOverlayView::Content;

// One screen with a top panel of 30.
const OverlayPlacement::Screen wide{{0, 0, 1280, 800}, {0, 30, 1280, 770}};
// No panel here, so the usable area starts at y = 0 and a pill sits at y = 10; on the wide screen
// it sits at 30 + 10 = 40.
const OverlayPlacement::Screen narrow{{0, 0, 400, 700}, {0, 0, 400, 700}};

// The service's pill on a screen of the test's choice.
class DictationOverlayTest : public DictationFixture {
protected:
    DictationOverlayTest() {
        kit::setAnimationsEnabled(false);
        overlay = std::make_unique<DictationOverlay>(state->ui(), state->settings(), *service);
        // Reads the member at each call, so a test can assign `screen` and the next placement
        // follows it; a captured copy would keep the first screen.
        overlay->screens = [this] { return std::vector{screen}; };
        // Inside the full rectangle of both screens, though on the wide one it lies above the
        // usable area, which begins at y = 30.
        overlay->pointer = [] { return QPointF(20, 20); };
    }
    // Ends the overlay while the base fixture's service and state, which it was built on, and the
    // `screen` member its callback reads still exist.
    ~DictationOverlayTest() override { overlay.reset(); }

    // Dereferences without a check. There is no window before the first showing, so call this only
    // after the service has put the pill up; it stays usable once the pill is hidden.
    DictationOverlayView& view() { return *overlay->view(); }

    // What the view holds once the widgets of earlier phases are gone.
    template <class T>
    std::vector<T*> shown() {
        // A widget passed to deleteLater() stays in findChildren() until its DeferredDelete event
        // is delivered, and processEvents() called outside an event loop leaves such events
        // queued. Without this a widget of the previous phase could still be counted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::vector<T*> found;
        for (T* child : view().findChildren<T*>()) {
            // Asks whether the child would show if the view did, so the result does not depend on
            // the panel being on the screen.
            if (child->isVisibleTo(&view())) found.push_back(child);
        }
        return found;
    }

    // Null when no visible button has the name; a hidden one counts as absent because shown()
    // drops it.
    QAbstractButton* cancelButton() {
        const auto buttons = shown<QAbstractButton>();
        for (auto* button : buttons) {
            if (button->objectName() == "dictation.cancel") return button;
        }
        return nullptr;
    }

    // Shows the pill with this content, as the service would with its own.
    void showWith(const Content& content) {
        // Only the view changes: the service keeps its own phase and content, so callers run
        // startRecording() first to have a view.
        view().setContent(content);
        overlay->show();
        QCoreApplication::processEvents();
    }

    // ASSERT_TRUE returns from the function it stands in, so this must return void, and a failure
    // ends the helper but not the calling test.
    void startRecording() {
        // The same call starts a recording from idle and stops a running one, so use this helper
        // only when nothing is being recorded.
        service->toggle(std::nullopt);
        ASSERT_TRUE(recording());
        QCoreApplication::processEvents();
    }

    OverlayPlacement::Screen screen = wide;
    std::unique_ptr<DictationOverlay> overlay;
};

// The initialiser goes by position and must follow the order of Content's fields.
Content recordingWith(std::string preview, bool live, std::vector<float> levels = {}) {
    return {Phase::recording, std::nullopt, std::move(preview), live, std::move(levels), std::nullopt};
}

// The window is made at the first showing and only hidden by the cancel, which is why panel() and
// view() can still be read after it.
TEST_F(DictationOverlayTest, ThePillShowsWhileThePhaseIsNotIdleAndGoesWhenItIs) {
    EXPECT_EQ(overlay->panel(), nullptr);
    EXPECT_EQ(overlay->debugPill(), "no window");
    startRecording();
    ASSERT_NE(overlay->panel(), nullptr);
    EXPECT_TRUE(overlay->panel()->isVisible());
    EXPECT_EQ(view().content().phase, Phase::recording);
    service->cancel();
    EXPECT_FALSE(overlay->panel()->isVisible());
    EXPECT_EQ(view().content().phase, Phase::idle);
}

TEST_F(DictationOverlayTest, WhileRecordingThePillIsWidestWithTheLivePreviewAndFitsItsContentWithout) {
    startRecording();
    struct Case {
        const char* what;
        Content content;
        bool fitted;
    };
    for (const auto& [what, content, fitted] : {
             Case{"live preview", recordingWith("Привет, 世界 🎤", true), false},
             Case{"live preview, nothing heard yet", recordingWith("", true), false},
             Case{"no live preview", recordingWith("", false), true},
             Case{"no live preview, a draft all the same", recordingWith("a draft that is not shown", false), true},
         }) {
        showWith(content);
        const QRect frame = overlay->panel()->geometry();
        // With a live preview the width is fixed, even while the text is empty. Otherwise a hint
        // of 350 gives 380 and one of 421 gives 421, whose left edge is 640 - 210 = 430 because
        // the halving drops the remainder.
        const int width = fitted ? std::clamp(view().sizeHint().width(), 380, 636) : 636;
        EXPECT_EQ(frame, QRect(640 - width / 2, 40, width, 80)) << what;
        // The hotkey hint keeps its whole text, whatever the preview takes.
        for (PillText* text : shown<PillText>()) {
            // The main text is a PillText too and changes with the case, so it is left out here.
            if (text != view().text()) {
                EXPECT_EQ(text->lines(), QStringList{"to insert"}) << what;
            }
        }
        // A hint of 636 or more would be clamped to the live preview's width, and the case could
        // no longer tell fitted from widest.
        if (fitted) {
            EXPECT_GT(view().sizeHint().width(), 300) << what;
            EXPECT_LT(view().sizeHint().width(), 636) << what;
        }
    }
}

TEST_F(DictationOverlayTest, TranscribingShowsASpinnerAndTheCancelButtonInAFittedPill) {
    startRecording();
    EXPECT_TRUE(shown<Spinner>().empty());
    service->toggle(std::nullopt);  // stops: the tail, then the transcription
    ASSERT_EQ(service->phase(), Phase::transcribing);
    QCoreApplication::processEvents();
    ASSERT_EQ(shown<Spinner>().size(), 1u);
    // A screen reader reads the spinner as the pill's state.
    QAccessibleInterface* spinner = QAccessible::queryAccessibleInterface(shown<Spinner>().front());
    EXPECT_EQ(spinner->role(), QAccessible::ProgressBar);
    EXPECT_EQ(spinner->text(QAccessible::Name), "Transcribing…");
    EXPECT_NE(cancelButton(), nullptr);
    EXPECT_EQ(view().text()->lines(), QStringList{"Transcribing…"});
    // Null outside recording here, so code that reads the bars must have a recording pill up.
    EXPECT_EQ(view().bars(), nullptr);
    // The fitted width comes out at its lower limit: 380 wide, centred at 640, so the left edge is
    // 640 - 190 = 450.
    EXPECT_EQ(overlay->panel()->geometry(), QRect(450, 40, 380, 80));
}

TEST_F(DictationOverlayTest, AnErrorIs520WideAtMostTheScreenLess20WithUpToThreeLinesAndNoCancel) {
    const std::string longText =
        "The microphone stopped answering while Tolvex was listening, so nothing was recorded; check the input "
        "device in the sound settings, then try again. Проверьте микрофон. 请检查麦克风。 🎤 and once more the "
        "same advice, since this text must not fit in three lines of the pill at all.";
    struct Case {
        const char* what;
        OverlayPlacement::Screen screen;
        std::optional<std::string> message;
        QRect frame;
        std::size_t lines;
    };
    // On the wide screen the left edge is (1280 - 520) / 2 = 380. The narrow one allows 400 - 20 =
    // 380 pixels of width, which leaves 10 on either side. The height stays 80 for one line or
    // three.
    for (const auto& [what, onScreen, message, frame, lines] : {
             Case{"short", wide, "No microphone.", QRect(380, 40, 520, 80), 1},
             Case{"long", wide, longText, QRect(380, 40, 520, 80), 3},
             Case{"narrow screen", narrow, "No microphone.", QRect(10, 10, 380, 80), 1},
             Case{"no message", wide, std::nullopt, QRect(380, 40, 520, 80), 1},
         }) {
        screen = onScreen;
        service->showError(message.value_or(""), 3.5);
        QCoreApplication::processEvents();
        EXPECT_EQ(overlay->panel()->geometry(), frame) << what;
        const QStringList shownLines = view().text()->lines();
        // front() and back() below need a list that is not empty, so a wrong count has to end the
        // test here.
        ASSERT_EQ(shownLines.size(), qsizetype(lines)) << what;
        if (lines == 3) {
            EXPECT_TRUE(shownLines.back().endsWith("…")) << what;
        }
        if (!message) {
            EXPECT_EQ(shownLines.front(), "Dictation failed.");
        }
        if (message && lines == 1) {
            EXPECT_EQ(shownLines.front().toStdString(), *message) << what;
        }
        // A screen reader reads the whole message, also where the pill cuts it short.
        if (message) {
            EXPECT_EQ(view().text()->accessibleName().toStdString(), *message) << what;
        }
        EXPECT_EQ(cancelButton(), nullptr) << what;
        EXPECT_TRUE(shown<Spinner>().empty()) << what;
        service->cancel();
    }
}

TEST_F(DictationOverlayTest, TheBarsShowTheLast14LevelsFrom4To26PixelsHigh) {
    startRecording();
    struct Case {
        const char* what;
        std::vector<float> levels;
        std::vector<double> heights;
    };
    std::vector<float> eighteen;
    for (int i = 0; i < 18; ++i) eighteen.push_back(float(i) / 13.0f);
    std::vector<double> lastFourteen;
    // Level 4/13 gives 8, 12/13 gives 24, and from 13/13 on the height stops at 26. The division
    // is done in float and widened afterwards, as the view gets floats; dividing in double would
    // differ by more than EXPECT_DOUBLE_EQ allows.
    for (int i = 4; i < 18; ++i) lastFourteen.push_back(std::max(4.0, std::min(26.0, double(float(i) / 13.0f) * 26)));
    // Fewer than 14 levels give that many bars, with no padding. 0.5 becomes 13, 1.5 is capped at
    // 26, and 0.01, which would be 0.26, is raised to 4.
    for (const auto& [what, levels, heights] : {
             Case{"18 levels", eighteen, lastFourteen},
             Case{"3 levels", {0.0f, 0.5f, 1.5f}, {4, 13, 26}},
             Case{"silence", {0.0f, 0.01f}, {4, 4}},
             Case{"none", {}, {}},
         }) {
        showWith(recordingWith("", false, levels));
        const auto bars = view().bars()->bars();
        ASSERT_EQ(bars.size(), heights.size()) << what;
        for (std::size_t i = 0; i < bars.size(); ++i) {
            EXPECT_DOUBLE_EQ(bars[i].height(), heights[i]) << what << " bar " << i;
            EXPECT_DOUBLE_EQ(bars[i].width(), 3) << what;
            // Three pixels of bar and three of gap make the step of 6, so 14 bars span 13 * 6 + 3
            // = 81 pixels.
            EXPECT_DOUBLE_EQ(bars[i].x(), 6.0 * double(i)) << what;
            // Bars grow both ways from the middle of the 26 pixels: one of height 4 runs from 11
            // to 15.
            EXPECT_DOUBLE_EQ(bars[i].center().y(), 13) << what;
        }
    }
}

TEST_F(DictationOverlayTest, TheLevelsOfTheServiceReachTheBarsAndTheHalo) {
    startRecording();
    recorder->onLevel(1.0f);
    main->drain();
    auto bars = view().bars()->bars();
    // One level is enough for a full row: the service's content holds 14 levels from the start,
    // the newest at the back and the earlier ones at the minimum height.
    ASSERT_EQ(bars.size(), 14u);
    EXPECT_DOUBLE_EQ(bars.back().height(), 26);
    EXPECT_DOUBLE_EQ(bars.front().height(), 4);
    // circle() is in the badge's own coordinates and halo() in the view's, so the badge's position
    // is added before they are compared.
    const QRectF badge = view().badge()->circle().translated(view().badge()->pos());
    // The halo's margin is 3 + 4 * level: 7 for 1.0, 3 for 0.0 and 5 for 0.5.
    EXPECT_EQ(*view().halo(), badge.adjusted(-7, -7, 7, 7));
    recorder->onLevel(0.0f);
    EXPECT_EQ(*view().halo(), badge.adjusted(-3, -3, 3, 3));
    recorder->onLevel(0.5f);
    EXPECT_EQ(*view().halo(), badge.adjusted(-5, -5, 5, 5));
}

TEST_F(DictationOverlayTest, ThePreviewIsPlainTextElidedAtTheHead) {
    startRecording();
    // Tags and the entity must come out letter for letter; a label that took this for rich text
    // would show neither.
    const std::string markup = "<b>Да</b> 世界 🎤 &amp;";
    std::string longText;
    for (int i = 0; i < 12; ++i) longText += "слово " + std::to_string(i) + " 漢字 🎤 ";
    longText += "the newest words";
    struct Case {
        const char* what;
        Content content;
        std::string shown;  // empty: elided
    };
    for (const auto& [what, content, shownText] : {
             Case{"markup as written", recordingWith(markup, true), markup},
             Case{"no preview yet", recordingWith("", true), "Listening…"},
             Case{"live preview off", recordingWith(markup, false), "Listening…"},
             Case{"long", recordingWith(longText, true), ""},
         }) {
        showWith(content);
        const QStringList lines = view().text()->lines();
        ASSERT_EQ(lines.size(), 1) << what;
        if (!shownText.empty()) {
            EXPECT_EQ(lines.front().toStdString(), shownText) << what;
        } else {
            EXPECT_TRUE(lines.front().startsWith("…")) << what;
            EXPECT_TRUE(lines.front().endsWith("the newest words")) << what;
            // mid(1) drops the ellipsis, a single QChar; the rest must be an unbroken end of the
            // full text.
            EXPECT_TRUE(QString::fromStdString(longText).endsWith(lines.front().mid(1))) << what;
        }
    }
}

// A press while the speech model is missing puts up its notice with the button to the download; the click opens the
// settings and the pill goes. An ordinary error after it has no button.
TEST_F(DictationOverlayTest, AMissingModelsNoticeCarriesItsButtonToTheSettings) {
    // Searches anew at each call, since the buttons change with the pill's content. The return
    // type is spelled out because a button pointer and nullptr would not deduce to one type.
    const auto noticeButton = [&]() -> AButton* {
        for (auto* button : shown<AButton>())
            if (button->objectName() == "dictation.noticeAction") return button;
        return nullptr;
    };
    installModels(false, true);
    service->toggle(std::nullopt);
    QCoreApplication::processEvents();
    // Must hold before view() is called, which would otherwise dereference a missing view.
    ASSERT_TRUE(overlay->panel() && overlay->panel()->isVisible());
    ASSERT_TRUE(view().text());
    EXPECT_EQ(view().text()->accessibleName().toStdString(), "Dictation needs the speech model.");
    AButton* button = noticeButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->label().title, "Download…");
    EXPECT_EQ(button->accessibleName(), "Download…");
    EXPECT_EQ(button->focusPolicy(), Qt::NoFocus) << "the pill never takes the keyboard";
    // The click is handled before mouseClick() returns, so the checks need no event processing.
    // The button may go with the pill and is not used afterwards.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(service->phase(), Phase::idle);
    EXPECT_FALSE(overlay->panel()->isVisible());
    EXPECT_EQ(steps.back(), "voice settings");

    service->showError("No microphone.", 3.5);
    QCoreApplication::processEvents();
    EXPECT_EQ(noticeButton(), nullptr);
}

TEST_F(DictationOverlayTest, TheCancelButtonCancelsTheDictationOnlyWithinItsCircle) {
    startRecording();
    QAbstractButton* cancel = cancelButton();
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->size(), QSize(36, 36));
    // The tooltip is HTML, so a document turns it into the plain text to compare.
    QTextDocument tip;
    tip.setHtml(cancel->toolTip());
    EXPECT_EQ(tip.toPlainText(), "Cancel (Esc)");
    EXPECT_EQ(cancel->accessibleName(), "Cancel (Esc)");
    EXPECT_EQ(cancel->focusPolicy(), Qt::NoFocus);
    // The circle's centre is (18, 18) and its radius 18; this point is about 22.6 away from the
    // centre.
    QTest::mouseClick(cancel, Qt::LeftButton, {}, QPoint(2, 2));  // the square's corner, outside the circle
    EXPECT_EQ(service->phase(), Phase::recording);
    QTest::mouseClick(cancel, Qt::LeftButton, {}, QPoint(18, 18));
    EXPECT_EQ(service->phase(), Phase::idle);
    EXPECT_FALSE(overlay->panel()->isVisible());
    EXPECT_EQ(recorder->running(), false);
}

TEST_F(DictationOverlayTest, TheCardIsDarkWithARecordingBadge) {
    startRecording();
    const QImage image = view().grab().toImage();
    // Equal sizes also mean one image pixel per widget pixel, which the coordinates used below
    // rely on.
    ASSERT_EQ(image.size(), overlay->panel()->size());
    // The card's fill between the parts, near its bottom edge.
    const QColor card = image.pixelColor(300, 68);
    EXPECT_NEAR(card.red(), 30, 8);
    EXPECT_NEAR(card.green(), 29, 8);
    EXPECT_NEAR(card.blue(), 39, 8);
    // The badge's middle is the recording colour around the microphone's lines.
    const QRectF badge = view().badge()->circle().translated(view().badge()->pos());
    const QColor red = image.pixelColor((badge.topLeft() + QPointF(8, 22)).toPoint());
    EXPECT_NEAR(red.red(), 255, 8);
    EXPECT_NEAR(red.green(), 107, 8);
    EXPECT_NEAR(red.blue(), 120, 8);
}

TEST_F(DictationOverlayTest, TheDescriptionNamesThePhaseAndTheFrame) {
    startRecording();
    const std::string description = overlay->debugPill();
    // The fitted width depends on the fonts, so it is read from the panel and the left edge is
    // worked out from it. The application's active state likewise varies with the platform and is
    // asked for below.
    const int width = overlay->panel()->width();
    EXPECT_EQ(description,
              "phase recording, window visible true, on screen 1, level 25, frame (" + std::to_string(640 - width / 2) +
                  ", 40, " + std::to_string(width) + ", 80), on the active desktop true, app active " +
                  (QGuiApplication::applicationState() == Qt::ApplicationActive ? "true" : "false") + ", policy 1");
}

// The window manager's side, scripted: a hidden pill asks to be on every desktop before it is mapped and again
// after, and a pill that lands off the active desktop is replaced by a new window, asked the same.
TEST_F(DictationOverlayTest, APillOffTheActiveDesktopIsReplacedByANewWindow) {
    std::vector<std::string> calls;
    // A QPointer turns null when its widget is destroyed, so the replaced window can be checked
    // without a dangling pointer.
    std::vector<QPointer<QWidget>> joined;
    bool offDesktop = true;
    // Set before the first showing, so that the first window's calls are recorded too.
    overlay->windowManager = {
        .joinAllDesktops =
            [&](QWidget* window) {
                calls.push_back(window->isVisible() ? "join mapped" : "join");
                joined.emplace_back(window);
            },
        .stayOnAllDesktops = [&](QWidget* window) { calls.push_back(window->isVisible() ? "stay" : "stay unmapped"); },
        .viewable = [](QWidget* window) { return window->isVisible(); },
        .onActiveDesktop =
            [&](QWidget*) {
                calls.push_back("on active desktop?");
                // Answers no once and yes from then on: the exchange returns true the first time
                // and leaves false behind.
                return !std::exchange(offDesktop, false);
            },
    };
    startRecording();
    // The first window is joined, shown, kept and found off the desktop; the second is joined and
    // kept, and the question is not put again. "join mapped" or "stay unmapped" in the list would
    // mean a call on the wrong side of the mapping.
    EXPECT_EQ(calls, (std::vector<std::string>{"join", "stay", "on active desktop?", "join", "stay"}));
    ASSERT_EQ(joined.size(), 2u);
    EXPECT_TRUE(joined[0].isNull());  // the first window is gone
    EXPECT_EQ(joined[1], overlay->panel());
    EXPECT_TRUE(overlay->panel()->isVisible());
}

}  // namespace
}  // namespace tolvex::test
