/*
 * Checks the close callback, the sizing of a hosted view, and how open windows decide between the
 * regular and accessory policies. The mode and the policy are static state of TaskbarEntry, so
 * they outlive a single test. The tests therefore set a known start value or put the mode back
 * afterwards.
 */
#include <QLabel>
#include <gtest/gtest.h>

#include "PageKit/AppWindow.hpp"
#include "PageKit/TaskbarEntry.hpp"
#include "Tolvex/State/AppStateFixture.hpp"

namespace tolvex::test {
namespace {

using Mode = TaskbarEntry::Mode;
using Policy = TaskbarEntry::Policy;

TEST(AppWindow, AnAcceptedCloseIsToldOnce) {
    AppWindow window;
    std::vector<AppWindow*> told;
    window.willClose = [&](AppWindow* closing) { told.push_back(closing); };
    window.show();
    EXPECT_TRUE(window.close());
    // Comparing the whole vector checks both the count and the pointer: a second call for the same
    // close would fail here.
    EXPECT_EQ(told, std::vector<AppWindow*>{&window});
    EXPECT_FALSE(window.windowButtonsCenter);
}

TEST(AppWindow, TheHostFillsTheWindowWithItsView) {
    AppWindow window;
    auto* view = new QLabel("view");
    auto* host = new HeaderHostingView(view, &window);
    host->headerHeight = 40;
    host->resize(300, 200);
    EXPECT_EQ(host->rootView(), view);
    EXPECT_EQ(view->parentWidget(), host);
    // Qt holds back the resize event of a hidden widget until it is shown, so the view's size is
    // read only after this. The header height of 40 takes nothing off it: the view gets the full
    // 300 by 200.
    host->show();
    EXPECT_EQ(view->size(), QSize(300, 200));
}

TEST(WindowPresenter, PresentingRestoresAMinimisedWindowAndShowsTheApp) {
    // Starting from accessory means the regular policy seen at the end can only come from
    // present().
    TaskbarEntry::setPolicy(Policy::accessory);
    AppWindow window;
    window.showMinimized();
    WindowPresenter::present(&window);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.isMinimized());
    EXPECT_EQ(TaskbarEntry::policy(), Policy::regular);
}

class TaskbarEntryTest : public AppStateFixture {
protected:
    ~TaskbarEntryTest() override { TaskbarEntry::mode = Mode::windows; }
};

TEST_F(TaskbarEntryTest, TheModeComesFromTheSetting) {
    const auto state = make();
    struct Row {
        nlohmann::json stored;
        Mode mode;
    };
    for (const Row& row : std::vector<Row>{
             {"screen", Mode::screen}, {"always", Mode::always}, {"windows", Mode::windows}, {true, Mode::windows}}) {
        // Each row starts from a mode other than windows, so the last row passes only if load()
        // assigns windows for a stored value that is not a string, rather than leaving the mode
        // alone.
        TaskbarEntry::mode = Mode::always;
        state->settings().store().save({{"dockIcon", row.stored}});
        TaskbarEntry::load(state->settings().store());
        EXPECT_EQ(TaskbarEntry::mode, row.mode) << row.stored.dump();
    }
}

TEST_F(TaskbarEntryTest, TheRuleCountsTitledWindowsThatRemain) {
    AppWindow titled, other, minimised;
    QWidget panel(nullptr, Qt::Tool), frameless(nullptr, Qt::Window | Qt::FramelessWindowHint);
    titled.show();
    panel.show();
    frameless.show();
    minimised.showMinimized();
    struct Row {
        Mode mode;
        std::vector<QWidget*> windows;
        QWidget* closing;
        Policy policy;
    };
    // In the third row the titled window is closing, the panel is a tool window, one window has no
    // frame and the last was never shown, so none counts and the result is accessory. In the
    // fourth, the minimised window still counts. Under always, the closing of the last window
    // changes nothing.
    for (const Row& row : std::vector<Row>{
             {Mode::windows, {&titled}, nullptr, Policy::regular},
             {Mode::windows, {&titled}, &titled, Policy::accessory},
             {Mode::windows, {&titled, &panel, &frameless, &other}, &titled, Policy::accessory},  // hidden too
             {Mode::windows, {&titled, &minimised}, &titled, Policy::regular},
             {Mode::always, {&titled}, &titled, Policy::regular},
         }) {
        EXPECT_EQ(TaskbarEntry::wanted(row.mode, row.windows, row.closing), row.policy)
            << int(row.mode) << " " << row.windows.size();
    }
    titled.close();
    minimised.close();
    // The panel and the frameless window are still on screen here, yet they do not keep the policy
    // regular.
    TaskbarEntry::updateTaskbar(nullptr);
    EXPECT_EQ(TaskbarEntry::policy(), Policy::accessory);
    WindowPresenter::present(&titled);
    TaskbarEntry::updateTaskbar(nullptr);
    EXPECT_EQ(TaskbarEntry::policy(), Policy::regular);
}

}  // namespace
}  // namespace tolvex::test
