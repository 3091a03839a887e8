#include <QCursor>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "App/AppPaths.hpp"
#include "App/DebugLog.hpp"
#include "InlineAssist/InlineAssistService.hpp"
#include "OtherApps/MemoryClipboard.hpp"
#include "Text/Base64.hpp"
#include "Text/Utf16.hpp"
#include "Tolvex/Dictation/ScriptedDesktop.hpp"
#include "Tolvex/InlineAssist/InlineAssistChecks.hpp"
#include "support/ScopedDebugEnvironment.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

using namespace std::chrono_literals;
using Reply = test::ScriptedModelClient::Reply;
using json = nlohmann::json;

// One script of events and what it must lead to.
struct Script {
    std::string name;
    std::vector<Reply> replies = {};  // the model's, in order; every further request gets an empty answer
    std::vector<std::function<void()>> steps = {};
    std::vector<std::string> commands = {};  // sent to fieldwatch
    std::vector<std::string> shown = {};     // the surface's calls
    std::vector<std::string> asked = {};     // each request's user text holds this, in order
};

Reply answer(std::string text) { return Reply::answer(std::move(text)); }
Reply failure(std::string message) { return Reply::failure(ModelError(std::move(message))); }
std::string typeCommand(int deleteCount, const std::string& text) {
    return "TYPE:" + std::to_string(deleteCount) + ":" + text::encodeBase64(text);
}
std::string replaceCommand(long start, long length, long deleteCount, long caret, const std::string& text) {
    return "REPLACE_RANGE:" + std::to_string(start) + ":" + std::to_string(length) + ":" + std::to_string(deleteCount) +
           ":" + std::to_string(caret) + ":" + text::encodeBase64(text);
}
long units(const std::string& text) { return long(text::utf16Length(text)); }

class InlineAssistFlowsTest : public InlineAssistChecks {
protected:
    ~InlineAssistFlowsTest() override {
        service.reset();
        TextSystem::restoring.reset();
        main->drain();
        TextSystem::system = TextSystemCalls{};
    }

    // The scripted desktop behind the text system, whose front application copies `selection` with the copy key
    // and reads what is pasted.
    void useDesktop(const std::string& selection) {
        desktop.take = test::ScriptedDesktop::Take::asksForText;
        TextSystem::system = desktop.record(clipboard);
        TextSystem::system.postKey = [this, selection, paste = TextSystem::system.postKey](std::uint16_t key) {
            constexpr std::uint16_t copyKey = 8;
            if (key == copyKey)
                MainQueue::shared()->post([this, selection] { clipboard.write({{{"text/plain", selection}}}); });
            paste(key);
        };
    }
    // Serves the main queue until the paste's confirmation ended; what the target read.
    std::optional<std::string> pasted() {
        const auto end = std::chrono::steady_clock::now() + 8s;
        while (TextSystem::restoring || !desktop.received) {
            if (std::chrono::steady_clock::now() > end) {
                ADD_FAILURE() << "the paste was not confirmed";
                break;
            }
            main->drain();
            std::this_thread::sleep_for(5ms);
        }
        return desktop.received;
    }

    void play(const SettingsMap& settings, const std::vector<Script>& scripts) {
        for (const Script& script : scripts) {
            SCOPED_TRACE(script.name);
            begin(settings, script.replies);
            for (const auto& step : script.steps) step();
            EXPECT_EQ(commands, script.commands);
            EXPECT_EQ(shown, script.shown);
            const auto users = asked();
            ASSERT_EQ(users.size(), script.asked.size());
            for (std::size_t k = 0; k < users.size(); ++k)
                EXPECT_NE(users[k].find(script.asked[k]), std::string::npos) << users[k];
        }
    }

    // Steps.
    std::function<void()> send(json event) {
        return [this, event] { feed(event); };
    }
    std::function<void()> type(std::string text) {
        return [this, text] { typed(text); };
    }
    std::function<void()> pause(Clock::Duration duration) {
        return [this, duration] { wait(duration); };
    }
    std::function<void()> tab() {
        return [this] { feed(event("tab")); };
    }
    std::function<void()> check(std::function<void()> expectation) { return expectation; }
    std::function<void()> desktopCopying(std::string selection) {
        return [this, selection] { useDesktop(selection); };
    }
    // The Accept button of the card shown `back` cards ago.
    std::function<void()> acceptCard(std::size_t back = 0) {
        return [this, back] {
            ASSERT_GT(applyActions.size(), back);
            applyActions[applyActions.size() - 1 - back]();
            settle();
        };
    }
    std::function<void()> gate(bool open) {
        return [this, open] { open ? openGate() : closeGate(); };
    }

    MemoryClipboard clipboard;
    test::ScriptedDesktop desktop;
};

const SettingsMap completion{{"enableNextWordPrediction", true}};
const SettingsMap grammar{{"enableGrammarFix", true}};

TEST_F(InlineAssistFlowsTest, GhostCompletion) {
    const std::string typing = "see you tomor";
    play(completion, {
                         {.name = "a common typo is offered at once, without the model, and Tab types it",
                          .steps = {type("I saw teh"), tab()},
                          .commands = {"STATE:1:0", "STATE:0:0", typeCommand(3, "the ")},
                          .shown = {"ghost → the (correction)", "hide ghost"}},
                         {.name = "the model's completion is offered and Tab types it",
                          .replies = {answer("tomorrow")},
                          .steps = {type(typing), tab()},
                          .commands = {"STATE:1:0", "STATE:0:0", typeCommand(0, "row ")},
                          .shown = {"ghost row", "hide ghost"},
                          .asked = {typing}},
                         {.name = "a context that only moves the caret asks nothing; one after a keystroke does",
                          .replies = {answer("tomorrow")},
                          .steps = {send(context(typing)), send(context(typing, 3)), type(typing)},
                          .commands = {"STATE:1:0"},
                          .shown = {"ghost row"},
                          .asked = {typing}},
                         {.name = "the context after an acceptance asks for the next completion",
                          .replies = {answer("tomorrow"), answer("at noon")},
                          .steps = {type(typing), tab(), send(context("see you tomorrow "))},
                          .commands = {"STATE:1:0", "STATE:0:0", typeCommand(0, "row "), "STATE:1:0"},
                          .shown = {"ghost row", "hide ghost", "ghost at noon"},
                          .asked = {typing, "see you tomorrow "}},
                         {.name = "an answer that comes after the caret moved is not shown",
                          .replies = {answer("tomorrow")},
                          .steps = {gate(false), type(typing), send(context(typing, 3)), gate(true)},
                          .asked = {typing}},
                         {.name = "a caret past the end splits the text at its end",
                          .replies = {answer("tomorrow")},
                          .steps = {send(event("keystroke")), send(context(typing, 999))},
                          .commands = {"STATE:1:0"},
                          .shown = {"ghost row"},
                          .asked = {typing}},
                         {.name = "a selection hides the ghost",
                          .steps = {type("I saw teh"), send(context("I saw teh", 9, {{"selLength", 3}}))},
                          .commands = {"STATE:1:0", "STATE:0:0"},
                          .shown = {"ghost → the (correction)", "hide ghost"}},
                         {.name = "the caret at the start hides the ghost",
                          .steps = {type("I saw teh"), send(context("I saw teh", 0))},
                          .commands = {"STATE:1:0", "STATE:0:0"},
                          .shown = {"ghost → the (correction)", "hide ghost"}},
                         {.name = "an empty field hides the ghost",
                          .steps = {type("I saw teh"), send(context(""))},
                          .commands = {"STATE:1:0", "STATE:0:0"},
                          .shown = {"ghost → the (correction)", "hide ghost"}},
                         {.name = "Tab with no ghost types nothing", .steps = {tab()}},
                     });
}

TEST_F(InlineAssistFlowsTest, AutomaticGrammarCheck) {
    const std::string wrong = "She go to school every day";
    const std::string right = "She goes to school every day";
    const std::string card = "card " + wrong + " → " + right;
    const auto nothingAsked = [this] { EXPECT_TRUE(asked().empty()); };
    // Enough other texts through the engine that it no longer remembers the dismissed one by itself.
    const auto manyChecks = [this] {
        for (int k = 0; k < 300; ++k) state->models().assist().markCorrect("another text " + std::to_string(k));
    };
    const auto fixAnswer = [&](const std::string& text, json more = json::object()) {
        more["request"] = "fix-1";
        return send(context(text, std::nullopt, more));
    };
    play(grammar,
         {
             {.name = "after a word the check waits 0.7 s",
              .replies = {answer(right)},
              .steps = {send(context(wrong)), pause(650ms), check(nothingAsked), pause(50ms)},
              .commands = {"STATE:0:1"},
              .shown = {card},
              .asked = {wrong}},
             {.name = "after a space it waits 0.25 s",
              .replies = {answer(right + " ")},
              .steps = {send(context(wrong + " ")), pause(200ms), check(nothingAsked), pause(50ms)},
              .commands = {"STATE:0:1"},
              .shown = {card},
              .asked = {wrong}},
             {.name = "inside a word nothing is checked", .steps = {send(context(wrong, 20)), pause(2s)}},
             {.name = "a dismissed fragment is not asked again, also amid other white space and after many checks",
              .replies = {answer(right + " ")},
              .steps = {send(context(wrong + " ")), pause(250ms), send(event("dismiss")), check(manyChecks),
                        send(context("Note:\n \t" + wrong)), pause(2s)},
              .commands = {"STATE:0:1", "STATE:0:0"},
              .shown = {card, "hide card"},
              .asked = {wrong}},
             {.name = "a context repeating the card's fragment keeps the card and asks nothing",
              .replies = {answer(right)},
              .steps = {send(context(wrong)), pause(700ms), send(context(wrong)), pause(2s)},
              .commands = {"STATE:0:1"},
              .shown = {card},
              .asked = {wrong}},
             {.name = "an answer within 0.3 s without a correction shows no indicator",
              .replies = {answer(wrong + " ")},
              .steps = {send(context(wrong + " ")), pause(2s)},
              .asked = {wrong}},
             {.name = "a slower answer shows busy past 0.3 s, then clean",
              .replies = {answer(wrong + " ")},
              .steps = {gate(false), send(context(wrong + " ")), pause(250ms), pause(250ms),
                        check([this] { EXPECT_TRUE(shown.empty()); }), pause(50ms),
                        check([this] { EXPECT_EQ(shown, std::vector<std::string>{"indicator busy"}); }), gate(true)},
              .shown = {"indicator busy", "indicator clean"},
              .asked = {wrong}},
             {.name = "a slower refused answer shows busy, then that the text was not checked, never clean",
              .replies = {answer("Every single day, she walks all the way to her school")},
              .steps = {gate(false), send(context(wrong + " ")), pause(550ms), gate(true)},
              .shown = {"indicator busy", "indicator refused"},
              .asked = {wrong}},
             {.name = "a slower failed check shows busy, then the error, never clean",
              .replies = {failure("boom")},
              .steps = {gate(false), send(context(wrong + " ")), pause(550ms), gate(true)},
              .shown = {"indicator busy", "indicator error"},
              .asked = {wrong}},
             {.name = "a failed check shows nothing",
              .replies = {failure("429 Too Many Requests")},
              .steps = {send(context(wrong + " ")), pause(2s)},
              .asked = {wrong}},
             {.name = "Accept asks for the field first, then replaces from the first change to the caret",
              .replies = {answer(right)},
              .steps = {send(context(wrong)), pause(700ms), acceptCard(),
                        check([this] { EXPECT_EQ(commands.back(), "INSPECT:fix-1"); }), fixAnswer(wrong)},
              .commands = {"STATE:0:1", "INSPECT:fix-1", "STATE:0:0",
                           replaceCommand(6, 20, 20, -1, "es to school every day")},
              .shown = {card, "hide card"},
              .asked = {wrong}},
             {.name = "the offset of a window of the field is added, and the answer may cut another window",
              .replies = {answer(right)},
              .steps = {send(context(wrong, std::nullopt, {{"base", 100}, {"windowed", 1}})), pause(700ms),
                        acceptCard(), fixAnswer("so " + wrong, {{"base", 97}, {"windowed", 1}})},
              .commands = {"STATE:0:1", "INSPECT:fix-1", "STATE:0:0",
                           replaceCommand(106, 20, 20, -1, "es to school every day")},
              .shown = {card, "hide card"},
              .asked = {wrong}},
             {.name = "an answer from another application hides the card and types nothing",
              .replies = {answer(right)},
              .steps = {send(context(wrong)), pause(700ms), acceptCard(), fixAnswer(wrong, {{"pid", 77}})},
              .commands = {"STATE:0:1", "INSPECT:fix-1", "STATE:0:0"},
              .shown = {card, "hide card"},
              .asked = {wrong}},
             {.name = "an answer without the fragment hides the card and types nothing",
              .replies = {answer(right)},
              .steps = {send(context(wrong)), pause(700ms), acceptCard(), fixAnswer("She go to church every day")},
              .commands = {"STATE:0:1", "INSPECT:fix-1", "STATE:0:0"},
              .shown = {card, "hide card"},
              .asked = {wrong}},
             {.name = "an answer with the caret away from an automatic card's fragment types nothing",
              .replies = {answer(right)},
              .steps = {send(context(wrong)), pause(700ms), acceptCard(), fixAnswer(wrong + " and", {})},
              .commands = {"STATE:0:1", "INSPECT:fix-1", "STATE:0:0"},
              .shown = {card, "hide card"},
              .asked = {wrong}},
             {.name = "an answer with a selection types nothing",
              .replies = {answer(right)},
              .steps = {send(context(wrong)), pause(700ms), acceptCard(), fixAnswer(wrong, {{"selLength", 3}})},
              .commands = {"STATE:0:1", "INSPECT:fix-1", "STATE:0:0"},
              .shown = {card, "hide card"},
              .asked = {wrong}},
             {.name = "no answer within 2 s keeps the card and types nothing, also when one comes later",
              .replies = {answer(right)},
              .steps = {send(context(wrong)), pause(700ms), acceptCard(), pause(2s), fixAnswer(wrong)},
              .commands = {"STATE:0:1", "INSPECT:fix-1"},
              .shown = {card},
              .asked = {wrong}},
             {.name = "Accept on a card that was replaced meanwhile does nothing",
              .replies = {answer(right), answer("He has two cats")},
              .steps = {send(context(wrong)), pause(700ms), send(context("He have two cats")), pause(700ms),
                        acceptCard(1)},
              .commands = {"STATE:0:1", "STATE:0:0", "STATE:0:1"},
              .shown = {card, "hide card", "card He have two cats → He has two cats"},
              .asked = {wrong, "He have two cats"}},
         });
}

TEST_F(InlineAssistFlowsTest, OnDemandChecks) {
    const std::string wrong = "i recieve it yesterday";
    const std::string right = "I received it yesterday";
    const std::string card = "card " + wrong + " → " + right;
    const auto proofread = [](const std::string& text, std::optional<long> cursor = std::nullopt,
                              json more = json::object()) {
        more["request"] = "proofread";
        return context(text, cursor, more);
    };
    const auto complete = [](const std::string& text, std::optional<long> cursor = std::nullopt,
                             json more = json::object()) {
        more["request"] = "complete";
        return context(text, cursor, more);
    };
    const auto fixAnswer = [&](const std::string& text, std::optional<long> cursor, json more = json::object()) {
        more["request"] = "fix-1";
        return send(context(text, cursor, more));
    };
    const auto refused = send({{"type", "replace_failed"}, {"reason", "notSelected"}});
    const std::string lines = "Intro\nI has an apple\nwe was here";
    const long selected = units("I has an apple\nwe was here");
    play({},
         {
             {.name = "a field that cannot be read has its selection copied, proofread, and the fix pasted over it",
              .replies = {answer("We were here")},
              .steps = {desktopCopying("we was here"), send(proofread("")),
                        check([this] { EXPECT_TRUE(copyGuarded()); }), send(context("")), acceptCard(), check([this] {
                            EXPECT_EQ(pasted(), "We were here");
                            const auto steps = desktop.noted();
                            EXPECT_NE(std::ranges::find(steps, "activate " + std::to_string(appPid)), steps.end());
                        }),
                        pause(1s), send(context("")), check([this] { EXPECT_FALSE(copyGuarded()); })},
              .commands = {"STATE:0:1", "STATE:0:0"},
              .shown = {"indicator busy at pointer", "hide indicator", "card we was here → We were here", "hide card"},
              .asked = {"we was here"}},
             {.name = "nothing copied shows empty at the pointer",
              .steps = {send(proofread("")), check([this] { EXPECT_TRUE(copyGuarded()); })},
              .shown = {"indicator empty at pointer"}},
             {.name = "the whole field is proofread; the fix replaces the changed range and puts the caret back",
              .replies = {answer(right)},
              .steps = {send(proofread(wrong)), acceptCard(), fixAnswer(wrong, std::nullopt)},
              .commands = {"STATE:0:1", "INSPECT:fix-1", "STATE:0:0", replaceCommand(0, 9, -1, 23, "I received")},
              .shown = {"indicator busy", "hide indicator", card, "hide card"},
              .asked = {wrong}},
             {.name = "a fix fieldwatch could not apply brings its card back, saying so, and Accept tries again",
              .replies = {answer(right)},
              .steps = {send(proofread(wrong)), acceptCard(), fixAnswer(wrong, std::nullopt), refused,
                        send(context(wrong)), acceptCard()},
              .commands = {"STATE:0:1", "INSPECT:fix-1", "STATE:0:0", replaceCommand(0, 9, -1, 23, "I received"),
                           "STATE:0:1", "INSPECT:fix-1"},
              .shown = {"indicator busy", "hide indicator", card, "hide card", card, "card says not applied"},
              .asked = {wrong}},
             {.name = "a refusal after the user typed on brings no card back",
              .replies = {answer(right)},
              .steps = {send(proofread(wrong)), acceptCard(), fixAnswer(wrong, std::nullopt), send(event("keystroke")),
                        refused},
              .commands = {"STATE:0:1", "INSPECT:fix-1", "STATE:0:0", replaceCommand(0, 9, -1, 23, "I received")},
              .shown = {"indicator busy", "hide indicator", card, "hide card"},
              .asked = {wrong}},
             {.name = "a selection within one line is applied by keystrokes over the selection",
              .replies = {answer("We were here")},
              .steps = {send(proofread("We was here today", 11, {{"selLength", 11}})), acceptCard(),
                        fixAnswer("We was here today", 11, {{"selLength", 11}})},
              .commands = {"STATE:0:1", "INSPECT:fix-1", "STATE:0:0", replaceCommand(4, 2, -1, -1, "ere")},
              .shown = {"indicator busy", "hide indicator", "card We was here → We were here", "hide card"},
              .asked = {"We was here"}},
             {.name = "a selection over lines is proofread line by line; with no known target the paste beeps",
              .replies = {answer("I have an apple"), answer("We were here")},
              .steps = {send(proofread(lines, std::nullopt, {{"selLength", selected}, {"pid", 0}})), acceptCard()},
              .commands = {"STATE:0:1", "STATE:0:0"},
              .shown = {"indicator busy", "hide indicator",
                        "card I has an apple\nwe was here → I have an apple\nWe were here", "hide card", "beep"},
              .asked = {"I has an apple", "we was here"}},
             {.name = "a context repeating the text keeps the card, its selection too",
              .replies = {answer("We were here")},
              .steps = {send(proofread("We was here today", 11, {{"selLength", 11}})),
                        send(context("We was here today", 11, {{"selLength", 11}})), pause(2s)},
              .commands = {"STATE:0:1"},
              .shown = {"indicator busy", "hide indicator", "card We was here → We were here"},
              .asked = {"We was here"}},
             {.name = "text without mistakes shows clean",
              .replies = {answer(wrong)},
              .steps = {send(proofread(wrong))},
              .shown = {"indicator busy", "indicator clean"},
              .asked = {wrong}},
             {.name = "a rewrite is refused: not checked, and the check asks again and offers the fix",
              .replies = {answer("Yesterday I finally got the parcel you sent me"), answer(right)},
              .steps = {send(proofread(wrong)), send(proofread(wrong))},
              .commands = {"STATE:0:1"},
              .shown = {"indicator busy", "indicator refused", "hide indicator", "indicator busy", "hide indicator",
                        card},
              .asked = {wrong, wrong}},
             {.name = "a right answer behind a notation the clean-up does not know is refused",
              .replies = {answer("Corrected text: " + right)},
              .steps = {send(proofread(wrong))},
              .shown = {"indicator busy", "indicator refused"},
              .asked = {wrong}},
             {.name = "lines of which one is refused and none corrected are not checked",
              .replies = {answer("I has an apple"), answer("Nobody knows where we used to be")},
              .steps = {send(proofread(lines, std::nullopt, {{"selLength", selected}}))},
              .shown = {"indicator busy", "indicator refused"},
              .asked = {"I has an apple", "we was here"}},
             {.name = "an answer that comes after the text changed is dropped and the indicator hidden",
              .replies = {answer(right)},
              .steps = {gate(false), send(proofread(wrong)), send(context(wrong + "s")), gate(true)},
              .shown = {"indicator busy", "hide indicator"},
              .asked = {wrong}},
             {.name = "a field of several lines sends only the caret's line",
              .replies = {answer("Second line is here")},
              .steps = {send(proofread("First line her.\nSecond line is her\nThird", 20)),
                        check([this] { EXPECT_EQ(asked().at(0).find("First"), std::string::npos); })},
              .commands = {"STATE:0:1"},
              .shown = {"indicator busy", "hide indicator", "card Second line is her → Second line is here"},
              .asked = {"Second line is her"}},
             {.name = "during a rate limit the error carries the seconds left, rounded up",
              .replies = {failure("429 Too Many Requests: retry in 12.3s")},
              .steps = {send(proofread(wrong)), pause(11500ms), send(proofread("we was here")), pause(1s),
                        send(proofread("we was there"))},
              .shown = {"indicator busy", "indicator error retry 13", "hide indicator", "indicator busy",
                        "indicator error retry 2", "hide indicator", "indicator busy", "indicator error retry 1"},
              .asked = {wrong}},
             {.name = "a completion on demand offers a ghost that Tab types",
              .replies = {answer("tomorrow")},
              .steps = {send(complete("see you tomor")), tab()},
              .commands = {"STATE:1:0", "STATE:0:0", typeCommand(0, "row ")},
              .shown = {"indicator busy completing", "hide indicator", "ghost row", "hide ghost"},
              .asked = {"see you tomor"}},
             {.name = "a failed completion shows the error",
              .replies = {failure("boom")},
              .steps = {send(complete("see you tomor"))},
              .shown = {"indicator busy completing", "hide indicator", "indicator error completing"},
              .asked = {"see you tomor"}},
             {.name = "a completion with a selection shows nothing",
              .steps = {send(complete("see you tomor", 13, {{"selLength", 2}}))}},
             {.name = "a completion at the very start shows nothing", .steps = {send(complete("see you tomor", 0))}},
             {.name = "a completion in a blank field shows empty at the pointer, in fieldwatch's coordinates",
              .steps = {check([] { QCursor::setPos(300, 250); }), send(complete(" ")), check([this] {
                            ASSERT_TRUE(indicatorCaret);
                            EXPECT_EQ(std::tuple(indicatorCaret->x, indicatorCaret->y, indicatorCaret->h),
                                      std::tuple(300.0, 250.0, 18.0));
                        })},
              .shown = {"indicator empty completing at pointer"}},
             {.name = "a blank password field shows empty at the pointer and copies nothing",
              .steps = {send(proofread("", std::nullopt, {{"secure", 1}})),
                        check([this] { EXPECT_FALSE(copyGuarded()); })},
              .shown = {"indicator empty at pointer"}},
         });
}

// The lines of the debug log with this tag.
std::vector<std::string> linesTagged(const std::string& log, const std::string& tag) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = log.find('\n'); end != std::string::npos; start = end + 1, end = log.find('\n', start)) {
        const std::string line = log.substr(start, end - start);
        if (line.find("][" + tag + "] ") != std::string::npos) lines.push_back(line.substr(line.find("] ") + 2));
    }
    return lines;
}

// A failed model request of a check leaves one error line in the debug log; a check that succeeds, none.
TEST_F(InlineAssistFlowsTest, FailedChecksAreLogged) {
    test::ScopedDebugEnvironment logging{{"TOLVEX_DEBUG", "1"}, {"XDG_STATE_HOME", (dir / "state").string()}};
    const std::string wrong = "i recieve it yesterday";
    struct Case {
        std::string name;
        SettingsMap settings;
        Reply reply;
        std::function<void()> check;
        std::optional<std::string> line;
    };
    const std::vector<Case> cases{
        {"the automatic check during a rate limit", grammar, failure("429 Too Many Requests: retry in 12.3s"),
         [&] {
             feed(context(wrong + " "));
             wait(250ms);
         },
         "[app] grammar: model error rateLimited(for 13 s)"},
        {"a proofreading on demand that failed",
         {},
         failure("boom"),
         [&] {
             feed(context(wrong, std::nullopt, {{"request", "proofread"}}));
         },
         "[app] on demand: 22 characters → model error error(boom)"},
        {"a proofreading on demand that worked",
         {},
         answer("I received it yesterday"),
         [&] {
             feed(context(wrong, std::nullopt, {{"request", "proofread"}}));
         },
         std::nullopt},
    };
    const auto log = AppPaths::logs() / debugLogFileName;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        std::filesystem::remove(log);
        begin(test.settings, {test.reply});
        test.check();
        const std::string written = std::filesystem::exists(log) ? test::readFile(log) : "";
        if (test.line) {
            EXPECT_NE(written.find(*test.line + "\n"), std::string::npos) << written;
            EXPECT_EQ(linesTagged(written, "app").size(), 1) << written;
        } else {
            EXPECT_EQ(linesTagged(written, "app"), std::vector<std::string>{}) << written;
        }
    }
}

// A refused answer leaves a line with the reason, which holds neither the text nor the answer.
TEST_F(InlineAssistFlowsTest, RefusedAnswersAreLoggedWithTheirReason) {
    test::ScopedDebugEnvironment logging{{"TOLVEX_DEBUG", "1"}, {"XDG_STATE_HOME", (dir / "state").string()}};
    const std::string wrong = "i recieve it yesterday";
    const struct {
        std::string answer, reason;
    } cases[] = {
        {"Yesterday I finally got the parcel you sent me", "the answer is 209 % of the text's length"},
        {"Fixed: I received it yesterday", "the answer changes too much of the text"},
    };
    const auto log = AppPaths::logs() / debugLogFileName;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.answer);
        std::filesystem::remove(log);
        begin({}, {answer(test.answer)});
        feed(context(wrong, std::nullopt, {{"request", "proofread"}}));
        const std::string written = std::filesystem::exists(log) ? test::readFile(log) : "";
        const auto lines = linesTagged(written, "assist");
        const std::string expected = "proofreading answer refused for a text of 22 characters: " + test.reason;
        EXPECT_NE(std::ranges::find(lines, expected), lines.end()) << written;
        for (const std::string& text : {wrong, test.answer}) EXPECT_EQ(written.find(text), std::string::npos);
    }
}

// Each step of a completion and of a card leaves one line, which names counts, ids and processes but holds none of
// the user's text.
TEST_F(InlineAssistFlowsTest, TheAssistantsStepsAreLoggedWithoutTheText) {
    test::ScopedDebugEnvironment logging{{"TOLVEX_DEBUG", "1"}, {"XDG_STATE_HOME", (dir / "state").string()}};
    const auto log = AppPaths::logs() / debugLogFileName;
    const std::string typing = "see you tomor";
    const std::string wrong = "i recieve it yesterday";
    const std::string pid = std::to_string(appPid);
    struct Case {
        std::string name;
        SettingsMap settings;
        std::vector<Reply> replies;
        std::function<void()> steps;
        std::vector<std::string> lines;
        std::vector<std::string> secrets;  // words of the user's and the model's texts
    };
    const std::vector<Case> cases{
        {"a completion asked, shown and accepted",
         completion,
         {answer("tomorrow")},
         [&] {
             typed(typing);
             feed(event("tab"));
         },
         {"completion asked for pid " + pid + ": 13 characters before the caret",
          "completion shown for pid " + pid + ": 3 characters", "completion accepted: 4 characters typed, 0 erased"},
         {"see", "tomor", "row"}},
        {"a card shown, accepted, checked, and its replacement sent and refused",
         {},
         {answer("I received it yesterday")},
         [&] {
             feed(context(wrong, std::nullopt, {{"request", "proofread"}}));
             ASSERT_FALSE(applyActions.empty());
             applyActions.back()();
             settle();
             feed(context(wrong, std::nullopt, {{"request", "fix-1"}}));
             feed({{"type", "replace_failed"}, {"reason", "notSelected"}});
         },
         {"card 1 shown on demand for pid " + pid + ": 22 characters", "card 1 accepted",
          "card 1 check: the fragment is in place", "card 1 replacement sent: 0:9:-1:23 with 10 characters",
          "card 1 replacement refused by fieldwatch: notSelected",
          "card 1 shown on demand for pid " + pid + ": 22 characters"},
         {"recieve", "received", "yesterday"}},
        {"a card whose field moved on",
         {},
         {answer("I received it yesterday")},
         [&] {
             feed(context(wrong, std::nullopt, {{"request", "proofread"}}));
             ASSERT_FALSE(applyActions.empty());
             applyActions.back()();
             settle();
             feed(context(wrong, std::nullopt, {{"request", "fix-1"}, {"pid", 77}}));
         },
         {"card 1 shown on demand for pid " + pid + ": 22 characters", "card 1 accepted",
          "card 1 check: the field moved on (pid 77)"},
         {"recieve", "received", "yesterday"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        std::filesystem::remove(log);
        begin(test.settings, test.replies);
        test.steps();
        const std::string written = std::filesystem::exists(log) ? test::readFile(log) : "";
        EXPECT_EQ(linesTagged(written, "assist"), test.lines) << written;
        for (const std::string& secret : test.secrets) EXPECT_EQ(written.find(secret), std::string::npos) << secret;
    }
}

// What stop() leaves behind: no check that was under way asks the model or shows anything afterwards, and the
// field, its card and the copy guard are forgotten.
TEST_F(InlineAssistFlowsTest, StopDropsWhatIsUnderWay) {
    const std::string wrong = "She go to school every day";
    const std::string right = "She goes to school every day";
    struct Case {
        std::string name;
        SettingsMap settings;
        std::vector<std::function<void()>> before;
        std::size_t asked;  // before the stop
        std::vector<std::function<void()>> after = {};
    };
    const std::vector<Case> cases{
        {"a check waiting for the pause", grammar, {send(context(wrong)), pause(300ms)}, 0},
        {"a check asking the model, its busy indicator still to come",
         grammar,
         {gate(false), send(context(wrong + " ")), pause(250ms)},
         1},
        {"an on-demand proofreading",
         {},
         {gate(false), send(context(wrong, std::nullopt, {{"request", "proofread"}}))},
         1},
        {"an on-demand completion",
         {},
         {gate(false), send(context("see you tomor", std::nullopt, {{"request", "complete"}}))},
         1},
        {"a fix waiting for the field's answer",
         grammar,
         {send(context(wrong)), pause(700ms), acceptCard()},
         1,
         {send(context(wrong, std::nullopt, {{"request", "fix-1"}}))}},
        {"the guard of a copied selection", {}, {send(context("", std::nullopt, {{"request", "proofread"}}))}, 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        begin(test.settings, {answer(right)});
        for (const auto& step : test.before) step();
        EXPECT_EQ(asked().size(), test.asked);
        const std::size_t shownBefore = shown.size();
        const std::size_t sentBefore = commands.size();
        stop();
        openGate();
        wait(3s);
        for (const auto& step : test.after) step();
        EXPECT_EQ(asked().size(), test.asked);
        for (std::size_t k = shownBefore; k < shown.size(); ++k) EXPECT_TRUE(shown[k].starts_with("hide ")) << shown[k];
        for (std::size_t k = sentBefore; k < commands.size(); ++k)
            EXPECT_TRUE(commands[k] == "QUIT" || commands[k].ends_with(":0:0")) << commands[k];
        EXPECT_FALSE(holdsContext());
        EXPECT_FALSE(issueId());
        EXPECT_FALSE(copyGuarded());
    }
}

}  // namespace
}  // namespace tolvex
