#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "InlineAssist/CardEdgeResize.hpp"
#include "InlineAssist/GrammarCardOverlay.hpp"
#include "InlineAssist/GrammarCardView.hpp"
#include "Kit/A/AButton.hpp"
#include "Kit/Base/ResizeGrip.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Motion.hpp"
#include "Kit/Text/CorrectionsText.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "LanguageModels/ProviderChoice.hpp"
#include "Tolvex/State/AppStateFixture.hpp"
#include "support/qt/MouseDrag.hpp"

namespace tolvex::test {
namespace {

// Drags from `from` (screen coordinates) on the deepest widget of `window` there.
void drag(QWidget& window, QPoint from, const std::vector<QPoint>& path) {
    QWidget* target = window.childAt(window.mapFromGlobal(from));
    dragOn(target ? *target : window, from, path);
}

class GrammarCardOverlayTest : public AppStateFixture {
protected:
    GrammarCardOverlayTest() {
        kit::setAnimationsEnabled(false);
        state = make();
        overlay = std::make_unique<GrammarCardOverlay>(state->ui(), state->settings(), state->models());
        overlay->defaultsFile = dir / "tolvex.conf";
        overlay->frontApplication = [this] { return front; };
        overlay->windowManager = {[](QWidget*) {}, [](QWidget*) {}, [](QWidget*) { return true; },
                                  [](QWidget*) { return true; }};
    }
    ~GrammarCardOverlayTest() override { overlay.reset(); }

    void show(const std::string& original = "I has a apple.", const std::string& corrected = "I have an apple.") {
        overlay->show(
            original, corrected, nullptr, [this] { ++applied; }, [this] { ++dismissed; });
        QApplication::processEvents();
    }

    QWidget& panel() { return *overlay->panel(); }
    template <class T>
    T& part(const char* name) {
        auto* found = overlay->view()->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }
    void store(const QVariant& value) {
        QSettings(QString::fromStdString(overlay->defaultsFile.string()), QSettings::IniFormat)
            .setValue("AssistCardSize", value);
    }

    std::unique_ptr<CountingState> state;
    std::unique_ptr<GrammarCardOverlay> overlay;
    std::optional<std::string> front;
    int applied = 0, dismissed = 0;
};

// The corner's cases converted to y down: the card sits 16 inside the visible area's bottom-right corner.
TEST(GrammarCardFrame, FitsTheKeptSizeIntoTheVisibleArea) {
    struct Case {
        QSizeF kept;
        QRectF area;
        QRectF frame;
    };
    const std::vector<Case> cases{
        {{1000, 800}, {0, 0, 1440, 875}, {424, 59, 1000, 800}},
        {{1000, 800}, {0, 0, 900, 600}, {16, 16, 868, 568}},
        // Too small an area still gets the minimum card, reaching past its left and top edges.
        {{340, 260}, {0, 0, 200, 100}, {-76, -66, 260, 150}},
        // No screen at all.
        {{340, 260}, {}, {-276, -166, 260, 150}},
        // A second screen right of the first, below a top panel of 30.
        {{340, 260}, {1440, 30, 1280, 770}, {2364, 524, 340, 260}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GrammarCardOverlay::frame(c.kept, c.area), c.frame) << c.area.width() << "x" << c.area.height();
    }
}

TEST_F(GrammarCardOverlayTest, KeptSizeReadsOnlyTwoFiniteNumbersAndRaisesThemToTheMinimum) {
    struct Case {
        const char* what;
        std::optional<QVariant> stored;
        QSizeF read;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Case> cases{
        {"nothing", std::nullopt, {340, 260}},
        {"a usable size", QVariantList{500, 400}, {500, 400}},
        {"below the minimum", QVariantList{200, 100}, {260, 150}},
        {"three numbers", QVariantList{300, 200, 100}, {340, 260}},
        {"one number", QVariant(300), {340, 260}},
        {"a word", QVariantList{"wide", 300}, {340, 260}},
        {"not finite", QVariantList{nan, 300}, {340, 260}},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(overlay->defaultsFile);
        if (c.stored) store(*c.stored);
        EXPECT_EQ(overlay->keptSize(), c.read) << c.what;
    }
}

TEST_F(GrammarCardOverlayTest, KeptSizeIsStoredAsGiven) {
    overlay->setKeptSize({200, 100});
    const QSettings stored(QString::fromStdString(overlay->defaultsFile.string()), QSettings::IniFormat);
    EXPECT_EQ(stored.value("AssistCardSize").toStringList(), (QStringList{"200", "100"}));
    EXPECT_EQ(overlay->keptSize(), QSizeF(260, 150));
}

TEST_F(GrammarCardOverlayTest, ShowingAgainReplacesTheContentAndReturnsToTheCornerAtTheKeptSize) {
    show();
    QWidget* window = &panel();
    const QRectF area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(QRectF(panel().geometry()), GrammarCardOverlay::frame({340, 260}, area));
    EXPECT_TRUE(panel().isVisible());

    panel().move(5, 5);
    overlay->setKeptSize({400, 300});
    show("Its fine.", "It's fine.");
    EXPECT_EQ(&panel(), window) << "one window, made once";
    EXPECT_EQ(QRectF(panel().geometry()), GrammarCardOverlay::frame({400, 300}, area));
    const auto& text = part<CorrectedText>("card.text").document().toPlainText();
    EXPECT_NE(text.indexOf("fine"), -1);
    EXPECT_EQ(text.indexOf("apple"), -1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(panel().findChildren<GrammarCardView*>().size(), 1) << "the earlier content is gone";
}

TEST_F(GrammarCardOverlayTest, TheNoteThatTheFixWasNotAppliedShowsUnderTheTextUntilTheNextShow) {
    show();
    EXPECT_FALSE(part<KitLabel>("card.notApplied").isVisibleTo(&panel()));
    overlay->noteFixNotApplied();
    QApplication::processEvents();
    const auto& note = part<KitLabel>("card.notApplied");
    EXPECT_TRUE(note.isVisibleTo(&panel()));
    EXPECT_EQ(note.text(), state->ui().t()("ws.fixNotApplied"));
    EXPECT_NE(note.text().find("could not be applied"), std::string::npos);
    EXPECT_GT(note.mapTo(&panel(), QPoint()).y(), part<CorrectedText>("card.text").mapTo(&panel(), QPoint()).y());
    EXPECT_LT(note.mapTo(&panel(), QPoint()).y(), part<QAbstractButton>("card.apply").mapTo(&panel(), QPoint()).y());

    show();
    EXPECT_FALSE(part<KitLabel>("card.notApplied").isVisibleTo(&panel()));
}

TEST_F(GrammarCardOverlayTest, EachButtonRunsItsActionOnce) {
    struct Case {
        const char* anchor;
        int applied, dismissed;
    };
    for (const Case c : {Case{"card.apply", 1, 0}, Case{"card.skip", 0, 1}, Case{"card.close", 0, 1}}) {
        applied = dismissed = 0;
        show();
        auto& button = part<QAbstractButton>(c.anchor);
        QTest::mouseClick(&button, Qt::LeftButton, {}, button.rect().center());
        EXPECT_EQ(applied, c.applied) << c.anchor;
        EXPECT_EQ(dismissed, c.dismissed) << c.anchor;
        EXPECT_TRUE(panel().isVisible()) << "the card never hides itself";
    }
}

TEST_F(GrammarCardOverlayTest, HeaderCountsTheChangesAndNamesAnotherApplicationAndTheModel) {
    struct Case {
        std::string original, corrected;
        std::optional<std::string> front;
        std::string provider;
        std::string title;
        std::optional<std::string> application;
        bool cloud;
    };
    const std::vector<Case> cases{
        {"I has a apple.", "I have an apple.", "Firefox", "local", "Corrections: 2", "Firefox", false},
        {"Fine.", "Fine.", std::nullopt, "default", "Corrections: 0", std::nullopt, true},
        {"Fine.", "Fine!", "Tolvex", "openai", "Corrections: 1", std::nullopt, true},
        {"Fine.", "Fine.", "Tolvex Dev", "cloud:tolvex", "Corrections: 0", std::nullopt, true},
    };
    for (const auto& c : cases) {
        const auto shown =
            GrammarCardView::header(state->ui().t(), diffTokens(c.original, c.corrected), c.front, c.provider);
        EXPECT_EQ(shown.title, c.title) << c.corrected;
        EXPECT_EQ(shown.application, c.application) << c.corrected;
        EXPECT_EQ(shown.badge, c.cloud ? ModelSourceName::cloud : ModelSourceName::local) << c.provider;
        EXPECT_EQ(shown.badgeColour, c.cloud ? A::cloud : A::local) << c.provider;
    }
}

TEST_F(GrammarCardOverlayTest, TheHeaderShowsWhatItSays) {
    front = "Mail";
    state->settings().save({{"assistProvider", "local"}});
    show();
    EXPECT_EQ(part<KitLabel>("card.title").text(), "Corrections: 2");
    EXPECT_TRUE(part<KitLabel>("card.application").isVisible());
    EXPECT_EQ(part<KitLabel>("card.application").text(), "Mail");
    EXPECT_EQ(part<KitLabel>("card.badge").text(), ModelSourceName::local);
    front = "Tolvex";
    show();
    EXPECT_FALSE(part<KitLabel>("card.application").isVisible());
}

TEST_F(GrammarCardOverlayTest, OutsideTextsShowAsWritten) {
    const std::string markup = "<b>x</b><img src=/tmp/a.png>";
    front = markup;
    show(markup + " teh", markup + " the");
    EXPECT_EQ(part<KitLabel>("card.application").text(), markup);
    const auto shown = part<CorrectedText>("card.text").document().toPlainText().toStdString();
    EXPECT_EQ(shown.rfind(markup, 0), 0U) << shown;
}

// Samples the card's fill away from its controls and the Accept button's middle.
TEST_F(GrammarCardOverlayTest, CardOpacityFadesOnlyTheFill) {
    struct Sample {
        int fill, button;
    };
    auto sample = [&] {
        show();
        GrammarCardView& view = *overlay->view();
        // Drawn over nothing, so that the fill's own alpha shows.
        QImage image(view.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        view.render(&image, {}, {}, QWidget::DrawChildren);
        auto& accept = part<AButton>("card.apply");
        const QPoint button = accept.mapTo(&view, accept.rect().center());
        const int divider = part<AButton>("card.apply").parentWidget()->y() - 1;
        return Sample{image.pixelColor(view.width() - 30, divider - 4).alpha(), image.pixelColor(button).alpha()};
    };
    const Sample opaque = sample();
    state->settings().save({{"cardOpacity", 0.5}});
    const Sample faded = sample();
    EXPECT_EQ(opaque.fill, 255);
    EXPECT_NEAR(faded.fill, 128, 3);
    EXPECT_EQ(faded.button, 255);
}

TEST_F(GrammarCardOverlayTest, DraggingTheCardOutsideItsControlsMovesItsWindowPastTwoPixels) {
    show();
    panel().move(100, 100);
    QApplication::processEvents();
    auto& accept = part<AButton>("card.apply");
    // An empty point of the footer, right of its buttons.
    const QPoint grab = accept.parentWidget()->mapToGlobal(QPoint(accept.parentWidget()->width() - 20, 10));
    drag(panel(), grab, {grab + QPoint(1, 0)});
    EXPECT_EQ(panel().pos(), QPoint(100, 100)) << "one pixel is no drag";

    drag(panel(), grab, {grab + QPoint(1, 1), grab + QPoint(40, -25), grab + QPoint(60, 30)});
    EXPECT_EQ(panel().pos(), QPoint(160, 130));
    const QPoint next = accept.parentWidget()->mapToGlobal(QPoint(accept.parentWidget()->width() - 20, 10));
    drag(panel(), next, {next + QPoint(-10, -10)});
    EXPECT_EQ(panel().pos(), QPoint(150, 120)) << "a new drag starts from fresh values";
    EXPECT_EQ(applied + dismissed, 0);
}

// The grip's cases: the top-left corner follows the pointer, the right and bottom edges stay, the minimum holds.
TEST(CardResizeGripFrame, ResizesFromTheTopLeftCorner) {
    struct Case {
        QPointF travel;
        QRect frame;
    };
    const QRect start(1000, 500, 340, 260);
    const std::vector<Case> cases{
        {{-50, -30}, {950, 470, 390, 290}},
        {{500, 0}, {1080, 500, 260, 260}},
        {{0, 500}, {1000, 610, 340, 150}},
        {{0, 0}, start},
    };
    for (const auto& c : cases) {
        const QPointF mouse(300, 300);
        EXPECT_EQ(ResizeGrip::resizedFrame(start, mouse, mouse + c.travel, {260, 150}, ResizeGrip::Corner::bottomRight),
                  c.frame)
            << c.travel.x() << "," << c.travel.y();
    }
}

TEST_F(GrammarCardOverlayTest, DraggingTheGripResizesTheWindowAndKeepsItsSize) {
    show();
    panel().setGeometry(200, 150, 340, 260);
    QApplication::processEvents();
    auto& grip = part<ResizeGrip>("card.grip");
    const QPoint from = grip.mapToGlobal(grip.rect().center());
    drag(panel(), from, {from + QPoint(-50, -30)});
    EXPECT_EQ(panel().geometry(), QRect(150, 120, 390, 290));
    EXPECT_EQ(overlay->keptSize(), QSizeF(390, 290));

    show();
    const QRectF area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(QRectF(panel().geometry()), GrammarCardOverlay::frame({390, 290}, area));
}

// The band is 4 pixels wide on each edge; a corner holds two edges.
TEST(CardEdgeResizeFrame, EdgesUnderThePointerFollowItDownToTheMinimum) {
    const QSize size(340, 260);
    struct Hit {
        QPoint point;
        Qt::Edges edges;
    };
    for (const Hit h : {Hit{{170, 130}, {}}, Hit{{3, 130}, Qt::LeftEdge}, Hit{{4, 130}, {}},
                        Hit{{336, 130}, Qt::RightEdge}, Hit{{335, 130}, {}}, Hit{{170, 0}, Qt::TopEdge},
                        Hit{{170, 259}, Qt::BottomEdge}, Hit{{339, 259}, Qt::RightEdge | Qt::BottomEdge}}) {
        EXPECT_EQ(CardEdgeResize::edgesAt(size, h.point), h.edges) << h.point.x() << "," << h.point.y();
    }
    struct Case {
        Qt::Edges edges;
        QPointF travel;
        QRect frame;
    };
    const QRect start(100, 100, 340, 260);
    const std::vector<Case> cases{
        {Qt::RightEdge, {40, 70}, {100, 100, 380, 260}},
        {Qt::LeftEdge, {-40, 0}, {60, 100, 380, 260}},
        {Qt::LeftEdge, {500, 0}, {180, 100, 260, 260}},
        {Qt::TopEdge, {0, 30}, {100, 130, 340, 230}},
        {Qt::TopEdge, {0, 500}, {100, 210, 340, 150}},
        {Qt::BottomEdge | Qt::RightEdge, {-500, -500}, {100, 100, 260, 150}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CardEdgeResize::resizedFrame(start, c.edges, c.travel, {260, 150}), c.frame)
            << c.travel.x() << "," << c.travel.y();
    }
}

TEST_F(GrammarCardOverlayTest, DraggingAnEdgeResizesTheWindowAndKeepsItsSize) {
    show();
    panel().setGeometry(200, 150, 340, 260);
    QApplication::processEvents();
    GrammarCardView& view = *overlay->view();
    const QPoint edge = view.mapToGlobal(QPoint(view.width() - 2, view.height() / 2));
    drag(panel(), edge, {edge + QPoint(30, 0), edge + QPoint(60, 40)});
    EXPECT_EQ(panel().geometry(), QRect(200, 150, 400, 260));
    EXPECT_EQ(overlay->keptSize(), QSizeF(400, 260));
}

}  // namespace
}  // namespace tolvex::test
