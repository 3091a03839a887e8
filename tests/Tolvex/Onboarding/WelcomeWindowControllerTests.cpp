/*
 * Drives the onboarding window headlessly through its controller and compares what it shows, saves
 * and hands over at close. Most tests open the window at a chosen mode and step, act on it, close
 * it, and then turn the event loop by hand, because the close callback arrives a turn after the
 * window has gone. The fixture's state and controller are shared by the steps of a test. The
 * controller is built from parts of the state, so a test that replaces both drops the controller
 * first. The pure rules (speech settings, default model, window size) are called directly with
 * tables of cases.
 */
#include <QScrollArea>
#include <QStyle>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "Kit/Style/SkinWindows.hpp"
#include "Tolvex/Onboarding/WelcomeFixture.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

using test::Keys;

class WelcomeController : public test::WelcomeFixture {
protected:
    // The settings and the window states as stored.
    std::map<std::string, std::string> storedBytes() const {
        // Raw file contents rather than parsed values, so a rewrite that changes formatting or key
        // order also counts as a difference.
        return {{"config.json", test::readFile(support() / "config.json")},
                {"tolvex.conf", test::readFile(dir / "config" / "tolvex.conf")}};
    }
};

// The flow is due unless the stored value is the JSON boolean true: the text "true" and the number
// 1 do not convert to it.
TEST_F(WelcomeController, OnlyTheBooleanTrueEndsTheFlow) {
    struct Case {
        const char* name;
        std::optional<nlohmann::json> welcomeDone;
        bool due;
    };
    for (const auto& c :
         {Case{"missing", std::nullopt, true}, Case{"false", false, true}, Case{"the text true", "true", true},
          Case{"the number 1", 1, true}, Case{"true", true, false}}) {
        SCOPED_TRACE(c.name);
        nlohmann::json config = nlohmann::json::object();
        // An empty optional leaves the key out altogether, which is a different case from a stored
        // false.
        if (c.welcomeDone) config["welcomeDone"] = *c.welcomeDone;
        writeConfig(config);
        auto made = make(welcomeEnvironment());
        const WelcomeWindowController welcome(made->ui(), made->settings(), made->models(), made->workspace(),
                                              made->links());
        EXPECT_EQ(welcome.isDue(), c.due);
    }
}

// With no mode chosen, the asked step is honoured only if firstStepToo is set: finish with false
// shows the mode step, finish with true shows finish. With a mode given, the asked step shows even
// when the flag is false. Online is the case that starts without wanting Whisper.
TEST_F(WelcomeController, TheWindowOpensAtTheStepItIsAskedFor) {
    struct Case {
        const char* name;
        std::optional<WelcomeMode> mode;
        WelcomeStep step;
        bool firstStepToo;
        WelcomeStep shown;
        bool wantWhisper;
    };
    for (const auto& c :
         {Case{"first start", std::nullopt, WelcomeStep::finish, false, WelcomeStep::mode, true},
          Case{"first step too", std::nullopt, WelcomeStep::finish, true, WelcomeStep::finish, true},
          Case{"online", WelcomeMode::online, WelcomeStep::languages, false, WelcomeStep::languages, false},
          Case{"local", WelcomeMode::local, WelcomeStep::models, false, WelcomeStep::models, true}}) {
        SCOPED_TRACE(c.name);
        // The controller is built on the state's parts, so it has to go before them; start() then
        // gives each case a fresh pair.
        controller.reset();
        state.reset();
        start();
        controller->show(c.mode, c.step, c.firstStepToo);
        ASSERT_NE(controller->view(), nullptr);
        EXPECT_EQ(flow().step(), c.shown);
        EXPECT_EQ(flow().choice().mode, c.mode);
        EXPECT_EQ(flow().choice().wantWhisper, c.wantWhisper);
        EXPECT_TRUE(flow().choice().wantVoice);
        EXPECT_EQ(controller->window()->windowTitle(), "Tolvex");
        controller->window()->close();
        settle();
    }
}

// The second show differs from the first in mode, step and flag, so any argument that leaked into
// the open window would fail one of the checks.
TEST_F(WelcomeController, ASecondShowKeepsTheFirstWindowItsModeAndStep) {
    open(WelcomeMode::hybrid, WelcomeStep::languages);
    QWidget* first = controller->window();
    auto* firstView = controller->view();
    controller->show(WelcomeMode::online, WelcomeStep::finish, true);
    EXPECT_EQ(controller->window(), first);
    EXPECT_EQ(controller->view(), firstView);
    EXPECT_EQ(flow().choice().mode, WelcomeMode::hybrid);
    EXPECT_EQ(flow().step(), WelcomeStep::languages);
    EXPECT_TRUE(first->isVisible());
}

// The app's own close (a quit closes every window) before the end leaves the flow due, asking nothing.
TEST_F(WelcomeController, ClosingBeforeTheEndLeavesTheFlowDueAndHandsOverNothingOneTurnLater) {
    open(std::nullopt, WelcomeStep::mode, false);
    controller->window()->close();
    // The window and view are gone as soon as close() returns, while the callback still waits for
    // the next turn.
    EXPECT_EQ(controller->window(), nullptr);
    EXPECT_EQ(controller->view(), nullptr);
    EXPECT_FALSE(config().contains("welcomeDone")) << config().dump();
    EXPECT_TRUE(closedWith.empty());
    main->drain();
    // One call with an empty key set, which is not the same as no call: the vector holds a single
    // empty Keys.
    EXPECT_EQ(closedWith, std::vector<Keys>{Keys{}});
    EXPECT_TRUE(controller->isDue());

    // Shown again, it is a fresh window at its first step.
    controller->show(std::nullopt, WelcomeStep::mode, false);
    ASSERT_NE(controller->view(), nullptr);
    EXPECT_FALSE(flow().choice().mode);
}

TEST_F(WelcomeController, KeysSavedOnTheWayAreHandedOverAtCloseAndThenForgotten) {
    open(std::nullopt, WelcomeStep::mode, false);
    // Set by hand, in place of a step that saved this key.
    controller->changed = {"localLlmModel"};
    controller->window()->close();
    main->drain();
    EXPECT_EQ(closedWith, std::vector<Keys>{Keys{"localLlmModel"}});
    // Cleared once handed over, so that a later close does not report the same keys again.
    EXPECT_TRUE(controller->changed.empty());
}

TEST_F(WelcomeController, ASnapshotRunLeavesTheFlowDue) {
    switches({{"TOLVEX_SNAPSHOT", dir.path().string()}});
    writeConfig({{"uiLanguage", "en"}});
    std::filesystem::create_directories(dir / "config");
    std::ofstream(dir / "config" / "tolvex.conf") << "[MainWindow]\nroute=translate\n";
    // Taken after both files are written and before the window opens, so the comparison covers the
    // whole run.
    const auto before = storedBytes();
    open(std::nullopt, WelcomeStep::mode, false);
    controller->window()->close();
    main->drain();
    // Both are destroyed before the files are read again, so anything written on destruction is
    // caught as well.
    controller.reset();
    state.reset();
    EXPECT_EQ(storedBytes(), before);
    EXPECT_EQ(closedWith.size(), 1U);
    // The due check runs without the snapshot switch, as a normal start would, on the files the
    // snapshot run left.
    switches({});
    const auto made = make(welcomeEnvironment());
    const WelcomeWindowController welcome(made->ui(), made->settings(), made->models(), made->workspace(),
                                          made->links());
    EXPECT_TRUE(welcome.isDue());
}

TEST_F(WelcomeController, AControllerGoneBeforeTheNextTurnTellsNobody) {
    open(std::nullopt, WelcomeStep::mode, false);
    controller->window()->close();
    // Falls between the close and the turn that would deliver the callback, so the pending call
    // must not outlive its controller.
    controller.reset();
    main->drain();
    EXPECT_TRUE(closedWith.empty());
}

// Whole maps are compared, so a key too many fails just like a missing one. Only online looks at
// the two Whisper flags: if it is neither wanted nor installed, dictation goes to the cloud and is
// switched on; either flag alone leaves the dictation keys out.
TEST_F(WelcomeController, EachModeImpliesItsSpeechSettings) {
    // Every feature follows the choice: nothing keeps a default that says otherwise.
    const SettingsMap hybrid{
        {"apiProvider", "local"},         {"assistProvider", "default"},       {"dictationProvider", "default"},
        {"interpreterProvider", "local"}, {"interpreterAsrProvider", "local"}, {"interpreterTtsProvider", "local"}};
    SettingsMap local = hybrid;
    local["dictationAsrProvider"] = "local";
    SettingsMap online{{"interpreterProvider", "cloud:tolvex"}, {"interpreterAsrProvider", "cloud"},
                       {"interpreterTtsProvider", "local"},     {"apiProvider", "cloud"},
                       {"activeCloudPreset", "tolvex"},         {"assistProvider", "default"},
                       {"dictationProvider", "default"}};
    SettingsMap onlineCloudDictation = online;
    onlineCloudDictation["dictationAsrProvider"] = "cloud";
    onlineCloudDictation["dictationEnabled"] = true;
    struct Case {
        WelcomeMode mode;
        bool wantWhisper, installed;
        SettingsMap patch;
    };
    for (const auto& c :
         {Case{WelcomeMode::local, false, false, local}, Case{WelcomeMode::local, true, true, local},
          Case{WelcomeMode::online, true, false, online}, Case{WelcomeMode::online, false, true, online},
          Case{WelcomeMode::online, false, false, onlineCloudDictation},
          Case{WelcomeMode::hybrid, false, false, hybrid}, Case{WelcomeMode::hybrid, true, true, hybrid}}) {
        SCOPED_TRACE(std::string(rawValue(c.mode)) + " " + std::to_string(c.wantWhisper) + std::to_string(c.installed));
        EXPECT_EQ(WelcomeModes::speechSettings(c.mode, c.wantWhisper, c.installed), c.patch);
    }
    // Seven online keys plus the two for dictation.
    EXPECT_EQ(onlineCloudDictation.size(), 9U);
}

TEST_F(WelcomeController, TheDefaultLocalModelIsTheFirstFitForEveryTask) {
    const auto model = [](std::string id, std::map<std::string, std::string> quality) {
        LocalLlmModel made;
        made.id = std::move(id);
        made.quality = std::move(quality);
        return made;
    };
    // The "standard" style still counts as a fit, since the model with these values is chosen.
    const std::map<std::string, std::string> all{
        {"grammar", "good"}, {"style", "standard"}, {"completion", "good"}, {"translation", "good"}};
    auto noStyle = all;
    noStyle["style"] = "none";
    // A task without an entry, unlike noStyle, where the entry is there and says "none".
    auto missingTask = all;
    missingTask.erase("completion");
    struct Case {
        const char* name;
        std::vector<LocalLlmModel> models;
        std::optional<std::string> chosen;
    };
    // In "first fit", a is passed over for its "none" and b wins over the equal c by order. In the
    // last case b is chosen although it lacks a completion entry; of these cases only the empty
    // catalogue gives no model.
    for (const auto& c : {Case{"empty", {}, std::nullopt},
                          Case{"first fit", {model("a", noStyle), model("b", all), model("c", all)}, "b"},
                          Case{"none fits", {model("a", noStyle), model("b", missingTask)}, "b"}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WelcomeChoice::defaultLocalModel(LocalLlmCatalog(c.models)), c.chosen);
    }
}

TEST_F(WelcomeController, TheShippedCatalogueGivesItsModelAndAnEmptyOneNothing) {
    open(WelcomeMode::local, WelcomeStep::mode);
    EXPECT_EQ(flow().choice().wantLocal, std::set<std::string>{modelId});
    controller->window()->close();
    settle();

    auto root = sharedRoot();
    root["localLlm"]["LOCAL_LLM_MODELS"] = nlohmann::json::array();
    auto environment = welcomeEnvironment();
    environment.shared = sharedOf(root);
    controller.reset();
    // Put in place before open(), so the second window works from the catalogue without models.
    state = make(std::move(environment));
    open(WelcomeMode::local, WelcomeStep::mode);
    EXPECT_TRUE(flow().choice().wantLocal.empty());
    EXPECT_TRUE(flow().fetch().pending().local.empty());
    // The translation row has nothing to show but a size of zero.
    EXPECT_EQ(flow().statuses().rowStatus(ModelEngine::translation), WelcomeRowStatus{});
}

// A skin change discards the progress made in the view: the chosen mode and the step both return
// to where the window was opened.
TEST_F(WelcomeController, ANewSkinBuildsTheViewAgainFromItsFirstValues) {
    open(std::nullopt, WelcomeStep::mode, false);
    ASSERT_TRUE(click("welcome.mode.hybrid"));
    ASSERT_TRUE(click("welcome.continue"));
    ASSERT_EQ(flow().step(), WelcomeStep::languages);
    state->ui().skin.set(Skin::graphite);
    settle();
    EXPECT_EQ(flow().step(), WelcomeStep::mode);
    EXPECT_FALSE(flow().choice().mode);
}

// The frame takes 4 pixels of width and 40 of height. At 1280 x 720 that leaves 1276 x 680: the
// height is below the usual 780, so the 14 of the scroll bar is added to the usual 1200, giving
// 1214 x 680. At 1210 x 720 the same 1214 is cut to the 1206 available. At 1920 x 1040 the full
// height fits, so no scroll bar width is added.
TEST_F(WelcomeController, TheWindowFitsSmallScreensAndKeepsItsSizeWhereItFits) {
    struct Case {
        const char* name;
        QRect available;
        QSize size;
    };
    const QMargins frame(2, 38, 2, 2);
    for (const auto& c : {Case{"1366 x 768 with a panel", QRect(0, 27, 1366, 741), QSize(1214, 701)},
                          Case{"1280 x 720", QRect(0, 0, 1280, 720), QSize(1214, 680)},
                          Case{"1210 x 720", QRect(0, 0, 1210, 720), QSize(1206, 680)},
                          Case{"1024 x 600", QRect(0, 0, 1024, 600), QSize(1020, 560)},
                          Case{"1920 x 1080", QRect(0, 0, 1920, 1040), QSize(1200, 780)}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WelcomeWindowController::fitted(c.available, frame, 14), c.size);
    }
}

TEST_F(WelcomeController, EveryStepsMainButtonIsFullyInTheWindowOnASmallScreen) {
    struct Case {
        const char* name;
        QRect available;
    };
    const QMargins frame(2, 38, 2, 2);
    // Taken from the running style, because the real scroll area is measured here, unlike the
    // fixed 14 of the size test.
    const auto scrollBar = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    serveAll();
    for (const auto& c :
         {Case{"1366 x 768 with a panel", QRect(0, 27, 1366, 741)}, Case{"1280 x 720", QRect(0, 0, 1280, 720)},
          Case{"1920 x 1080 at scale 2, with a panel", QRect(0, 14, 960, 526)}}) {
        for (const auto step : welcomeSteps) {
            SCOPED_TRACE(std::string(c.name) + ", step " + std::to_string(static_cast<int>(step)));
            open(WelcomeMode::hybrid, step);
            QWidget* window = controller->window();
            // Sized by hand for the screen of the case, whatever display the test runs on. The
            // scale 2 case leaves 956 x 486.
            window->resize(WelcomeWindowController::fitted(c.available, frame, scrollBar));
            // A step whose downloads report builds its footer again; the new one shows at the next turn.
            QAbstractButton* main = nullptr;
            // The button is looked up again on each pass, since a pointer from an earlier pass may
            // belong to a footer that has been replaced.
            ASSERT_TRUE(pump([&] {
                main = find<QAbstractButton>(step == WelcomeStep::finish ? "welcome.openApp" : "welcome.continue");
                return main && main->isVisible();
            }));
            const QRect onWindow(main->mapTo(window, QPoint(0, 0)), main->size());
            EXPECT_TRUE(window->rect().contains(onWindow))
                << onWindow.x() << "," << onWindow.y() << " " << onWindow.width() << "x" << onWindow.height();
            // The steps that do not fit scroll above the footer, never under it.
            auto* scroll = window->findChild<QScrollArea*>();
            ASSERT_NE(scroll, nullptr);
            // Compares the scroll area's bottom edge with the button's top, both in window
            // coordinates; touching is allowed.
            EXPECT_LE(scroll->mapTo(window, QPoint(0, scroll->height())).y(), onWindow.top());
            // A show on an open window keeps its old step, so this one has to close before the
            // next step is opened.
            controller->window()->close();
            settle();
        }
    }
}

}  // namespace
}  // namespace tolvex
