// The interpreter's own window on the desktop, as a person uses it: a real run on a microphone of the private sound
// server, started and stopped with the window's buttons, its translations read in the window, the window closed with
// the window manager's close button. On the folder's one desktop with openbox, made in its main.
#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "Concurrency/MainQueue.hpp"
#include "Dictation/X11PanelWindow.hpp"
#include "InterpreterKit/InterpreterView.hpp"
#include "InterpreterKit/TranscriptRow.hpp"
#include "InterpreterWindow/InterpreterFooter.hpp"
#include "InterpreterWindow/InterpreterWindowController.hpp"
#include "InterpreterWindow/InterpreterWindowView.hpp"
#include "InterpreterWindow/TranscriptView.hpp"
#include "Kit/DS/DSButton.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Kit/Text/KitText.hpp"
#include "State/QtMainQueue.hpp"
#include "Storage/InterpreterSessionStore.hpp"
#include "Tolvex/InterpreterService/InterpreterEndToEnd.hpp"
#include "support/DesktopUser.hpp"
#include "support/qt/XView.hpp"

// Last: X's macros (None, Success) would break the headers above.
#include <X11/X.h>
#include <X11/Xatom.h>

namespace tolvex::test {

namespace {

using namespace std::chrono_literals;
// Xlib's macro takes the service's own name for it, in a batch after a file that includes Xlib.
using RunStatus = std::remove_cvref_t<decltype(std::declval<InterpreterService>().status())>;

const std::vector<SpokenSentence> twoSentences = {
    {"The weather is fine today.", "Сегодня хорошая погода."},
    {"Tomorrow we are going to travel to the mountains.", "Завтра мы поедем в горы."},
};
const std::vector<std::string> translations = {twoSentences[0].translation, twoSentences[1].translation};

// The window over the real service on a microphone "mic" that hears sink "two", English into Russian, the voice on,
// every session saved with its audio; the main queue is Qt's, as in the app.
class InterpreterWindowEndToEnd : public InterpreterEndToEnd {
protected:
    InterpreterWindowEndToEnd() : InterpreterEndToEnd(twoSentences) {
        pulse.pactl({"load-module", "module-remap-source", "master=two.monitor", "source_name=mic"});
        MainQueue::install(std::make_shared<QtMainQueue>());
        build({{"interpreterTtsEnabled", true},
               {"interpreterProvider", "local"},
               {"interpreterSaveSessions", true},
               {"interpreterRecordAudio", true},
               {"interpreterOneChoiceOnce", true},
               {"interpreterSource", "mic:mic"},
               {"interpreterSourceLang", "en"},
               {"interpreterTargetLang", "ru"}},
              true);
        // Recognition runs locally; the translations go to the cloud stand-in, as a development run forces them (a
        // local choice stays local).
        service->debugProvider.set("cloud");
        controller = std::make_unique<InterpreterWindowController>(*state, *service, *service, service->speech(),
                                                                   service->liveSession());
        controller->defaultsFile = dir / "defaults.ini";
    }
    ~InterpreterWindowEndToEnd() override {
        controller.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void serve() override { QTest::qWait(1); }

    // A widget of the window as it stands: rows a change replaced go at the loop's next turn.
    template <class T>
    T* find(const char* name) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return controller->window() ? controller->window()->findChild<T*>(name) : nullptr;
    }

    // The user clicks the middle of the window's button of this name, where the X server has it on the screen.
    void press(const char* name) {
        const QWidget* button = find<DSButton>(name);
        ASSERT_TRUE(button && button->isVisible() && button->isEnabled()) << name;
        const QPoint at = display.origin(window) + button->mapTo(controller->window(), button->rect().center());
        user.click(at.x(), at.y());
    }

    // The translations the transcript's rows show, top down.
    std::vector<std::string> shownTranslations() const {
        std::vector<std::string> shown;
        for (const TranscriptRow* row : controller->view()->transcript()->rows())
            shown.push_back(row->translation().document().toPlainText().toStdString());
        return shown;
    }

    // The translations of the last session as its file holds them.
    std::vector<std::string> savedTranslations() const {
        const auto id = state->settings().store().string("interpreterLastSessionId");
        const auto saved = id ? InterpreterSessionStore(dir / "sessions").get(*id) : std::nullopt;
        std::vector<std::string> found;
        if (saved)
            for (const auto& sentence : saved->sentences) found.push_back(sentence.translation);
        return found;
    }

    bool onTopEverywhere() const {
        const auto states = display.states(window);
        return std::ranges::find(states, "_NET_WM_STATE_ABOVE") != states.end() &&
               display.items(window, "_NET_WM_DESKTOP", XA_CARDINAL) == std::vector<unsigned long>{allDesktops};
    }

    std::string heard() { return find<KitLabel>("interp.footer.heard")->text(); }

    bool listening() const { return service->status() == RunStatus::listening && service->micRunning(); }

    std::unique_ptr<InterpreterWindowController> controller;
    XView display;
    DesktopUser user;
    unsigned long window = 0;
};

TEST_F(InterpreterWindowEndToEnd, ARunStartedInTheWindowShowsItsTranslationsIsSavedAndEndsWhenTheWindowCloses) {
    ASSERT_TRUE(state->models().supertonicModels().isInstalled());
    const auto files = spoken();
    controller->open();
    ASSERT_TRUE(runUntil([&] { return X11PanelWindow::viewable(controller->window()); }));
    window = controller->window()->winId();
    // The window manager has taken the window in once it keeps it above on every desktop.
    ASSERT_TRUE(runUntil([&] {
        return onTopEverywhere() && controller->window()->isActiveWindow() && find<DSButton>("interp.start");
    })) << testing::PrintToString(display.states(window));
    EXPECT_EQ(service->status(), RunStatus::idle);

    press("interp.start");
    ASSERT_TRUE(runUntil([&] { return listening(); })) << service->message().value_or("");
    EXPECT_TRUE(runUntil([&] { return find<DSButton>("interp.stop") && heard().starts_with("English"); })) << heard();
    EXPECT_TRUE(onTopEverywhere());

    ASSERT_TRUE(playApart(files, "two", 3));
    EXPECT_TRUE(runUntil(
        [&] {
            return done().size() == 2 && !service->working() && !service->speech().working() &&
                   !service->speech().speaking() && shownTranslations() == translations;
        },
        90s))
        << "done " << done().size() << ", recognitions " << recognitions() << ", shown "
        << testing::PrintToString(shownTranslations()) << ", message " << service->message().value_or("");
    EXPECT_TRUE(heard().starts_with("English")) << heard();

    press("interp.stop");
    ASSERT_TRUE(runUntil([&] { return service->status() == RunStatus::idle && !service->running(); }, 60s));
    EXPECT_TRUE(runUntil([&] { return find<DSButton>("interp.start") && !find<DSButton>("interp.stop"); }));
    EXPECT_TRUE(find<FooterMark>("interp.footer.saved")->on());
    EXPECT_TRUE(runUntil([&] { return savedTranslations() == translations; }))
        << testing::PrintToString(savedTranslations());

    // A second run listens when the window manager's close button is pressed.
    press("interp.start");
    ASSERT_TRUE(runUntil([&] { return listening() && pulse.records(getpid()); })) << service->message().value_or("");
    display.askToClose(window);
    ASSERT_TRUE(runUntil([&] { return controller->window() == nullptr; }));
    EXPECT_TRUE(runUntil([&] { return !service->running() && !pulse.records(getpid()); }))
        << "status " << int(service->status());
    EXPECT_EQ(service->status(), RunStatus::idle);
    // The session is saved: its transcript stays for the next window.
    EXPECT_EQ(done().size(), 2u);
    controller->open();
    ASSERT_TRUE(controller->view());
    EXPECT_EQ(shownTranslations(), translations);
}

}  // namespace

}  // namespace tolvex::test
