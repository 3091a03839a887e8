#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>

#include "Kit/A/AChip.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Shapes.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "MainWindow/HistoryPalette.hpp"
#include "PageKit/MarkedText.hpp"
#include "Pages/SessionListLoad.hpp"
#include "Text/Graphemes.hpp"
#include "Text/InternetDate.hpp"
#include "Tolvex/Pages/PagesStateFixture.hpp"
#include "support/LongAnswers.hpp"
#include "support/qt/EventLoopPing.hpp"
#include "support/qt/ImageDrawings.hpp"
#include "support/qt/KitFixture.hpp"
#include "support/qt/RunEvents.hpp"

namespace tolvex::test {
namespace {

using namespace std::chrono_literals;
using Page = WorkspacePage;

class HistoryPaletteTest : public PagesStateFixture {
protected:
    HistoryPaletteTest() {
        build();
        window.resize(1112, 760);
        route().setPaletteOpen(true);
    }

    WorkspaceRoute& route() { return state->workspace(); }
    std::string t(std::string_view key, const TextParams& params = {}) const { return state->ui().t()(key, params); }

    // A palette over the window, as the main view lays it.
    std::unique_ptr<HistoryPalette> open() {
        auto palette = std::make_unique<HistoryPalette>(state->ui(), state->settings(), state->records(),
                                                        state->workspace(), &window);
        palette->setGeometry(window.rect());
        window.show();
        palette->show();
        EXPECT_TRUE(main->runUntil([&] { return palette->load().landings() > 0 && !palette->searching(); }))
            << "the saved sessions were never read, or their search never landed";
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return palette;
    }

    // A key, and the search it starts, if any, landed.
    void key(HistoryPalette& palette, Qt::Key key) {
        QTest::keyClick(palette.queryField(), key);
        EXPECT_TRUE(main->runUntil([&] { return !palette.searching(); }));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void type(HistoryPalette& palette, const QString& text) {
        palette.queryField()->insert(text);
        EXPECT_TRUE(main->runUntil([&] { return !palette.searching(); }));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static AChip* chip(const HistoryPalette& palette, const std::string& kind) {
        for (auto* each : palette.findChildren<AChip*>(QString::fromStdString("ws.kind." + kind)))
            if (each->isVisibleTo(&palette)) return each;
        return nullptr;
    }
    static std::vector<std::string> shownTexts(const QWidget& widget) {
        std::vector<std::string> texts;
        for (auto* label : widget.findChildren<KitLabel*>())
            if (label->isVisibleTo(&widget)) texts.push_back(label->text());
        return texts;
    }
    static bool shows(const QWidget& widget, const std::string& text) {
        const auto texts = shownTexts(widget);
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    // Seven of every kind: four full groups.
    void fill() {
        for (int i = 0; i < 7; ++i) {
            const std::string n = std::to_string(i);
            storeSession("s" + n, "Session " + n, iso(now() - std::chrono::hours(i)), iso(now()));
            storeEntry("t" + n, Kind::translation, "Quelle " + n, "Translation " + n, std::chrono::minutes(4 * i + 1));
            storeEntry("d" + n, Kind::dictation, "", "Dictation " + n, std::chrono::minutes(4 * i + 2));
            storeEntry("c" + n, Kind::correction, "teh " + n, "Correction " + n, std::chrono::minutes(4 * i + 3));
        }
    }

    QWidget window;
};

TEST(HistoryPalettePlacement, CentresThePanelRightOfTheSidebar) {
    const std::pair<double, double> cases[] = {{1112, 352}, {800, 196}, {872, 232}, {1600, 596}, {300, 16}};
    for (const auto& [width, left] : cases) EXPECT_EQ(HistoryPalette::centredInWorkArea(width), left) << width;
}

TEST_F(HistoryPaletteTest, ThePanelSitsWhereTheWorkAreaCentresIt) {
    auto palette = open();
    EXPECT_EQ(palette->card().left(), 352);
    EXPECT_EQ(palette->card().top(), 84);
    EXPECT_EQ(palette->card().width(), 640);
    window.resize(800, 700);
    palette->setGeometry(window.rect());
    EXPECT_EQ(palette->card().left(), 196);
}

TEST_F(HistoryPaletteTest, EachOpeningStartsEmpty) {
    fill();
    {
        auto palette = open();
        type(*palette, "Dictation");
        chip(*palette, "dictation")->click();
        EXPECT_EQ(palette->kind(), "dictation");
    }
    auto palette = open();
    EXPECT_TRUE(palette->queryField()->text().isEmpty());
    EXPECT_EQ(palette->kind(), "all");
    EXPECT_EQ(palette->selected(), 0);
    EXPECT_TRUE(palette->queryField()->hasFocus() || QApplication::focusWidget() == nullptr);
}

TEST_F(HistoryPaletteTest, TheArrowsStopAtTheEndsAndTypingSelectsTheFirstAgain) {
    fill();
    auto palette = open();
    ASSERT_EQ(palette->hits().size(), 24u);
    // The header counts the rows listed, the chips every match: the header says so.
    EXPECT_TRUE(shows(*palette, "24 shown"));
    EXPECT_EQ(chip(*palette, "all")->label().title, t("ws.kindFilter.all") + " 28");
    EXPECT_EQ(chip(*palette, "interpreter")->label().title, t("ws.kindFilter.interpreter") + " 7");
    for (int i = 0; i < 30; ++i) key(*palette, Qt::Key_Down);
    EXPECT_EQ(palette->selected(), 23);
    for (int i = 0; i < 30; ++i) key(*palette, Qt::Key_Up);
    EXPECT_EQ(palette->selected(), 0);
    key(*palette, Qt::Key_Down);
    key(*palette, Qt::Key_Down);
    EXPECT_EQ(palette->selected(), 2);
    type(*palette, "o");
    EXPECT_EQ(palette->selected(), 0);
    EXPECT_TRUE(route().paletteOpen());
}

// The hits' rows as listed now, and every row kept for later lists.
std::vector<QAbstractButton*> hitRows(const HistoryPalette& palette, bool shown) {
    std::vector<QAbstractButton*> rows;
    for (auto* row : palette.findChildren<QAbstractButton*>())
        if (row->inherits("QAbstractButton") && row->parentWidget() && row->findChild<MarkedText*>() &&
            row->isVisibleTo(&palette) == shown)
            rows.push_back(row);
    return rows;
}

std::vector<std::string> shownTitles(const HistoryPalette& palette) {
    std::vector<std::string> titles;
    for (const auto* row : hitRows(palette, true)) titles.push_back(row->findChild<MarkedText*>()->text());
    return titles;
}

// Each row shows its title with the marks the search found with its hit, off the main thread.
TEST_F(HistoryPaletteTest, TheRowsShowTheMarksFoundWithTheirHits) {
    fill();
    auto palette = open();
    for (const char* query : {"Dictation", "Dictation 3", "on 4"}) {
        SCOPED_TRACE(query);
        palette->queryField()->clear();
        palette->queryField()->insert(query);
        ASSERT_TRUE(main->runUntil([&] { return !palette->searching(); }));
        const auto rows = hitRows(*palette, true);
        ASSERT_EQ(rows.size(), palette->hits().size());
        ASSERT_FALSE(rows.empty());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const auto& marks = rows[i]->findChild<MarkedText*>()->marks();
            EXPECT_FALSE(marks.empty()) << palette->hits()[i].title;
            EXPECT_EQ(marks, palette->hits()[i].titleMarks) << palette->hits()[i].title;
        }
    }
}

// How often each row's title is laid out (resized) since it was made.
class TitleLayouts : public QObject {
public:
    TitleLayouts() { QApplication::instance()->installEventFilter(this); }
    std::map<const QObject*, int> counts;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize && qobject_cast<MarkedText*>(watched)) ++counts[watched];
        return false;
    }
};

// Only the rows in the results' view are laid out: those below it wait, and are laid out as they are scrolled in.
// A key that brings the scroll bar back narrows the rows shown; those below keep the width they had until then.
TEST_F(HistoryPaletteTest, RowsOutOfViewAreLaidOutWhenScrolledIn) {
    fill();
    TitleLayouts layouts;
    auto palette = open();
    auto* scroll = palette->findChild<QScrollArea*>();
    const auto inView = [&](const QAbstractButton* row) {
        const QRect view(QPoint(0, scroll->verticalScrollBar()->value()), scroll->viewport()->size());
        const QWidget* holder = row->parentWidget();
        return QRect(holder->mapTo(scroll->widget(), QPoint()), holder->size()).intersects(view);
    };
    const auto titleOf = [](const QAbstractButton* row) { return row->findChild<MarkedText*>(); };
    const auto rows = hitRows(*palette, true);
    ASSERT_EQ(rows.size(), 24u);
    const QAbstractButton* lastGroupsFirst = rows[18];
    // One hit of each kind: no scroll bar, wider rows, the last group's first row among them.
    type(*palette, "3");
    ASSERT_EQ(hitRows(*palette, true).size(), 4u);
    const int wide = titleOf(lastGroupsFirst)->width();
    palette->queryField()->clear();
    layouts.counts.clear();
    ASSERT_TRUE(main->runUntil([&] { return !palette->searching(); }));
    runEventsFor(50ms, *main);
    ASSERT_EQ(hitRows(*palette, true).size(), 24u);
    // The first row, selected, leaves room for its key.
    const int narrow = titleOf(rows[1])->width();
    ASSERT_LT(narrow, wide);
    ASSERT_FALSE(inView(lastGroupsFirst));
    EXPECT_EQ(titleOf(lastGroupsFirst)->width(), wide);
    for (const auto* row : rows) {
        if (inView(row)) {
            if (row != rows.front()) {
                EXPECT_EQ(titleOf(row)->width(), narrow) << titleOf(row)->text();
            }
        } else {
            EXPECT_EQ(layouts.counts[titleOf(row)], 0) << titleOf(row)->text();
        }
    }
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    QApplication::processEvents();
    ASSERT_TRUE(inView(lastGroupsFirst));
    for (const auto* row : rows) {
        if (inView(row)) {
            EXPECT_EQ(titleOf(row)->width(), narrow) << titleOf(row)->text();
        }
    }
}

// A keystroke fills the rows already made with its hits: none is made anew for it, the ones left over are hidden and
// answer to no hit's name, and the texts shown are the newest query's.
TEST_F(HistoryPaletteTest, TypingFillsTheRowsItHasWithTheNewestHits) {
    fill();
    auto palette = open();
    const std::vector<QAbstractButton*> first = hitRows(*palette, true);
    ASSERT_EQ(first.size(), 24u);
    std::vector<QPointer<QAbstractButton>> kept(first.begin(), first.end());
    type(*palette, "Dictation");
    for (const auto& row : kept) EXPECT_TRUE(row) << "a row was made anew";
    EXPECT_EQ(shownTitles(*palette), (std::vector<std::string>{"Dictation 0", "Dictation 1", "Dictation 2",
                                                               "Dictation 3", "Dictation 4", "Dictation 5"}));
    for (const auto* row : hitRows(*palette, false)) EXPECT_FALSE(row->objectName().startsWith("ws.hit."));
    ASSERT_TRUE(palette->findChild<QAbstractButton*>("ws.hit.d2"));
    EXPECT_FALSE(palette->findChild<QAbstractButton*>("ws.hit.t2"));
    type(*palette, " 4");
    EXPECT_EQ(shownTitles(*palette), std::vector<std::string>{"Dictation 4"});
    EXPECT_EQ(palette->hits().size(), 1u);
    type(*palette, "x");
    EXPECT_TRUE(shownTitles(*palette).empty());
    EXPECT_TRUE(shows(*palette, t("ws.nothingFound")));
}

// The moves and resizes of a part of the palette (the results, by default) and of what it holds.
class ResultsMoves : public QObject {
public:
    explicit ResultsMoves(const HistoryPalette& palette) : ResultsMoves(*palette.findChild<QScrollArea*>()->widget()) {}
    explicit ResultsMoves(const QWidget& part) : part_(&part) { QApplication::instance()->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && (widget == part_ || part_->isAncestorOf(widget)))
            count += event->type() == QEvent::Move || event->type() == QEvent::Resize;
        return false;
    }

private:
    const QWidget* part_;
};

// A key's results are laid out in one go, when they land, and shown so in the frame that follows: the turns after it
// find nothing of them to move or resize, however much the groups changed.
TEST_F(HistoryPaletteTest, AKeysResultsAreLaidOutInOneGo) {
    fill();
    auto palette = open();
    runEventsFor(100ms, *main);
    ResultsMoves moves(*palette);
    for (const char* query : {"Dictation", "", "Session 3", "Correction", "Translation 1"}) {
        SCOPED_TRACE(query);
        palette->queryField()->clear();
        type(*palette, query);
        moves.count = 0;
        runEventsFor(50ms, *main);
        EXPECT_EQ(moves.count, 0);
    }
}

// A key's count of hits ("6 shown") is laid out with its results, in the pass they land in: left to a later turn,
// the header was laid out, its field resized and painted once more, in a frame of its own.
TEST_F(HistoryPaletteTest, AKeysCountIsLaidOutWithItsResults) {
    fill();
    auto palette = open();
    runEventsFor(100ms, *main);
    ResultsMoves header(*palette->queryField()->parentWidget());
    // The count keeps the widest width it took ("24 shown" here), its text at the panel's right edge: a narrower one
    // leaves the query field as it is.
    const QRect field = palette->queryField()->geometry();
    for (const char* query : {"Dictation 3", "Dictation", "", "Correction 1", "Session"}) {
        SCOPED_TRACE(query);
        palette->queryField()->clear();
        ASSERT_TRUE(main->runUntil([&] { return !palette->searching(); }));
        runEventsFor(20ms, *main);
        type(*palette, query);
        header.count = 0;
        runEventsFor(50ms, *main);
        EXPECT_EQ(header.count, 0);
        EXPECT_EQ(palette->queryField()->geometry(), field);
    }
}

// How often each widget of the palette is resized, but the scroll area's viewport and the results themselves: the
// scroll area may take them through its bar's and its height's change on the way, with what the results hold left
// as it is until they are laid out.
class PaletteResizes : public QObject {
public:
    explicit PaletteResizes(const HistoryPalette& palette)
        : palette_(palette), results_(palette.findChild<QScrollArea*>()->widget()) {
        QApplication::instance()->installEventFilter(this);
    }
    std::map<const QWidget*, int> counts;

    // The most any one widget was resized.
    int most() const {
        int found = 0;
        for (const auto& [widget, count] : counts) found = std::max(found, count);
        return found;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget != results_ && widget != results_->parentWidget() && event->type() == QEvent::Resize &&
            palette_.isAncestorOf(widget))
            ++counts[widget];
        return false;
    }

private:
    const HistoryPalette& palette_;
    const QWidget* results_;
};

// When a key changes how many hits and groups are shown, and with them the panel's height and the scroll bar, each
// row, the results, the scroll area and the panel take their new size once: laid out first in the sizes they had,
// they were moved and resized two or three times, and their texts elided and shaped for each.
TEST_F(HistoryPaletteTest, AKeyResizesEachWidgetOnceAtMost) {
    fill();
    auto palette = open();
    runEventsFor(100ms, *main);
    for (const char* query : {"Dictation 3", "Dictation", "", "Correction 1", "Session", "Translation 1", ""}) {
        SCOPED_TRACE(query);
        palette->queryField()->clear();
        ASSERT_TRUE(main->runUntil([&] { return !palette->searching(); }));
        runEventsFor(20ms, *main);
        PaletteResizes resizes(*palette);
        type(*palette, query);
        runEventsFor(50ms, *main);
        EXPECT_LE(resizes.most(), 1);
    }
}

// Keys typed faster than the search answers: each starts a newer search, and only the last query's hits are shown,
// however late the searches before it end.
TEST_F(HistoryPaletteTest, TypingAheadOfTheSearchShowsTheLastQuerysHits) {
    fill();
    auto palette = open();
    for (const QChar letter : QString("Correction 6")) palette->queryField()->insert(letter);
    ASSERT_TRUE(main->runUntil([&] { return !palette->searching(); }));
    runEventsFor(200ms, *main);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(palette->hits().size(), 1u);
    EXPECT_EQ(palette->hits()[0].id, "c6");
    EXPECT_EQ(shownTitles(*palette), std::vector<std::string>{"Correction 6"});
    EXPECT_EQ(chip(*palette, "all")->label().title, t("ws.kindFilter.all") + " 1");
}

// Long texts in more rows than the results show: every row stays inside the results' viewport, left of the scroll
// bar, its title cut with an ellipsis; and in a low window the panel ends above the window's bottom.
TEST_F(HistoryPaletteTest, LongRowsStayInsideTheResultsAndThePanelInsideTheWindow) {
    const std::string longText =
        "A translated sentence that goes on and on, well past the width of the panel, and further still, "
        "word after word: ";
    for (int i = 0; i < 7; ++i) {
        const std::string n = std::to_string(i);
        storeEntry("t" + n, Kind::translation, "Quelle " + n, longText + n, std::chrono::minutes(2 * i + 1));
        storeEntry("d" + n, Kind::dictation, "", longText + n, std::chrono::minutes(2 * i + 2));
    }
    for (const QSize size : {QSize(1112, 760), QSize(1000, 650), QSize(900, 600)}) {
        SCOPED_TRACE(size.height());
        window.resize(size);
        auto palette = open();
        QApplication::processEvents();
        auto* scroll = palette->findChild<QScrollArea*>();
        ASSERT_TRUE(scroll);
        const QWidget* viewport = scroll->viewport();
        int rows = 0;
        for (const auto* title : palette->findChildren<MarkedText*>()) {
            if (!title->isVisibleTo(palette.get())) continue;
            ++rows;
            const QWidget* row = title->parentWidget();
            const QRect inViewport(row->mapTo(viewport, QPoint(0, 0)), row->size());
            EXPECT_LE(inViewport.right(), viewport->width() - 1);
            EXPECT_LT(title->width(), title->sizeHint().width());  // too long for its row: elided
        }
        EXPECT_EQ(rows, 12);
        EXPECT_LE(palette->card().bottom(), window.height() - 16);
        EXPECT_GE(scroll->height(), 100);
    }
}

TEST_F(HistoryPaletteTest, ReturnOpensTheSelectedHitAndCloses) {
    fill();
    route().setSessionBack(Page::interpreter);
    route().setPlayOnOpen(true);
    auto palette = open();
    key(*palette, Qt::Key_Down);
    const HistoryHit hit = palette->hits()[1];
    ASSERT_EQ(hit.id, "s-s1");
    key(*palette, Qt::Key_Return);
    EXPECT_FALSE(route().paletteOpen());
    EXPECT_EQ(route().openSessionId(), "s1");
    EXPECT_EQ(route().page(), Page::sessions);
    EXPECT_EQ(route().sessionBack(), Page::interpreter);
    EXPECT_TRUE(route().playOnOpen());

    route().setPaletteOpen(true);
    auto again = open();
    chip(*again, "correction")->click();
    QAbstractButton* row = nullptr;
    for (auto* each : again->findChildren<QAbstractButton*>("ws.hit.c2"))
        if (each->isVisibleTo(again.get())) row = each;
    ASSERT_TRUE(row);
    row->click();
    EXPECT_FALSE(route().paletteOpen());
    EXPECT_EQ(route().page(), Page::correct);
    ASSERT_TRUE(route().openEntry());
    EXPECT_EQ(route().openEntry()->id, "c2");
}

TEST_F(HistoryPaletteTest, WithoutHitsTheKeysDoNothingAndTheListSaysWhy) {
    auto palette = open();
    EXPECT_TRUE(shows(*palette, t("ws.historyEmpty")));
    key(*palette, Qt::Key_Down);
    EXPECT_EQ(palette->selected(), 0);
    key(*palette, Qt::Key_Return);
    EXPECT_TRUE(route().paletteOpen());
    type(*palette, "zzz");
    EXPECT_TRUE(shows(*palette, t("ws.nothingFound")));
    EXPECT_TRUE(shows(*palette, t("ws.found", {{"n", "0"}})));
    // The line stands inside the results as the hits' captions do, not against the card's edge.
    const QWidget* results = palette->findChild<QScrollArea*>()->widget();
    for (const auto* label : results->findChildren<KitLabel*>()) {
        if (label->text() != t("ws.nothingFound")) continue;
        const QPoint at = label->mapTo(results, QPoint(0, 0));
        EXPECT_GE(at.x(), 20);
        EXPECT_GE(at.y(), 16);
    }
}

TEST_F(HistoryPaletteTest, AnEmptyChipIsAGhostUntilChosen) {
    storeEntry("t", Kind::translation, "Hallo", "Hello", 1min);
    auto palette = open();
    AChip* dictations = chip(*palette, "dictation");
    EXPECT_EQ(dictations->label().title, t("ws.kindFilter.dictation") + " 0");
    EXPECT_FALSE(dictations->isSelected());
    EXPECT_TRUE(chip(*palette, "all")->isSelected());
    // Inside the capsule, left of the label: clear for a ghost.
    const QPoint ground(6, dictations->height() / 2);
    EXPECT_EQ(painted(*dictations).pixelColor(ground).alpha(), 0);
    EXPECT_GT(painted(*chip(*palette, "translation")).pixelColor(ground).alpha(), 0);
    dictations->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(palette->kind(), "dictation");
    EXPECT_TRUE(chip(*palette, "dictation")->isSelected());
    EXPECT_FALSE(chip(*palette, "all")->isSelected());
    // A screen reader hears the chosen one as selected.
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(chip(*palette, "dictation"))->state().selected);
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(chip(*palette, "all"))->state().selected);
    EXPECT_GT(painted(*chip(*palette, "dictation")).pixelColor(ground).alpha(), 0);
    EXPECT_TRUE(palette->hits().empty());
}

TEST_F(HistoryPaletteTest, TheKeyboardAloneChoosesAFilterAndStaysOnIt) {
    fill();
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto palette = open();
    palette->queryField()->setFocus();
    ASSERT_TRUE(palette->queryField()->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), chip(*palette, "all"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), chip(*palette, "interpreter"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(palette->kind(), "interpreter");
    EXPECT_EQ(QApplication::focusWidget(), chip(*palette, "interpreter"));
    EXPECT_EQ(palette->hits().size(), 6u);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(route().paletteOpen());
}

// The saved sessions are read off the main thread: the palette shows its entries at once and the sessions once read,
// again after each change of them.
TEST_F(HistoryPaletteTest, TheSessionsFillInOnceReadAndAfterEachChange) {
    storeSession("a", "Standup", iso(now()), iso(now()));
    storeEntry("t", Kind::translation, "Hallo", "Hello", 1min);
    const auto ids = [](const HistoryPalette& palette) {
        std::vector<std::string> found;
        for (const auto& hit : palette.hits()) found.push_back(hit.id);
        return found;
    };
    HistoryPalette palette(state->ui(), state->settings(), state->records(), state->workspace(), &window);
    EXPECT_TRUE(palette.hits().empty()) << "the search lands later";
    // The entries show with the first search to land, whether or not the sessions were read by then.
    ASSERT_TRUE(main->runUntil([&] { return !palette.hits().empty(); }));
    const auto first = ids(palette);
    EXPECT_TRUE(first == std::vector<std::string>{"t"} || first == (std::vector<std::string>{"s-a", "t"}));
    ASSERT_TRUE(main->runUntil([&] { return palette.load().landings() == 1 && !palette.searching(); }));
    EXPECT_EQ(ids(palette), (std::vector<std::string>{"s-a", "t"}));

    storeSession("b", "Retro", iso(now() + 1min), iso(now() + 1min));
    state->records().sessionsVersion.set(state->records().sessionsVersion() + 1);
    ASSERT_TRUE(main->runUntil([&] { return palette.load().landings() == 2 && !palette.searching(); }));
    EXPECT_EQ(ids(palette), (std::vector<std::string>{"s-b", "s-a", "t"}));
}

TEST_F(HistoryPaletteTest, HitsShowTheirTextsAsWritten) {
    const std::string html = "<b>x</b><img src=x>";
    storeEntry("t", Kind::translation, html, html, 1min);
    storeSession("s", html, iso(now()), iso(now()));
    auto palette = open();
    type(*palette, "<b>");
    std::vector<std::string> titles;
    for (auto* title : palette->findChildren<MarkedText*>())
        if (title->isVisibleTo(palette.get())) titles.push_back(title->text());
    EXPECT_EQ(titles, (std::vector<std::string>{html, html}));
    EXPECT_EQ(palette->hits().size(), 2u);
}

TEST_F(HistoryPaletteTest, EscapeTheBackdropAndTheSettingsLinkClose) {
    {
        auto palette = open();
        key(*palette, Qt::Key_Escape);
        EXPECT_FALSE(route().paletteOpen());
    }
    route().setPaletteOpen(true);
    {
        auto palette = open();
        QTest::mouseClick(palette.get(), Qt::LeftButton, {}, palette->card().center());
        EXPECT_TRUE(route().paletteOpen());
        QTest::mouseClick(palette.get(), Qt::LeftButton, {}, QPoint(5, palette->height() - 5));
        EXPECT_FALSE(route().paletteOpen());
    }
    route().setPaletteOpen(true);
    auto palette = open();
    auto* setUp = palette->findChild<QAbstractButton*>("ws.setUp");
    ASSERT_TRUE(setUp);
    setUp->click();
    EXPECT_FALSE(route().paletteOpen());
    EXPECT_EQ(route().settings(), SettingsSection::privacy);
}

// What the screen shows, as the window's backing store holds it: only what was repainted has changed there.
QImage onScreen(const QWidget& window) {
    QApplication::processEvents();
    return window.screen()->grabWindow(window.winId()).toImage();
}

// When the hits shrink the panel, the shadow it cast under its old bottom goes with it: the screen there shows the
// plain backdrop, as far from the panel as anywhere.
TEST_F(HistoryPaletteTest, TheShadowShrinksWithThePanel) {
    fill();
    auto palette = open();
    const QRect tall = palette->card();
    ASSERT_GE(tall.height(), 400);
    const QColor before = onScreen(window).pixelColor(tall.center().x(), tall.bottom() + 20);
    type(*palette, "Dictation 3");
    ASSERT_EQ(palette->hits().size(), 1u);
    const QRect low = palette->card();
    ASSERT_LT(low.bottom() + 120, tall.bottom());
    const QImage shot = onScreen(window);
    const QColor plain = shot.pixelColor(5, tall.bottom() + 20);
    // Under the old bottom the shadow was darker than the plain backdrop.
    EXPECT_LT(before.lightness(), plain.lightness());
    for (const int y : {low.bottom() + 90, (low.bottom() + tall.bottom()) / 2, tall.bottom() + 20})
        EXPECT_EQ(shot.pixelColor(low.center().x(), y), plain) << "y " << y;
}

// Each key repaints only what changed: what the screen then shows is what painting the whole window anew shows,
// as the panel shrinks, grows back and its rows change. The caret stays lit, so that a blink between the two pictures,
// which a loaded machine makes likely, does not count as a stale pixel.
TEST_F(HistoryPaletteTest, EachKeyLeavesTheScreenAsAWholeRepaintWould) {
    const int flashTime = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0);
    const std::shared_ptr<void> restore(nullptr, [flashTime](void*) { QApplication::setCursorFlashTime(flashTime); });
    fill();
    auto palette = open();
    for (const char* query : {"Dictation 3", "Dictation", "", "Correction 1", "Session"}) {
        SCOPED_TRACE(query);
        palette->queryField()->clear();
        type(*palette, query);
        const QImage shown = onScreen(window);
        window.repaint();
        const QImage whole = onScreen(window);
        ASSERT_EQ(shown.size(), whole.size());
        int differing = 0;
        for (int y = 0; y < whole.height(); ++y)
            for (int x = 0; x < whole.width(); ++x) differing += shown.pixel(x, y) != whole.pixel(x, y);
        EXPECT_EQ(differing, 0);
    }
}

// The card is drawn once for its width and colours, and painted at every height from that drawing: keys that make
// the panel taller and lower draw nothing anew, and what the card paints is the card drawn whole at its height.
TEST_F(HistoryPaletteTest, AChangeOfThePanelsHeightDrawsNoCardAnew) {
    fill();
    auto palette = open();
    onScreen(window);
    const int drawings = palette->cardDrawingsForTesting();
    ASSERT_GE(drawings, 1);
    QWidget* card = palette->queryField()->parentWidget()->parentWidget();
    ASSERT_EQ(card->geometry(), palette->card());
    std::set<int> heights;
    for (const char* query : {"Dictation 3", "Dictation", "", "Session 2", "zzz", ""}) {
        SCOPED_TRACE(query);
        palette->queryField()->clear();
        type(*palette, query);
        onScreen(window);
        heights.insert(card->height());
        // The card alone, without what stands on it, against the rounded card drawn whole at this size.
        QImage shown(card->size(), QImage::Format_ARGB32_Premultiplied);
        shown.fill(Qt::transparent);
        card->render(&shown, QPoint(), QRegion(), {});
        QImage whole(card->size(), QImage::Format_ARGB32_Premultiplied);
        whole.fill(Qt::transparent);
        QPainter painter(&whole);
        painter.setRenderHint(QPainter::Antialiasing);
        kit::fillRounded(painter, QRectF(card->rect()), 18, kit::resolve(A::pop, card));
        kit::strokeRounded(painter, QRectF(card->rect()), 18, kit::resolve(A::line, card), 1);
        painter.end();
        EXPECT_EQ(shown, whole);
    }
    EXPECT_GE(heights.size(), 4u);
    EXPECT_EQ(palette->cardDrawingsForTesting(), drawings);
}

// A tall panel paints its card and its shadow from their drawings as they are, the rows between their ends repeated:
// nothing is stretched, which would cost a scaled drawing of the whole height at every change of it.
TEST_F(HistoryPaletteTest, TheCardAndItsShadowStretchNoImage) {
    fill();
    auto palette = open();
    ASSERT_GE(palette->card().height(), 400);
    test::ImageDrawings drawings(palette->size());
    palette->render(&drawings);
    EXPECT_GE(drawings.drawn(), 9);
    EXPECT_EQ(drawings.stretched(), 0);
}

// The rows keep their titles' lines for the widths with and without the scroll bar: keys that take the bar away and
// bring it back, with the same hits at the top, lay out no title anew.
TEST_F(HistoryPaletteTest, TheScrollBarComingAndGoingLaysOutNoKeptTitleAgain) {
    fill();
    auto palette = open();
    const QScrollBar* bar = palette->findChild<QScrollArea*>()->verticalScrollBar();
    const auto layouts = [&] {
        int count = 0;
        for (const auto* title : palette->findChildren<MarkedText*>()) count += title->layoutsForTesting();
        return count;
    };
    // Each width laid out once: the sessions lead the whole list, with the bar, and are the list for "Session".
    const auto show = [&](const char* query, bool withBar) {
        palette->queryField()->clear();
        type(*palette, query);
        onScreen(window);
        EXPECT_EQ(bar->isVisible(), withBar) << query;
    };
    show("Session", false);
    show("", true);
    const int laidOut = layouts();
    for (int turn = 0; turn < 2; ++turn) {
        show("Session", false);
        show("", true);
    }
    EXPECT_EQ(shownTitles(*palette).front(), "Session 0");
    EXPECT_EQ(layouts(), laidOut);
}

// The search measures and elides the hits' titles for the widths the rows' titles took, off the main thread: once
// those widths are known, with and without the scroll bar, keys that show long new titles shape none of them on the
// main thread but for painting, and each title paints as it would had it measured and cut itself.
TEST_F(HistoryPaletteTest, LongTitlesComeMeasuredAndElidedWithTheirHits) {
    const std::string longText = "会議の記録とメモ、予算の計画について話し合いました。来週の予定も確認しました。";
    for (int i = 0; i < 7; ++i) {
        const std::string n = std::to_string(i);
        storeEntry("t" + n, Kind::translation, "Quelle " + n, "alpha " + n + ": " + longText + longText,
                   std::chrono::minutes(2 * i + 1));
        storeEntry("d" + n, Kind::dictation, "", "beta " + n + ": " + longText + longText,
                   std::chrono::minutes(2 * i + 2));
    }
    auto palette = open();
    const QScrollBar* bar = palette->findChild<QScrollArea*>()->verticalScrollBar();
    const auto show = [&](const char* query) {
        palette->queryField()->clear();
        type(*palette, query);
        onScreen(window);
    };
    const auto shapings = [&] {
        int count = 0;
        for (const auto* title : palette->findChildren<MarkedText*>()) count += title->shapingsForTesting();
        return count;
    };
    // The widths are learnt: with the bar for the whole list, without it for one kind.
    for (const char* query : {"", "alpha", "beta", ""}) show(query);
    const int before = shapings();
    std::set<std::string> titles;
    for (const char* query : {"beta 3", "alpha", "beta", "alpha 5", ""}) {
        SCOPED_TRACE(query);
        show(query);
        for (const std::string& title : shownTitles(*palette)) titles.insert(title);
        EXPECT_EQ(bar->isVisible(), std::string(query).empty());
    }
    EXPECT_EQ(titles.size(), 12u);  // six of each kind
    EXPECT_EQ(shapings(), before);
    for (auto* title : palette->findChildren<MarkedText*>()) {
        if (!title->isVisibleTo(palette.get())) continue;
        SCOPED_TRACE(title->text());
        ASSERT_LT(title->width(), title->sizeHint().width());
        const QImage fitted = title->grab().toImage();
        // Shown anew without its fit, it measures and cuts itself.
        const std::string text = title->text();
        const std::vector<MarkedText::Mark> marks = title->marks();
        title->setText("", std::vector<MarkedText::Mark>{});
        title->setText(text, marks);
        EXPECT_EQ(title->grab().toImage(), fitted);
    }
}

// The card, once drawn, is painted again in the colours of a later skin and appearance: a spot of its margin where
// no child paints shows A.pop of each.
TEST_F(HistoryPaletteTest, TheCardTakesTheColoursOfEachSkinAndAppearance) {
    auto palette = open();
    const QRect card = palette->card();
    const QPoint margin(card.left() + 4, card.top() + card.height() / 2);
    for (const auto& [skin, appearance] :
         std::vector<std::pair<Skin, Appearance>>{{Skin::aurora, Appearance::light},
                                                  {Skin::graphite, Appearance::light},
                                                  {Skin::graphite, Appearance::dark}}) {
        SCOPED_TRACE(int(skin) * 10 + int(appearance));
        Skins::setCurrent(skin);
        kit::forceAppearance(palette.get(), appearance);
        QApplication::processEvents();
        const QColor pop = kit::resolve(A::pop, palette.get());
        const QColor shown = palette->grab().toImage().pixelColor(margin);
        EXPECT_NEAR(shown.red(), pop.red(), 2) << shown.name().toStdString() << " for " << pop.name().toStdString();
        EXPECT_NEAR(shown.green(), pop.green(), 2);
        EXPECT_NEAR(shown.blue(), pop.blue(), 2);
    }
    kit::forceAppearance(palette.get(), std::nullopt);
    Skins::setCurrent(Skin::aurora);
}

// A history file may hold texts longer than the store now keeps, from an older version or edited by hand. However
// long, the palette finds them, lists them on one line each, and opens them whole, while the window keeps answering.
TEST_F(HistoryPaletteTest, LongEntriesAreFoundListedAndOpenedWhileTheWindowAnswers) {
    const auto lengths = longLengths("Das ist ein sehr langer Satz. ");
    const std::string sixty = numbered("Das ist ein sehr langer Satz. ", lengths[0].second);
    const std::string megabyte = numbered("Das ist ein sehr langer Satz. ", lengths[1].second);
    nlohmann::json file = nlohmann::json::array();
    const auto entry = [&](const std::string& id, const char* kind, const std::string& text, int minutes) {
        file.push_back({{"id", id},
                        {"kind", kind},
                        {"date", InternetDate::format(now() - std::chrono::minutes(minutes), false)},
                        {"source", text},
                        {"result", text + " Schluss."}});
    };
    entry("sixty", "correction", sixty, 1);
    entry("mb", "translation", megabyte, 2);
    for (int i = 0; i < 20; ++i) entry("t" + std::to_string(i), "translation", sixty.substr(0, 20'000), 3 + i);
    std::filesystem::create_directories(state->records().history().fileURL().parent_path());
    std::ofstream(state->records().history().fileURL()) << file.dump();

    const auto run = [&](std::chrono::milliseconds time) { runEventsFor(time, *main); };
    window.show();  // the window was there before: the palette opens over it
    run(100ms);
    EventLoopPing ping;
    auto palette =
        std::make_unique<HistoryPalette>(state->ui(), state->settings(), state->records(), state->workspace(), &window);
    palette->setGeometry(window.rect());
    palette->show();
    run(300ms);
    for (const QChar letter : QString("schluss")) {
        QTest::keyClick(palette->queryField(), letter.toLatin1());
        run(20ms);
    }
    for (int turn = 0; turn < 100 && palette->searching(); ++turn) run(50ms);
    ASSERT_FALSE(palette->searching());
    run(100ms);
    ASSERT_EQ(palette->hits().size(), 7u);  // six translations, one correction
    for (const HistoryHit& hit : palette->hits()) EXPECT_LE(text::graphemeCount(hit.title), 81u) << hit.id;
    QTest::keyClick(palette->queryField(), Qt::Key_Down);
    QTest::keyClick(palette->queryField(), Qt::Key_Up);
    run(100ms);
    chip(*palette, "translation")->click();
    run(100ms);
    ASSERT_EQ(palette->hits()[0].id, "mb");
    const auto longest = ping.longestStep();
    EXPECT_LT(longest, answeringBound) << std::chrono::duration_cast<std::chrono::milliseconds>(longest).count()
                                       << " ms";
    // Opening it goes to its page, which the window keeps in its settings file: a write the ping would count, and one
    // of the same size for any entry.
    QTest::keyClick(palette->queryField(), Qt::Key_Return);
    ASSERT_TRUE(route().openEntry());
    EXPECT_EQ(route().openEntry()->id, "mb");
    EXPECT_TRUE(route().openEntry()->result == megabyte + " Schluss.");
}

}  // namespace
}  // namespace tolvex::test
