#include <QEventLoop>
#include <QFontMetricsF>
#include <QTextDocument>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "Concurrency/ManualClock.hpp"
#include "Files/FileBytes.hpp"
#include "InlineAssist/ProofreadIndicator.hpp"
#include "Kit/A/Spinner.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Motion.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Tolvex/State/AppStateFixture.hpp"
#include "support/ThreadSwitches.hpp"

namespace tolvex::test {
namespace {

using namespace std::chrono_literals;
using State = ProofreadIndicator::State;
using Anchor = ProofreadIndicator::Anchor;

const std::string longText =
    "The model could not be reached and nothing was changed in the field: look at the connection, the model's "
    "settings and the account, then ask again once everything is in order, or choose another model instead.";

// A caret in the middle of a 1440 × 900 screen with a top bar of 25.
const Anchor caret{{500, 300}, 20, {0, 25, 1440, 875}};

// An indicator over texts of the test's own, its delays on a manual clock.
class ProofreadIndicatorTest : public AppStateFixture {
protected:
    ProofreadIndicatorTest() {
        kit::setAnimationsEnabled(false);
        auto root = nlohmann::json::parse(readFileBytes(SharedData::resourceFile()));
        auto& english = root["i18n"]["en"];
        english["assist.checking"] = "Checking";
        english["assist.completing"] = "Completing";
        english["assist.checkedClean"] = "Looks good";
        english["assist.noText"] = "No text here";
        english["assist.modelFailed"] = "The model failed";
        english["assist.rateLimited"] = "Busy, again in {seconds} s";
        english["assist.notChecked"] = "Not checked, {keys} again";
        english["assist.notCheckedNoKey"] = "Not checked, edit it";
        switches({{"TOLVEX_UI_LANGUAGE", "en"}});
        auto environment = this->environment();
        environment.shared = sharedOf(root);
        state = make(std::move(environment));
        indicator = std::make_unique<ProofreadIndicator>(state->ui(), state->settings(), clock);
    }
    ~ProofreadIndicatorTest() override {
        indicator.reset();
        kit::setAnimationsEnabled(false);
    }

    // Runs the main queue until the pill hides, for at most `realTime`; whether it hid. A bound against a hang
    // for an expected hide, and the time a stale hide that was woken has to arrive for one that must not come.
    bool hiddenWithin(std::chrono::milliseconds realTime) {
        // A false alarm of GCC 12 at -Og inside std::stop_source's constructor.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
        std::stop_source timeUp;
#pragma GCC diagnostic pop
        std::jthread alarm([timeUp, realTime](std::stop_token cancelled) mutable {
            if (Clock::real().waitUntil(Clock::real().now() + realTime, cancelled)) timeUp.request_stop();
        });
        return main->runUntil([this] { return !indicator->visible(); }, timeUp.get_token());
    }

    QWidget* pill() const { return indicator->panel()->findChild<QWidget*>("proofread.pill"); }
    KitLabel* label() const { return indicator->panel()->findChild<KitLabel*>(); }

    ManualClock clock;
    std::unique_ptr<CountingState> state;
    std::unique_ptr<ProofreadIndicator> indicator;
};

TEST_F(ProofreadIndicatorTest, EachStateShowsItsMarkAndTextAndKeepsItsDelay) {
    const SkinColors& colours = SkinColors::current();
    struct Case {
        State state;
        bool completing;
        std::optional<int> retryIn;
        std::optional<std::string> symbol;  // none: the spinner
        DynColor colour;
        std::string text;
        bool textShown;
        std::optional<Clock::Duration> hidesAfter;
    };
    const std::vector<Case> cases{
        {State::busy, false, std::nullopt, std::nullopt, colours.accent, "Checking", false, std::nullopt},
        {State::busy, true, 5, std::nullopt, colours.accent, "Completing", false, std::nullopt},
        {State::clean, true, std::nullopt, "checkmark", colours.success, "Looks good", false, 800ms},
        {State::empty, false, std::nullopt, "text.cursor", colours.warning, "No text here", true, 2600ms},
        {State::error, false, std::nullopt, "exclamationmark.triangle", colours.warning, "The model failed", true,
         4000ms},
        {State::error, false, 12, "exclamationmark.triangle", colours.warning, "Busy, again in 12 s", true, 4000ms},
        {State::error, true, 12, "exclamationmark.triangle", colours.warning, "Busy, again in 12 s", true, 4000ms},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + (c.completing ? ", completing" : ""));
        const auto look = indicator->look(c.state, c.completing, c.retryIn);
        EXPECT_EQ(look.symbol, c.symbol);
        EXPECT_EQ(look.colour, c.colour);
        EXPECT_EQ(look.text, c.text);
        EXPECT_EQ(look.textShown, c.textShown);
        EXPECT_EQ(look.hidesAfter, c.hidesAfter);

        indicator->show(c.state, caret, c.completing, c.retryIn);
        QWidget* panel = indicator->panel();
        EXPECT_EQ(panel->findChild<Spinner*>() != nullptr, !c.symbol);
        if (c.symbol) {
            EXPECT_NE(panel->findChild<QWidget*>(QString::fromStdString("symbol:" + *c.symbol)), nullptr);
        }
        ASSERT_NE(pill(), nullptr);
        EXPECT_EQ(pill()->toolTip(), Qt::convertFromPlainText(QString::fromStdString(c.text)));
        ASSERT_EQ(label() != nullptr, c.textShown);
        if (label()) {
            EXPECT_EQ(label()->text(), c.text);
        }
    }
}

// A refused answer checked nothing: a warning that says so and how to ask again, never the check mark.
TEST_F(ProofreadIndicatorTest, ARefusedCheckWarnsAndNamesTheCheckHotkeyThatTriesAgain) {
    const struct {
        std::string hotkey;
        std::string text;
    } cases[] = {{"CommandOrControl+Alt+P", "Not checked, Ctrl+Alt+P again"}, {"", "Not checked, edit it"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hotkey);
        state->settings().store().save({{"inlineCheckHotkey", c.hotkey}});
        const auto look = indicator->look(State::refused, false, std::nullopt);
        EXPECT_EQ(look.symbol, "exclamationmark.triangle");
        EXPECT_EQ(look.colour, SkinColors::current().warning);
        EXPECT_EQ(look.text, c.text);
        EXPECT_TRUE(look.textShown);
        EXPECT_EQ(look.hidesAfter, std::optional<Clock::Duration>(4000ms));
        indicator->show(State::refused, caret);
        ASSERT_NE(label(), nullptr);
        EXPECT_EQ(label()->text(), c.text);
        EXPECT_EQ(indicator->panel()->findChild<QWidget*>("symbol:checkmark"), nullptr);
    }
}

TEST_F(ProofreadIndicatorTest, AFinalStateHidesAfterItsDelayAndBusyNever) {
    const std::vector<std::pair<State, Clock::Duration>> finals{
        {State::clean, 800ms}, {State::empty, 2600ms}, {State::error, 4000ms}};
    for (const auto& [shown, delay] : finals) {
        SCOPED_TRACE(int(shown));
        indicator->show(shown, caret);
        clock.advance(delay - 1ms);
        EXPECT_FALSE(hiddenWithin(100ms));
        clock.advance(1ms);
        EXPECT_TRUE(hiddenWithin(5s));
    }
    indicator->show(State::busy, caret);
    clock.advance(1h);
    EXPECT_FALSE(hiddenWithin(100ms));
}

TEST_F(ProofreadIndicatorTest, BusyHalfASecondAfterCleanStaysPastCleansDelay) {
    indicator->show(State::clean, caret);
    clock.advance(500ms);
    indicator->show(State::busy, caret);
    clock.advance(1s);
    EXPECT_FALSE(hiddenWithin(100ms));
    EXPECT_NE(indicator->panel()->findChild<Spinner*>(), nullptr);
}

// How often the main thread woke while Qt's event loop ran for `time` of the real clock with nothing to do.
long mainThreadWakesOver(std::chrono::milliseconds time) {
    QEventLoop loop;
    QTimer::singleShot(time, &loop, &QEventLoop::quit);
    const long before = mainThreadSwitches();
    loop.exec();
    return mainThreadSwitches() - before;
}

// The busy pill turns its spinner only while it shows. Hidden with its content kept, as when a check's card takes
// its place, it leaves the main thread as much at rest as before the first check, not woken at every frame.
TEST_F(ProofreadIndicatorTest, AHiddenBusyPillLeavesTheMainThreadAtRest) {
    kit::setAnimationsEnabled(true);
    const long fresh = mainThreadWakesOver(5s);
    indicator->show(State::busy, caret);
    const long turning = mainThreadWakesOver(1s);
    indicator->hide();
    ASSERT_NE(indicator->panel()->findChild<Spinner*>(), nullptr) << "the hidden pill keeps its content";
    const long hidden = mainThreadWakesOver(5s);
    EXPECT_GT(turning, 20) << "the shown spinner turns";
    EXPECT_LE(hidden, fresh + 10) << "fresh: " << fresh;

    indicator->show(State::busy, caret);
    EXPECT_GT(mainThreadWakesOver(1s), 20) << "shown again, it turns again";
}

TEST_F(ProofreadIndicatorTest, AnErrorShownAgainStaysUntilFourSecondsAfterTheSecond) {
    indicator->show(State::error, caret);
    clock.advance(3s);
    indicator->show(State::error, caret);
    clock.advance(1500ms);  // the first error's delay is over
    EXPECT_FALSE(hiddenWithin(100ms));
    clock.advance(2499ms);
    EXPECT_FALSE(hiddenWithin(100ms));
    clock.advance(1ms);
    EXPECT_TRUE(hiddenWithin(5s));
}

TEST_F(ProofreadIndicatorTest, APillIsPlacedByTheCaretInsideTheVisibleFrame) {
    const QSizeF size(120, 34);
    const QRectF frame(0, 25, 1440, 875);  // its bottom is at 900
    struct Case {
        const char* name;
        Anchor anchor;
        QPointF origin;
    };
    const std::vector<Case> cases{
        {"below the caret's line, 6 left of it", {{500, 300}, 20, frame}, {494, 326}},
        {"a line ending S.height + 10 above the bottom keeps it below", {{500, 836}, 20, frame}, {494, 862}},
        {"one point less puts it above the caret", {{500, 837}, 20, frame}, {494, 797}},
        {"a caret 2 from the right edge", {{1438, 300}, 20, frame}, {1316, 326}},
        {"a caret at the left edge", {{2, 300}, 20, frame}, {4, 326}},
        {"an unknown height is a line of 20", {{500, 300}, 0, frame}, {494, 326}},
        {"a height of 90 is used unchanged", {{500, 300}, 90, frame}, {494, 396}},
        {"a frame narrower than the pill: its left side wins", {{500, 300}, 20, {450, 25, 100, 875}}, {454, 326}},
        {"no screen: x 4 and above the caret", {{500, 300}, 20, QRectF()}, {4, 260}},
        {"no screen: below while it ends 4 above the frame", {{500, -64}, 20, QRectF()}, {4, -38}},
        {"no screen: above once it would end higher", {{500, -63}, 20, QRectF()}, {4, -103}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ProofreadIndicator::origin(c.anchor, size), c.origin);
    }
}

TEST_F(ProofreadIndicatorTest, TextIsCutAtTheEndOfItsSecondLine) {
    const QFont font = kit::font(11.5, kit::FontWeight::medium);
    const QFontMetricsF metrics(font);
    const QString shortText = "No text here";
    EXPECT_EQ(ProofreadIndicator::twoLines(shortText, font, 280), shortText);

    const QString twoLineText = QString::fromStdString(longText).left(70);
    const QStringList wrapped = ProofreadIndicator::twoLines(twoLineText, font, 280).split('\n');
    ASSERT_EQ(wrapped.size(), 2);
    EXPECT_EQ(wrapped.join(' '), twoLineText);

    const QStringList cut = ProofreadIndicator::twoLines(QString::fromStdString(longText), font, 280).split('\n');
    ASSERT_EQ(cut.size(), 2);
    EXPECT_TRUE(cut[1].endsWith(QStringLiteral("…")));
    for (const QString& line : cut) EXPECT_LE(metrics.horizontalAdvance(line), 280);
}

TEST_F(ProofreadIndicatorTest, ALongTextTakesTwoFullLinesWithin280) {
    // An error whose text is long: the state's text key is the only thing that differs from the shipped texts.
    auto root = nlohmann::json::parse(readFileBytes(SharedData::resourceFile()));
    root["i18n"]["en"]["assist.modelFailed"] = longText;
    auto environment = this->environment();
    environment.shared = sharedOf(root);
    indicator.reset();
    state = make(std::move(environment));
    indicator = std::make_unique<ProofreadIndicator>(state->ui(), state->settings(), clock);

    indicator->show(State::error, caret);
    ASSERT_NE(label(), nullptr);
    const double lineSpacing = QFontMetricsF(label()->font()).lineSpacing();
    EXPECT_EQ(std::count(label()->text().begin(), label()->text().end(), '\n'), 1);
    EXPECT_LE(label()->width(), 280);
    EXPECT_GT(label()->width(), 250);
    EXPECT_GE(label()->height(), 2 * lineSpacing - 1);
    EXPECT_LT(label()->height(), 3 * lineSpacing);
    // The pill holds the symbol (12), a gap of 6 and the text, inset 9 and 5, in a margin of 6.
    EXPECT_EQ(indicator->panel()->size(),
              QSize(6 + 9 + 12 + 6 + label()->width() + 9 + 6, 6 + 5 + label()->height() + 5 + 6));
}

TEST_F(ProofreadIndicatorTest, OneWindowThatNeverTakesTheFocusMovesWithEachShow) {
    QWidget* panel = indicator->panel();
    ASSERT_NE(panel, nullptr);
    const Qt::WindowFlags flags = panel->windowFlags();
    for (const auto flag : {Qt::Tool, Qt::FramelessWindowHint, Qt::WindowStaysOnTopHint, Qt::WindowDoesNotAcceptFocus,
                            Qt::WindowTransparentForInput})
        EXPECT_TRUE(flags.testFlag(flag)) << flag;
    EXPECT_TRUE(panel->testAttribute(Qt::WA_ShowWithoutActivating));

    indicator->show(State::busy, caret);
    const QSize size = panel->size();
    EXPECT_EQ(panel->pos(), ProofreadIndicator::origin(caret, QSizeF(size)).toPoint());
    EXPECT_EQ(pill()->geometry(), panel->rect().adjusted(6, 6, -6, -6));

    const Anchor elsewhere{{900, 500}, 18, caret.visibleFrame};
    indicator->show(State::clean, elsewhere);
    EXPECT_EQ(indicator->panel(), panel);
    EXPECT_EQ(panel->pos(), ProofreadIndicator::origin(elsewhere, QSizeF(panel->size())).toPoint());
    EXPECT_TRUE(indicator->visible());
    EXPECT_EQ(panel->findChildren<QWidget*>("proofread.pill").size(), 1);
    // The shown window fits its new content.
    EXPECT_TRUE(pill()->isVisible());
    EXPECT_EQ(panel->size(), pill()->sizeHint() + QSize(12, 12));

    indicator->hide();
    EXPECT_FALSE(indicator->visible());
    EXPECT_EQ(indicator->panel(), panel);
}

TEST_F(ProofreadIndicatorTest, TheWindowManagerIsAskedForEveryDesktopBeforeEachShowOfAHiddenPill) {
    std::vector<std::string> calls;
    const auto record = [&calls](const char* call) {
        return [&calls, call](QWidget* window) {
            calls.push_back(std::string(call) + (window->isVisible() ? " shown" : " hidden"));
        };
    };
    indicator->windowManager.joinAllDesktops = record("join");
    indicator->windowManager.stayOnAllDesktops = record("stay");

    indicator->show(State::busy, caret);
    indicator->show(State::clean, caret);
    indicator->hide();
    indicator->show(State::error, caret);
    EXPECT_EQ(calls, (std::vector<std::string>{"join hidden", "stay shown", "join hidden", "stay shown"}));
}

TEST_F(ProofreadIndicatorTest, WithoutACompositorTheWindowIsCutToThePill) {
    indicator->show(State::clean, caret);
    const QRegion mask = indicator->panel()->mask();
    const QRect pillArea = pill()->geometry();
    EXPECT_TRUE(mask.contains(pillArea.center()));
    EXPECT_FALSE(mask.contains(QPoint(2, 2)));                                      // the clear margin
    EXPECT_FALSE(mask.contains(pillArea.topLeft()));                                // outside the rounded end
    EXPECT_TRUE(mask.contains(QPoint(pillArea.center().x(), pillArea.top() + 1)));  // the straight edge
}

}  // namespace
}  // namespace tolvex::test
