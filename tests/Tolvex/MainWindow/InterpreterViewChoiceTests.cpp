// The interpreter's choice of view in the app as it starts: the real shell's start-up over a test environment,
// the real main window and the app's own teleprompter offscreen, over an interpreter that starts listening at once.
#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include "InterpreterPage/InterpreterPage.hpp"
#include "InterpreterPage/LiveScreen.hpp"
#include "InterpreterPage/RadioCard.hpp"
#include "Kit/A/AButton.hpp"
#include "MainWindowAppFixture.hpp"
#include "Teleprompter/TeleprompterController.hpp"

namespace tolvex::test {
namespace {

using Status = InterpreterService::Status;

class ListeningInterpreter final : public FakeInterpreter {
public:
    using FakeInterpreter::FakeInterpreter;
    void start(std::optional<std::string>, std::optional<std::string>, std::optional<std::string>) override {
        setStatus(Status::starting);
        setStatus(Status::listening);
    }
};

class InterpreterViewChoice : public MainWindowAppFixture {
protected:
    InterpreterViewChoice() {
        makeInterpreter = [this](AppState& state) { return std::make_unique<ListeningInterpreter>(state, steps); };
    }

    InterpreterPage* page() const { return view() ? qobject_cast<InterpreterPage*>(view()->content()) : nullptr; }
    // The main window is up and shows the interpreter page.
    bool pageShown() const {
        const QWidget* window = mainWindow->window();
        return window && window->isVisible() && page() && page()->isVisible();
    }
    // A control on the page as it is now: its parts are built again after changes, the old ones hidden.
    template <class Control>
    Control* control(const char* name) {
        settle();
        if (page())
            for (auto* shown : page()->findChildren<Control*>(name))
                if (shown->isVisible()) return shown;
        return nullptr;
    }
    // Clicks inside the control's padding, away from its middle, where a card may hold a control of its own.
    void click(QWidget* control, QPoint at = QPoint(6, 6)) { QTest::mouseClick(control, Qt::LeftButton, {}, at); }
    std::optional<std::string> chosen() { return app().settings().store().string("interpreterView"); }
};

TEST_F(InterpreterViewChoice, TheTeleprompterTakesThePlaceOfTheMainWindowAndHandsItBack) {
    openOn(WorkspacePage::interpreter);
    ASSERT_TRUE(pageShown());
    auto& teleprompter = dynamic_cast<TeleprompterController&>(*app().links().teleprompter);
    const auto panelShown = [&] { return teleprompter.panel && teleprompter.panel->isVisible(); };

    // The user picks the teleprompter on the start screen and begins: the panel takes the main window's place.
    auto* card = control<RadioCard>("ws.view.teleprompter");
    ASSERT_TRUE(card);
    click(card);
    EXPECT_EQ(chosen(), "teleprompter");
    auto* begin = control<AButton>("interp.start");
    ASSERT_TRUE(begin);
    click(begin, begin->rect().center());
    ASSERT_TRUE(until(panelShown));
    EXPECT_FALSE(mainWindow->window()->isVisible());

    // The panel's close button brings the main window back on its interpreter page.
    auto* close = teleprompter.panel->findChild<QAbstractButton*>("tp.close");
    ASSERT_TRUE(close);
    close->click();
    settle();
    EXPECT_TRUE(until([&] { return pageShown(); }));
    EXPECT_EQ(teleprompter.panel, nullptr);
    EXPECT_EQ(chosen(), "window");

    // The live control bar's key for the teleprompter puts the panel up again.
    QWidget* window = mainWindow->window();
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_2, Qt::ControlModifier);
    settle();
    EXPECT_TRUE(panelShown());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(chosen(), "teleprompter");

    // With the choice kept, the interpreter's hotkey keeps the panel up and the main window away.
    hotkeys.actions.at("interpreterHotkey")();
    settle();
    EXPECT_TRUE(panelShown());
    EXPECT_FALSE(mainWindow->window() && mainWindow->window()->isVisible());
    EXPECT_EQ(chosen(), "teleprompter");
}

}  // namespace
}  // namespace tolvex::test
