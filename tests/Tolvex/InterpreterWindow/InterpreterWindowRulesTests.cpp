/*
 * Checks the pure rules behind the interpreter's window: its size and placement, whether it stays
 * on top, and which step a request to show or toggle leads to. The rules take plain values and
 * return a result, so tables of rows can cover them without building a window. Only the on-top
 * rule needs an application state, since it reads the settings store.
 */
#include <gtest/gtest.h>

#include "InterpreterWindow/InterpreterWindowRules.hpp"
#include "Tolvex/InterpreterKit/ViewFixture.hpp"

namespace tolvex::test {
namespace {

namespace rules = InterpreterWindowRules;
using Status = InterpreterService::Status;
using Step = rules::Step;
using Window = rules::WindowState;

// Width and height are limited separately: 800 by 500 keeps its width and only grows to 600 in
// height.
TEST(InterpreterWindowRules, ResizingNeverGoesBelowTheMinimum) {
    struct Row {
        QSize proposed, allowed;
    };
    for (const Row& row :
         std::vector<Row>{{{400, 500}, {535, 600}}, {{800, 500}, {800, 600}}, {{900, 700}, {900, 700}}})
        EXPECT_EQ(rules::clamped(row.proposed), row.allowed) << row.proposed.width() << "x" << row.proposed.height();
}

TEST(InterpreterWindowRules, ANewWindowIsCentredOrKeepsItsSavedOrigin) {
    const QRect screen(0, 0, 1366, 768);
    struct Row {
        std::optional<QRect> saved;
        QRect frame;
    };
    // On this screen x is (1366 - 535) / 2 = 415.5, cut to 415, and y is (768 - 620) / 2 = 74. A
    // saved frame keeps its origin and grows only where it is below the minimum.
    for (const Row& row : std::vector<Row>{
             // The minimum width wins over the asked 520.
             {std::nullopt, QRect(415, 74, 535, 620)},
             {QRect(40, 50, 400, 500), QRect(40, 50, 535, 600)},
             {QRect(40, 50, 700, 650), QRect(40, 50, 700, 650)},
         }) {
        EXPECT_EQ(rules::placement(row.saved, screen), row.frame);
    }
    // A screen that does not start at the origin shows that its offset is added: the window lands
    // at (332, 70), and both centres are (599, 379).
    EXPECT_EQ(rules::placement(std::nullopt, QRect(100, 30, 1000, 700)).center(), QRect(100, 30, 1000, 700).center());
}

class OnTopTest : public AppStateFixture {};

TEST_F(OnTopTest, OnlyAStoredFalseLeavesTheWindowNormal) {
    const auto state = make();
    EXPECT_TRUE(rules::onTop(state->settings().store()));  // absent
    struct Row {
        nlohmann::json stored;
        bool onTop;
    };
    // Only the boolean false counts; 0 and "yes" are other types and leave the window on top.
    for (const Row& row : std::vector<Row>{{false, false}, {true, true}, {"yes", true}, {0, true}}) {
        state->settings().store().save({{"interpreterAlwaysOnTop", row.stored}});
        EXPECT_EQ(rules::onTop(state->settings().store()), row.onTop) << row.stored.dump();
    }
}

// A request to show: the opener set or not, the window's state, the service's status and offer, and the step.
struct StepRow {
    bool opener;
    Window window;
    Status status;
    bool offer;
    Step step;
};

// With an opener the window's state plays no part, and a run begins only when the service is idle
// with no offer. Without one the window decides: a window that exists is presented with no new
// run, and a missing one is opened and begun even while listening or with an offer waiting.
TEST(InterpreterWindowRules, ShowOpensPresentsOrRunsTheOpener) {
    for (const StepRow& row : std::vector<StepRow>{
             {true, Window::none, Status::idle, false, Step::openerAndBegin},
             {true, Window::none, Status::listening, false, Step::opener},
             {true, Window::none, Status::finishing, false, Step::opener},
             {true, Window::none, Status::idle, true, Step::opener},  // the offer waits for the user
             {true, Window::front, Status::idle, false, Step::openerAndBegin},
             {false, Window::front, Status::idle, false, Step::present},
             {false, Window::background, Status::idle, false, Step::present},  // no new run
             {false, Window::none, Status::listening, false, Step::openAndBegin},
             {false, Window::none, Status::idle, true, Step::openAndBegin},
         }) {
        EXPECT_EQ(rules::show(row.opener, row.window, row.status, row.offer), row.step)
            << row.opener << " " << int(row.window) << " " << int(row.status) << " " << row.offer;
    }
}

// Differs from show in one case, a window in front with no opener, which is closed. A window in
// the background is brought forward instead, so a hidden window takes two toggles to close.
TEST(InterpreterWindowRules, ToggleClosesOnlyAWindowInFront) {
    for (const StepRow& row : std::vector<StepRow>{
             {false, Window::front, Status::listening, false, Step::close},
             {false, Window::background, Status::listening, false, Step::present},
             {false, Window::none, Status::idle, false, Step::openAndBegin},
             // With the opener nothing is hidden.
             {true, Window::front, Status::listening, false, Step::opener},
             {true, Window::none, Status::idle, false, Step::openerAndBegin},
             {true, Window::none, Status::idle, true, Step::opener},
         }) {
        EXPECT_EQ(rules::toggle(row.opener, row.window, row.status, row.offer), row.step)
            << row.opener << " " << int(row.window) << " " << int(row.status) << " " << row.offer;
    }
}

}  // namespace
}  // namespace tolvex::test
