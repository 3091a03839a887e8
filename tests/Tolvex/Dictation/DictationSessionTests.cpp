/*
 * Checks what a dictation session settles at its start: the languages, the draft language of the
 * preview and the recogniser, and that the recogniser is given back at the end. The settings are
 * written first, because a session takes its choices from them when the press starts it. Shell
 * scripts stand in for whisper-server, and a scripted recogniser stands in where answers matter. A
 * local server is borrowed from the pool, so the tests compare the session's server, the preview
 * and the pool's use with each other.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Recognition/CloudSpeechRecognizer.hpp"
#include "Recognition/WhisperServer.hpp"
#include "Recognition/WhisperServerPool.hpp"
#include "State/AppState.hpp"
#include "Tolvex/Dictation/RecognitionFixture.hpp"

namespace tolvex::test {
namespace {

// A failed ASSERT in press() leaves press() and not the test, so the checks after it still run and
// may fail as a consequence.
class SessionStart : public RecognitionFixture {
protected:
    // A whisper-server that runs but never answers, or one that exits at once.
    void standInServer(bool exits) {
        const auto program = helpers / "whisper-server";
        // The stream is a temporary that closes at the end of the statement, so the script is
        // complete and no longer open for writing when it is run. With exec the sleep takes the
        // shell's place, and stopping the process leaves no sleep behind.
        std::ofstream(program) << (exits ? "#!/bin/sh\nexit 3\n" : "#!/bin/sh\nexec sleep 60\n");
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    }
    void press() {
        service->toggle(std::nullopt);
        ASSERT_TRUE(recording());
    }
};

TEST_F(SessionStart, Languages) {
    struct Case {
        std::string name;
        nlohmann::json settings;
        std::string main;
        std::vector<std::string> extras;
    };
    // In these tables braces around "en" make a list of one text, while a bare "en" is a text and
    // is ignored as extras. One item of another type discards the whole list: "en" with 5 gives no
    // extras, not "en" alone. Without a definite main language the extras are dropped too.
    const std::vector<Case> cases = {
        {"not set", {}, "auto", {}},
        {"empty", {{"dictationLanguage", ""}, {"dictationExtraLanguages", {"en"}}}, "auto", {}},
        {"auto", {{"dictationLanguage", "auto"}, {"dictationExtraLanguages", {"en"}}}, "auto", {}},
        {"not a text", {{"dictationLanguage", 7}}, "auto", {}},
        {"main alone", {{"dictationLanguage", "de"}}, "de", {}},
        {"extras of another type", {{"dictationLanguage", "de"}, {"dictationExtraLanguages", "en"}}, "de", {}},
        {"extras without empty texts and main, repeats kept",
         {{"dictationLanguage", "de"}, {"dictationExtraLanguages", {"en", "", "de", "en"}}},
         "de",
         {"en", "en"}},
        {"extras with an item not a text",
         {{"dictationLanguage", "de"}, {"dictationExtraLanguages", {"en", 5}}},
         "de",
         {}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        clean();
        // Empty braces make a null value, which stands for settings never written, so there is
        // nothing to save for that row.
        if (!test.settings.is_null()) state->settings().store().save(test.settings);
        const auto languages = service->recognition().languages();
        EXPECT_EQ(languages.main, test.main);
        EXPECT_EQ(languages.extras, test.extras);
    }
}

TEST_F(SessionStart, KnownLanguages) {
    // No last language: the system's first supported language is the guess; supported extras join it.
    state->settings().store().save({{"dictationExtraLanguages", {"ja", "xx"}}});
    // The test environment's system language is German. Of the extras, "ja" is supported and joins
    // the set, and "xx" is left out.
    auto known = service->recognition().knownLanguages();
    EXPECT_EQ(known.guess, "de");
    EXPECT_EQ(known.known, (std::set<std::string>{"de", "ja"}));

    // A system language the app does not offer gives English.
    {
        // The block ends this environment before the next one is made, so "de" is the system's
        // language again further down.
        ScopedDebugEnvironment other{{"LANG", "xx_YY.UTF-8"}};
        EXPECT_EQ(service->recognition().knownLanguages().guess, "en");
    }
    ScopedDebugEnvironment several{{"LANGUAGE", "uk:pl"}};
    known = service->recognition().knownLanguages();
    EXPECT_EQ(known.guess, "uk");
    // LANGUAGE is a list separated by colons and goes before the system's other language. Its
    // first entry becomes the guess, and all of it joins "de" and the supported extra.
    EXPECT_EQ(known.known, (std::set<std::string>{"uk", "pl", "de", "ja"}));
}

// The draft language a session begins with, and whether it counts as settled.
TEST_F(SessionStart, DraftLanguage) {
    // The earlier session's answers name the language with its probability. An empty list means
    // that no session came before.
    struct Case {
        std::string name;
        nlohmann::json settings;
        std::vector<ScriptedRecognizer::Answer> before;  // a recognition in an earlier session, when any
        std::optional<std::string> draft;
    };
    const nlohmann::json withEn{{"dictationLanguage", "de"}, {"dictationExtraLanguages", {"en"}}};
    const std::vector<Case> cases = {
        {"auto, first dictation", {{"dictationLanguage", "auto"}}, {}, std::nullopt},
        {"auto after English", {{"dictationLanguage", "auto"}}, {{"Hi", {}, {{"en", 0.95}}}, {"Hi"}}, "en"},
        {"main alone", {{"dictationLanguage", "de"}}, {}, "de"},
        {"extras, nothing recognised yet", withEn, {}, std::nullopt},
        {"extras after English", withEn, {{"Hi", {}, {{"en", 0.9}}}, {"Hi"}}, "en"},
        {"extras after German", withEn, {{"Hallo", {}, {{"de", 0.9}}}}, "de"},
        {"extras after French",
         {{"dictationLanguage", "auto"}},
         {{"Salut", {}, {{"fr", 0.95}}}, {"Salut"}},
         std::nullopt},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        clean();
        auto scripted = std::make_shared<ScriptedRecognizer>(false);
        scripted->script(test.before);
        startSession(scripted, test.settings);
        if (!test.before.empty()) {
            // Two seconds of sound give the first session something to recognise. The cancel and
            // the new press matter as well, since the draft language is chosen when a session
            // begins.
            recognise(loud(32'000));
            service->cancel();
            // French has to be recognised while the main language is still "auto". Switching to
            // German and English afterwards leaves the last language outside the allowed ones, so
            // no draft is taken from it. The step hangs on the row's name: change both together.
            if (test.name == "extras after French") state->settings().store().save(withEn);
            press();
        }
        EXPECT_EQ(service->preview().language(), test.draft);
        EXPECT_EQ(service->preview().languageSettled(), test.draft.has_value());
        // A language carried over from an earlier session counts as settled but not as detected in
        // this one.
        EXPECT_EQ(service->preview().detectedAt(), std::nullopt);
    }
}

// The recogniser of a session: the first case that applies.
TEST_F(SessionStart, RecogniserChoice) {
    enum class Server { none, scripted, cloud, local };
    struct Case {
        std::string name;
        nlohmann::json settings;
        std::function<void()> setUp;
        Server server;
        bool livePreview;
    };
    const auto factory = [&](bool gives) {
        // The returned function outlives the call to factory, so it copies gives; a reference
        // would refer to a parameter that is gone. The recogniser is kept in the fixture, so the
        // check below can tell that the session uses this very object.
        return [&, gives] {
            recognizer = std::make_shared<ScriptedRecognizer>(false);
            service->recognition().makeRecognizer = [this, gives]() -> std::shared_ptr<SpeechRecognizer> {
                return gives ? recognizer : nullptr;
            };
        };
    };
    const auto nothing = [] {};
    // The order is factory, cloud, local. A factory that gives nothing ends the choice, even with
    // a whisper-server at hand. A local server is taken for a preview, for extra languages or when
    // the pool keeps servers for some minutes; with 0 minutes and neither of the others there is
    // none. A preview without a recogniser is off, whatever the setting says.
    const std::vector<Case> cases = {
        {"a factory with a recogniser",
         {{"dictationLivePreview", true}, {"dictationAsrProvider", "cloud"}},
         factory(true),
         Server::scripted,
         true},
        {"a factory with a recogniser, no preview", {}, factory(true), Server::scripted, false},
        {"a factory with none", {{"dictationLivePreview", true}}, factory(false), Server::none, false},
        {"cloud", {{"dictationAsrProvider", "cloud"}, {"dictationLivePreview", true}}, nothing, Server::cloud, true},
        {"cloud without vadscan or preview", {{"dictationAsrProvider", "cloud"}}, nothing, Server::cloud, false},
        {"local with preview",
         {{"dictationLivePreview", true}, {"whisperIdleMinutes", 0}},
         nothing,
         Server::local,
         true},
        {"local with extras",
         {{"dictationLanguage", "de"}, {"dictationExtraLanguages", {"en"}}, {"whisperIdleMinutes", 0}},
         nothing,
         Server::local,
         false},
        {"local, a pool that keeps its server", {{"whisperIdleMinutes", 5}}, nothing, Server::local, false},
        {"local with none of those", {{"whisperIdleMinutes", 0}}, nothing, Server::none, false},
        {"a preview of another type",
         {{"dictationLivePreview", 1}, {"whisperIdleMinutes", 0}},
         nothing,
         Server::none,
         false},
        {"whisper-server missing",
         {{"dictationLivePreview", true}},
         [&] { std::filesystem::remove(helpers / "whisper-server"); },
         Server::none,
         false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        clean();
        // Comes before setUp, because the last row removes the program again. A server that never
        // answers leaves its start pending, so the session still holds it when the checks run.
        standInServer(false);
        if (!test.settings.is_null()) state->settings().store().save(test.settings);
        test.setUp();
        press();
        const auto& server = service->recognition().server();
        switch (test.server) {
            case Server::none:
                EXPECT_FALSE(server);
                break;
            case Server::scripted:
                EXPECT_EQ(server, recognizer);
                break;
            case Server::cloud:
                EXPECT_TRUE(std::dynamic_pointer_cast<CloudSpeechRecognizer>(server));
                break;
            case Server::local:
                EXPECT_TRUE(std::dynamic_pointer_cast<WhisperServer>(server));
                break;
        }
        EXPECT_EQ(service->preview().enabled(), test.livePreview);
        // A scripted or cloud recogniser doesn't come from the pool, so the pool may be in use for
        // a local server and for nothing else.
        EXPECT_EQ(state->models().whisperPool().inUse(), test.server == Server::local);

        // The session's end hands a local server back.
        service->cancel();
        EXPECT_FALSE(service->recognition().server());
        EXPECT_FALSE(state->models().whisperPool().inUse());
    }
}

// A server that exits at once: the session goes on without it, silently, and gives it back.
TEST_F(SessionStart, AServerThatExitsAtOnce) {
    standInServer(true);
    state->settings().store().save({{"dictationLivePreview", true}, {"whisperIdleMinutes", 0}});
    press();
    // The recording is running before the server's exit is noticed, so the test waits for the
    // session to let go of it.
    ASSERT_TRUE(runUntil([&] { return !service->recognition().server(); }));
    // The preview goes with its server; only the recording continues, and no message is shown.
    EXPECT_FALSE(service->preview().enabled());
    EXPECT_FALSE(state->models().whisperPool().inUse());
    EXPECT_EQ(service->phase(), DictationService::Phase::recording);
    EXPECT_FALSE(service->message());
}

// An early start that fails after a cancel ended its session leaves the next session's server and preview alone.
TEST_F(SessionStart, AStaleEarlyStartLeavesTheNextSessionAlone) {
    standInServer(false);
    state->settings().store().save({{"dictationLivePreview", true}, {"whisperIdleMinutes", 0}});
    press();
    // Holding a pointer keeps the first server's object alive, so the second can't get the same
    // address and the comparison below means something. It also makes the use count readable: at 1
    // this test is the last owner.
    const auto first = std::dynamic_pointer_cast<WhisperServer>(service->recognition().server());
    ASSERT_TRUE(first);
    service->cancel();  // the pool stops the first server at once, so its start fails
    press();
    const auto second = service->recognition().server();
    ASSERT_TRUE(second);
    ASSERT_NE(second, first);
    ASSERT_TRUE(runUntil([&] { return first.use_count() == 1; }));  // the first start has ended
    // Lets whatever the failed start left to run take its turn. A clean-up meant for the first
    // session would now remove the second server or switch its preview off.
    settle();
    EXPECT_EQ(service->recognition().server(), second);
    EXPECT_TRUE(service->preview().enabled());
    EXPECT_TRUE(state->models().whisperPool().inUse());
}

}  // namespace
}  // namespace tolvex::test
