/*
 * Runs the shell against recording fakes and checks what a settings save, a start and a permission
 * request make it do. The fakes add a line to the shared steps list when the shell calls them, and
 * the tests compare that list, or the part of it they care about, with an expected one. Work the
 * shell puts on the main queue waits until main->drain(), which lets a test tell what ran inside a
 * call from what was put off. Several tests loop over a table of cases and clear steps or reset
 * the shell in between, so that one case cannot leak into the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "Onboarding/WelcomeWindowController.hpp"
#include "SettingsWindow/SettingsWindowController.hpp"
#include "Tolvex/Shell/ShellFixture.hpp"

namespace tolvex {
namespace {

using test::Steps;

class AppShellSettingsTest : public test::ShellFixture {
protected:
    // The steps that start with one of the prefixes.
    Steps only(std::initializer_list<std::string> prefixes) const {
        Steps kept;
        // Keeps order and repeats, so the result can still be compared as a sequence. A short
        // prefix such as "bind" takes in the hotkey steps whatever accelerator follows.
        std::copy_if(steps.begin(), steps.end(), std::back_inserter(kept), [&](const std::string& step) {
            return std::any_of(prefixes.begin(), prefixes.end(), [&](const auto& p) { return step.starts_with(p); });
        });
        return kept;
    }
};

TEST_F(AppShellSettingsTest, ASaveRunsItsStepsInOrderAndRebindsEveryHotkey) {
    writeConfig({{"welcomeDone", true}, {"grammarHotkey", 5}});
    launch();
    shell->settingsSaved({"historyDays"});
    // Compared as a whole, so an added, missing or moved step fails the test, and launch() has to
    // leave steps empty. Pruning is there because historyDays is among the changed keys. The old
    // hotkeys are released before the seven binds. The config stores only grammarHotkey; the other
    // accelerators appear without a stored value.
    const Steps expected{
        "pruneHistory",
        "reloadLocale",
        "settingsVersion",
        "installMenu",
        "rebuild",
        "releaseAll",
        "startWatcher",
        "bind dictationHotkey CommandOrControl+Shift+Space",  // bound while dictation cannot start, to say why
        "bind hotkey CommandOrControl+Alt+Y",
        "bind grammarHotkey ",  // not text: read as none, which binds nothing
        "bind inlineCheckHotkey CommandOrControl+Alt+P",
        "bind inlineCompleteHotkey CommandOrControl+Alt+C",
        "bind interpreterHotkey CommandOrControl+Alt+I",
        "bind interpreterMuteHotkey CommandOrControl+Alt+M",
        "syncSettings",
        "ensureSpeechDetector",
    };
    EXPECT_EQ(steps, expected);
}

TEST_F(AppShellSettingsTest, TheChangedKeysDecideThePruningTheWarmUpAndTheLocalServer) {
    struct Case {
        const char* what;
        std::set<std::string> keys;
        bool dictationAvailable;
        bool serverRuns;
        Steps expected;  // the steps named below, with "--" where the main queue runs
    };
    launch();
    // One shell serves the whole table. Naming localLlmIdleMinutes makes the shell ask whether the
    // local server runs, and it is touched only if the answer is yes: a changed idle time must not
    // start a stopped server.
    for (const auto& c : {
             Case{"no key", {}, false, false, {"bind dictationHotkey", "--"}},
             Case{"historyDays", {"historyDays"}, false, true, {"pruneHistory", "bind dictationHotkey", "--"}},
             Case{"dictation switched on",
                  {"dictationEnabled"},
                  true,
                  false,
                  {"bind dictationHotkey", "warmUpDictation", "--"}},
             Case{"a stopped server stays stopped",
                  {"localLlmIdleMinutes"},
                  false,
                  false,
                  {"bind dictationHotkey", "--", "localServerRunning"}},
             Case{"a running server is touched",
                  {"localLlmIdleMinutes"},
                  false,
                  true,
                  {"bind dictationHotkey", "--", "localServerRunning", "touchLocalServer"}},
         }) {
        SCOPED_TRACE(c.what);
        steps.clear();
        dictation->available = c.dictationAvailable;
        localServerRuns = c.serverRuns;
        shell->settingsSaved(c.keys);
        // The marker splits the list: what stands before it ran inside settingsSaved, what stands
        // after it waited for the main queue.
        steps.push_back("--");
        main->drain();
        // The bind of the dictation hotkey stays in as a fixed point: pruning has to come before
        // it and the warm-up after it.
        Steps named =
            only({"pruneHistory", "bind dictationHotkey", "warmUpDictation", "localServer", "touchLocal", "--"});
        // Cuts the accelerator off, so that the table does not depend on which keys are set.
        for (auto& step : named)
            if (step.starts_with("bind dictationHotkey")) step = "bind dictationHotkey";
        EXPECT_EQ(named, c.expected);
    }
}

TEST_F(AppShellSettingsTest, TheVoiceServerGetsTheIdleMinutesClamped) {
    launch();
    VoicegenServer& voice = shell->state()->models().supertonic();
    struct Case {
        nlohmann::json stored;
        int handed;
    };
    // 20'000 is cut to 10'080, text that is no number gives 10, -7 is raised to -1, and 45 lies in
    // the range and passes unchanged.
    for (const auto& c : {Case{20'000, 10'080}, Case{"soon", 10}, Case{-7, -1}, Case{45, 45}}) {
        SCOPED_TRACE(c.stored.dump());
        shell->state()->settings().store().save({{"supertonicIdleMinutes", c.stored}});
        // No case expects 0, so it shows both that settingsSaved itself hands nothing over and
        // that the value read after the drain is not left from the case before.
        voice.setIdleMinutes(0);
        shell->settingsSaved({"supertonicIdleMinutes"});
        EXPECT_EQ(voice.idleMinutes(), 0) << "handed over later, on the main queue";
        main->drain();
        EXPECT_EQ(voice.idleMinutes(), c.handed);
    }
}

TEST_F(AppShellSettingsTest, HotkeysRouteToTheirActionsAndHoldTheShellWeakly) {
    launch();
    dictation->available = false;  // the press still reaches the dictation, which says what is missing
    // The mute hotkey acts on the current state: with the input muted, its press has to unmute.
    interpreter->inputMuted.set(true);
    shell->applySettings();
    struct Case {
        const char* name;
        std::string step;
    };
    for (const auto& c : {Case{"dictationHotkey", "dictation toggle"}, Case{"hotkey", "quickTranslate"},
                          Case{"grammarHotkey", "grammar"}, Case{"interpreterMuteHotkey", "unmute"}}) {
        SCOPED_TRACE(c.name);
        steps.clear();
        // Calling the kept action stands for the key press.
        hotkeys.actions.at(c.name)();
        EXPECT_EQ(steps, Steps{c.step});
    }
    EXPECT_EQ(hotkeys.actions.size(), 7u);
    // This copy outlives the shell, as a press already under way might. Run after the reset it has
    // to do nothing: an action with a plain pointer would reach into a destroyed shell, and one
    // that owned the shell would keep it alive.
    const auto action = hotkeys.actions.at("hotkey");
    shell.reset();
    // Cleared after the reset, so that steps recorded while the shell goes away do not count as
    // the action's.
    steps.clear();
    action();
    EXPECT_TRUE(steps.empty());
}

TEST_F(AppShellSettingsTest, APausedCentreLosesItsKeptBindingsAndOneFailedBindingStopsNoOther) {
    launch();
    shell->state()->settings().store().save({{"hotkey", "Nonsense+"}});
    hotkeys.pause();
    // The qualified call goes to the base class's bind, past the one that records, so this binding
    // is kept by the paused centre without adding to the seven "bind" steps counted below.
    hotkeys.HotkeyCenter::bind("hotkey", "CommandOrControl+K", [] {});
    ASSERT_EQ(hotkeys.pausedBindings().size(), 1u);
    shell->applySettings();
    // Had the kept binding survived, the old CommandOrControl+K would still be waiting beside the
    // accelerators from the settings.
    EXPECT_TRUE(hotkeys.pausedBindings().empty());
    EXPECT_EQ(hotkeys.problems(), (std::map<std::string, std::string>{{"hotkey", "invalid"}}));
    EXPECT_EQ(only({"bind"}).size(), 7u);
    // The mute hotkey is bound last and the broken "hotkey" second, so its action proves that the
    // binding went on after the failure.
    EXPECT_TRUE(hotkeys.actions.contains("interpreterMuteHotkey"));
}

TEST_F(AppShellSettingsTest, DictationLanguagesComeFromTheSystemOnFirstUse) {
    struct Case {
        const char* what;
        nlohmann::json config;
        std::optional<std::string> snapshot;
        nlohmann::json expected;               // the four keys afterwards; null for not stored
        const char* messages = "en_US.UTF-8";  // the system's second language
    };
    const auto four = [](nlohmann::json dictation, nlohmann::json extra, nlohmann::json target,
                         nlohmann::json interpreter) {
        return nlohmann::json{{"dictationLanguage", dictation},
                              {"dictationExtraLanguages", extra},
                              {"targetLanguage", target},
                              {"interpreterTargetLang", interpreter}};
    };
    // LC_ALL gives the spoken language, de, and LC_MESSAGES the second one. With uk_UA the extra
    // language and both targets become uk. With de_AT the second language is German again, so the
    // extra list is stored empty and the targets fall back to en. A stored dictationLanguage stops
    // the whole step, while a stored targetLanguage keeps just its own value.
    for (const auto& c : {
             // Never into the language the user speaks: into their other one, else English.
             Case{"first use", nlohmann::json::object(), std::nullopt, four("de", {"en"}, "en", "en"), "en_US.UTF-8"},
             Case{"another language", nlohmann::json::object(), std::nullopt, four("de", {"uk"}, "uk", "uk"),
                  "uk_UA.UTF-8"},
             Case{"one language", nlohmann::json::object(), std::nullopt,
                  four("de", nlohmann::json::array(), "en", "en"), "de_AT.UTF-8"},
             Case{"a stored target stays", {{"targetLanguage", "fr"}}, std::nullopt, four("de", {"en"}, "fr", "en")},
             Case{"a stored language stays",
                  {{"dictationLanguage", "es"}},
                  std::nullopt,
                  four("es", nullptr, nullptr, nullptr)},
             Case{"the harness resolves nothing", nlohmann::json::object(), "/tmp/shots",
                  four(nullptr, nullptr, nullptr, nullptr)},
         }) {
        SCOPED_TRACE(c.what);
        // Languages stored by the previous case's start would count as already chosen.
        std::filesystem::remove(support() / "config.json");
        writeConfig(c.config);
        // Read from the environment only: the process's own locale stays as it is.
        switches({{"LANGUAGE", std::nullopt},
                  {"LC_ALL", "de_DE.UTF-8"},
                  {"LC_MESSAGES", c.messages},
                  {"LANG", std::nullopt}});
        snapshot = c.snapshot;
        launch();
        const auto stored = config();
        for (const auto& [key, value] : c.expected.items()) {
            // A key that is absent reads as null, the table's sign for not stored. The check comes
            // first because a const json object must not be indexed with a key it lacks.
            EXPECT_EQ(stored.contains(key) ? stored[key] : nullptr, value) << key;
        }
        shell.reset();
    }
}

TEST_F(AppShellSettingsTest, APermissionIsAskedForOnlyWhenNothingElseAsksForIt) {
    writeConfig({{"welcomeDone", true}});
    launch();
    bool trusted = false;
    // Reads the local variable by reference, so changing trusted below changes the system's answer
    // without a new launch.
    TextSystem::system.isTrusted = [&] { return trusted; };
    shell->permissionNeeded();
    shell->permissionNeeded();
    EXPECT_EQ(steps, (Steps{"requestTrust", "requestTrust"})) << "asked each time while not trusted";

    steps.clear();
    trusted = true;
    shell->permissionNeeded();
    shell->permissionNeeded();
    // Two calls give one request and one opening of the settings; asking on each call would show
    // as a second requestListenAccess.
    EXPECT_EQ(steps, (Steps{"requestListenAccess", "show settings permissions"})) << "input monitoring once per run";
}

TEST_F(AppShellSettingsTest, APermissionIsNotAskedForWhileTheWelcomeIsDueOrAccessIsThere) {
    struct Case {
        const char* what;
        bool welcomeDone;
        bool granted;
        std::optional<std::string> snapshot;
    };
    for (const auto& c : {Case{"welcome due", false, false, std::nullopt}, Case{"granted", true, true, std::nullopt},
                          Case{"harness", true, false, "/tmp/shots"}}) {
        SCOPED_TRACE(c.what);
        writeConfig({{"welcomeDone", c.welcomeDone}});
        listenGranted = c.granted;
        snapshot = c.snapshot;
        launch();
        TextSystem::system.isTrusted = [] { return false; };
        // Made only while the welcome is due, when even missing trust must not prompt. With the
        // welcome done, missing trust is a reason to ask, as the test above shows.
        if (!c.welcomeDone) shell->permissionNeeded();
        TextSystem::system.isTrusted = [] { return true; };
        shell->permissionNeeded();
        EXPECT_EQ(steps, Steps{});
        shell.reset();
    }
}

}  // namespace
}  // namespace tolvex
