// The clean-up of a dictation through the app's own cloud client, answered by a stand-in chat service on this
// machine. A proxy in the environment must not catch these loopback requests.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Cloud/CloudAccess.hpp"
#include "Concurrency/Task.hpp"
#include "Dictation/DictationService.hpp"
#include "Net/HTTP.hpp"
#include "Text/Trim.hpp"
#include "Tolvex/Dictation/DictationFixture.hpp"
#include "support/FakeChatServer.hpp"
#include "support/FreePort.hpp"
#include "support/ProcessWatch.hpp"
#include "support/TestPaths.hpp"

namespace tolvex::test {
namespace {

using json = nlohmann::json;
using Answer = FakeChatServer::Answer;
using Piece = DictationPieces::Piece;

// Joins the sentences with single spaces and puts none at either end, so a caller that needs the
// space after a paragraph adds it. `walk` has 47 characters: 22 of them give 22 × 47 + 21 = 1,055,
// and 14 give 14 × 47 + 13 = 671.
std::string paragraph(const std::string& sentence, int sentences) {
    std::string text;
    for (int k = 0; k < sentences; ++k) text += (k ? " " : "") + sentence;
    return text;
}

// Finished sentences of more than three words; 22 of them make a part of more than 800 characters, 14 do not.
const std::string walk = "Мы медленно идём домой по тихой вечерней улице.";
const std::string homeward = paragraph(walk, 22);
const std::string shortOfAPart = paragraph(walk, 14);
const std::string riverside = paragraph("Завтра утром мы снова пойдём гулять к реке.", 22);
const std::string longer = "Потом мы долго пили горячий чай на кухне.";
const std::string evenLonger = "Кошка спала на тёплом подоконнике весь вечер.";
const std::string brief = "Вот и всё.";

// The stand-in model's cleaning: every full stop becomes an exclamation mark.
std::string exclaimed(std::string text) {
    // Works on bytes, which suits UTF-8 too: the byte of a full stop does not occur inside a
    // longer character.
    std::ranges::replace(text, '.', '!');
    return text;
}

// The dictated text of a clean-up request.
std::string partOf(const json& body) {
    const std::string user = body["messages"].back()["content"];
    const auto begin = user.find("<text>") + 6;
    return user.substr(begin, user.find("</text>") - begin);
}

// The one answering lambda looks up `hold`, `held` and `failing` at each request, so a test steers
// later answers by assigning these members. Requests add up in `chat` over a whole test, so a test
// with several cases counts from where the case began.
class DictationCleanup : public DictationFixture {
protected:
    DictationCleanup() {
        CloudAccess::set(chat.rootUrl(), "pass");
        state->settings().store().save({{"dictationMode", "proofread"}, {"dictationProvider", "cloud"}});
        chat.respond([this](const json& body) {
            const std::string part = partOf(body);
            // Waiting comes before the choice of the answer, so a held part can still fail once
            // the gate opens.
            if (hold && part == *hold) held->wait();
            if (failing(part)) return Answer::failure(500, "broken");
            return Answer::text({exclaimed(part)});
        });
    }
    // The service goes first, and the gate is opened next, so that no answering lambda stays
    // blocked in `wait()`. This has to happen in the body: `held`, `hold` and `failing`, which the
    // lambda reads, are destroyed before `chat`.
    ~DictationCleanup() override {
        service.reset();
        held->open();
        CloudAccess::set("", std::nullopt);
        HTTP::shared().renewSession();  // closes the kept-alive connections, so the stand-in stops at once
    }

    void startRecording() {
        service->toggle(std::nullopt);
        ASSERT_TRUE(recording());
    }

    // The recognised pieces, all in Russian; none for a piece still being recognised.
    void recognised(const std::vector<std::optional<std::string>>& texts) {
        // Replaces the whole list, so a test that lets the dictation grow passes the earlier
        // pieces again. The sample ranges stay at their defaults.
        auto& pieces = service->cutting().piecesForTesting();
        pieces.clear();
        for (const auto& text : texts)
            pieces.push_back(Piece{{}, text, text ? std::optional<std::string>("ru") : std::nullopt});
    }

    // One tick of the clean-up ahead, and its part's answer.
    void tick() {
        // If `step()` starts nothing, `part()` is empty already and the wait ends at once; a
        // failed part empties it too. So one helper serves for ticks that send, send nothing or
        // fail.
        service->cleanup().step();
        ASSERT_TRUE(runUntil([&] { return !service->cleanup().part(); }));
    }

    std::vector<std::string> partsSent() {
        std::vector<std::string> parts;
        for (const auto& body : chat.chatBodies()) parts.push_back(partOf(body));
        return parts;
    }

    // The clean-up at the end, on a worker as the final transcription calls it.
    std::optional<std::string> whole(const std::string& text, const std::optional<std::string>& language = "ru") {
        // The lambda refers to this method's arguments, so the task has to end before the method
        // returns. `runUntil` keeps the main queue going meanwhile.
        auto work = Task<AssistEngine::CleanedDictation>::spawn(
            [&](std::stop_token stop) { return service->cleanup().cleanedWhole(text, language, stop); });
        EXPECT_TRUE(runUntil([&] { return work.done(); }));
        return work.get().text;
    }

    // A port found free, so nothing is expected to answer there and a request sent through the
    // proxy fails. The string is declared first because the variables below take it when they are
    // built.
    const std::string proxy = "http://127.0.0.1:" + std::to_string(freeLocalPort());
    // Both spellings of the exemption list are unset, so that an entry for loopback addresses in
    // the environment cannot hide a client that does use the proxy.
    const ScopedEnv httpProxy{"http_proxy", proxy}, httpsProxy{"https_proxy", proxy}, allProxy{"ALL_PROXY", proxy},
        noProxy{"no_proxy", std::nullopt}, noProxyUpper{"NO_PROXY", std::nullopt};
    FakeChatServer chat{"/model/v1"};
    std::shared_ptr<Gate> held = chat.gate();
    std::optional<std::string> hold;  // the part whose answer waits for `held`
    std::function<bool(const std::string&)> failing = [](const std::string&) { return false; };
};

TEST_F(DictationCleanup, AheadGoFinishedSentencesOfAtLeast800CharactersButNotTheLastTwo) {
    struct Case {
        std::string name;
        std::vector<std::optional<std::string>> pieces;
        std::optional<std::string> part;
    };
    // The last sentence is held back, and one of only three words holds back the sentence before
    // it too. In the first case `shortOfAPart`, a space and `longer` make 671 + 1 + 41 = 713
    // characters, short of 800. In the last case the text ends at the unrecognised piece, so of
    // the 22 sentences of `homeward` the last one stays and 21 go: 21 × 47 + 20 = 1,007
    // characters.
    const std::vector<Case> cases = {
        {"below 800 characters", {shortOfAPart + " " + longer + " " + evenLonger}, std::nullopt},
        {"a short last sentence stays with the one before", {homeward + " " + longer + " " + brief}, homeward + " "},
        {"two long last sentences: the one before them goes too",
         {homeward + " " + longer + " " + evenLonger},
         homeward + " " + longer + " "},
        {"across pieces", {homeward, longer + " " + evenLonger}, homeward + " " + longer + " "},
        {"up to a piece still unrecognised",
         {homeward, std::nullopt, longer + " " + evenLonger},
         paragraph(walk, 21) + " "},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        fresh();
        startRecording();
        const auto before = chat.chatBodies().size();
        recognised(test.pieces);
        tick();
        const auto sent = partsSent();
        if (!test.part) {
            EXPECT_EQ(sent.size(), before);
            EXPECT_FALSE(service->cleanup().ahead().started);
            continue;
        }
        ASSERT_EQ(sent.size(), before + 1);
        // The request carries the part without its trailing space, while `taken` and `cleaned`
        // both keep it. The answer has no such space, so it is put back, and later parts can
        // simply be appended.
        EXPECT_EQ(sent.back(), text::trimmed(*test.part));
        EXPECT_EQ(service->cleanup().ahead().taken, *test.part);
        EXPECT_EQ(service->cleanup().ahead().cleaned, exclaimed(*test.part));
        EXPECT_EQ(service->cleanup().ahead().language, "ru");
        EXPECT_FALSE(service->cleanup().failed());
    }
}

// Each case starts from a recording whose text is long enough to go and then changes the
// conditions. `setUp` runs after the recording has begun, so the conditions have to be looked at
// in the tick, not remembered from the start.
TEST_F(DictationCleanup, NothingGoesAheadOutsideARecordingThatCleansUp) {
    struct Case {
        std::string name;
        std::function<void()> setUp;
        bool tried;  // a part was taken up (the local model, not installed here, gives nothing back)
    };
    const std::vector<Case> cases = {
        {"after the stop", [&] { service->toggle(std::nullopt); }, false},
        {"the clean-up switched off",
         [&] {
             state->settings().store().save({{"dictationCleanup", false}});
         },
         false},
        {"plain dictation",
         [&] {
             state->settings().store().save({{"dictationMode", "raw"}});
         },
         false},
        {"no pieces", [&] { service->cutting().piecesForTesting().clear(); }, false},
        {"a local model on the processor",
         [&] {
             CloudAccess::set("", std::nullopt);
             state->settings().store().save({{"dictationProvider", "local"}});
         },
         false},
        {"a local model with the recogniser hook",
         [&] {
             CloudAccess::set("", std::nullopt);
             state->settings().store().save({{"dictationProvider", "local"}});
             service->recognition().makeRecognizer = [] { return nullptr; };
         },
         true},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // Earlier cases switch the clean-up off, change the mode or provider, or clear the cloud
        // access. Without putting this back, a later case could pass for the wrong reason.
        state->settings().store().save(
            {{"dictationMode", "proofread"}, {"dictationCleanup", true}, {"dictationProvider", "cloud"}});
        CloudAccess::set(chat.rootUrl(), "pass");
        fresh();
        startRecording();
        recognised({homeward + " " + longer + " " + evenLonger});
        const auto before = chat.chatBodies().size();
        test.setUp();
        tick();
        EXPECT_EQ(chat.chatBodies().size(), before);
        // The chat count stays the same either way; `failed()` alone tells a part that was tried
        // locally from one that was never taken up.
        EXPECT_EQ(service->cleanup().failed(), test.tried);
        EXPECT_FALSE(service->cleanup().ahead().started);
    }
}

TEST_F(DictationCleanup, OnePartAtATimeEachAfterWhatWasTaken) {
    startRecording();
    const std::string first = homeward + " " + longer + " " + brief;
    recognised({first});
    hold = homeward;
    service->cleanup().step();
    ASSERT_TRUE(runUntil([&] { return chat.chatBodies().size() == 1; }));
    // There is now enough text for another part, so only the part in flight holds back the second
    // `step()`.
    recognised({first, riverside + " " + evenLonger + " " + brief});
    service->cleanup().step();  // the first part is still out
    held->open();
    ASSERT_TRUE(runUntil([&] { return !service->cleanup().part(); }));
    EXPECT_EQ(partsSent(), std::vector<std::string>{homeward});

    tick();
    // `brief` no longer stands at the end, so it goes along: 41 + 1 + 10 + 1 + 967 = 1,020
    // characters. The new ending, `evenLonger` and `brief`, stays behind.
    const std::string second = longer + " " + brief + " " + riverside + " ";
    EXPECT_EQ(partsSent(), (std::vector<std::string>{homeward, text::trimmed(second)}));
    EXPECT_EQ(service->cleanup().ahead().taken, homeward + " " + second);
    EXPECT_EQ(service->cleanup().ahead().cleaned, exclaimed(homeward + " " + second));
}

TEST_F(DictationCleanup, AFailedPartStopsFurtherPartsAndTheEndCleansWhatFollowsTheEarlierOnes) {
    startRecording();
    recognised({homeward + " " + longer + " " + brief});
    tick();
    failing = [](const std::string&) { return true; };
    recognised({homeward + " " + longer + " " + brief, riverside + " " + evenLonger + " " + brief});
    tick();
    ASSERT_TRUE(service->cleanup().failed());
    ASSERT_EQ(partsSent().size(), 2u);

    failing = [](const std::string&) { return false; };
    // The service would answer again and there is more text, yet nothing goes out: a failed part
    // ends the clean-up ahead for this recording.
    recognised({homeward + " " + longer + " " + brief, riverside + " " + evenLonger + " " + brief, evenLonger});
    tick();
    EXPECT_EQ(partsSent().size(), 2u);

    const std::string text = service->cutting().textSoFar().text;
    // `size()` and `substr` both count bytes; the 1 steps over the space that belongs to the part
    // taken.
    const std::string rest = text.substr(homeward.size() + 1);
    EXPECT_EQ(whole(text), exclaimed(homeward) + " " + exclaimed(rest));
    EXPECT_EQ(partsSent().back(), rest);
}

TEST_F(DictationCleanup, AtTheEndOnlyWhatFollowsThePartsCleanedAheadIsSent) {
    struct Case {
        std::string name;
        std::string text;  // the final text; the part cleaned ahead is `homeward` and a space
        std::optional<std::string> language;
        bool restFails;
        std::optional<std::string> result;
        std::vector<std::string> sent;  // at the end
    };
    const std::string rest = longer + " " + brief;
    const std::string all = homeward + " " + rest;
    // The part cleaned ahead is used only if the final text begins with it and the language is the
    // same; otherwise the whole text is sent. Failures differ as well: after a usable part the raw
    // rest is kept, while without one there is no result at all. The line break that ends the
    // first text is trimmed before sending.
    const std::vector<Case> cases = {
        {"the rest cleaned and joined after the space",
         all + "\n",
         "ru",
         false,
         exclaimed(homeward) + " " + exclaimed(rest),
         {rest}},
        {"the rest's request fails: the raw rest follows the cleaned part",
         all,
         "ru",
         true,
         exclaimed(homeward) + " " + rest,
         {rest}},
        {"nothing but white space after the part", homeward + " \n", "ru", false, exclaimed(homeward) + " ", {}},
        {"the text changed inside the part: the whole text",
         "Итак, " + all,
         "ru",
         false,
         exclaimed("Итак, " + all),
         {"Итак, " + all}},
        {"the language no longer known: the whole text", all, std::nullopt, false, exclaimed(all), {all}},
        {"the whole text fails: none", "Итак, " + all, "ru", true, std::nullopt, {"Итак, " + all}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        fresh();
        // The case before may have left every request failing, which would spoil the part cleaned
        // ahead.
        failing = [](const std::string&) { return false; };
        startRecording();
        recognised({homeward + " " + longer + " " + brief});
        tick();
        ASSERT_EQ(service->cleanup().ahead().taken, homeward + " ");
        service->toggle(std::nullopt);
        const auto before = partsSent().size();
        failing = [&](const std::string&) { return test.restFails; };
        EXPECT_EQ(whole(test.text, test.language), test.result);
        const auto sent = partsSent();
        EXPECT_EQ(std::vector<std::string>(sent.begin() + long(before), sent.end()), test.sent);
    }
}

TEST_F(DictationCleanup, AStopWithAPartInFlightCleansTheRestAlongside) {
    struct Case {
        std::string name;
        bool partFails;
        std::string result;
        std::vector<std::string> sent;
    };
    const std::string rest = longer + " " + brief + " " + riverside;
    // Both cases give the same text, so `sent` is what tells them apart: after a failure a third
    // request carries the part and the rest together.
    const std::vector<Case> cases = {
        {"the part succeeds: the parts, the part and the rest",
         false,
         exclaimed(homeward + " " + rest),
         {homeward, rest}},
        {"the part fails: the rest is cleaned again with the part",
         true,
         exclaimed(homeward + " " + rest),
         {homeward, rest, homeward + " " + rest}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        fresh();
        // The case before opened its gate, so each case needs a new, closed one.
        held = std::make_shared<Gate>();
        hold = homeward;
        // Matches the part alone. The repeated request holds the part and more, so it is neither
        // held nor failed.
        failing = [&](const std::string& part) { return test.partFails && part == homeward; };
        startRecording();
        const auto before = chat.chatBodies().size();
        recognised({homeward + " " + longer + " " + brief});
        service->cleanup().step();
        ASSERT_TRUE(runUntil([&] { return chat.chatBodies().size() == before + 1; }));
        service->toggle(std::nullopt);

        const std::string text = homeward + " " + rest;
        auto end = Task<AssistEngine::CleanedDictation>::spawn(
            [&](std::stop_token stop) { return service->cleanup().cleanedWhole(text, "ru", stop); });
        // The rest goes out while the part is still being answered.
        EXPECT_TRUE(runUntil([&] { return chat.chatBodies().size() == before + 2; }));
        EXPECT_FALSE(end.done());
        held->open();
        ASSERT_TRUE(runUntil([&] { return end.done(); }));
        EXPECT_EQ(end.get().text, test.result);
        const auto sent = partsSent();
        EXPECT_EQ(std::vector<std::string>(sent.begin() + long(before), sent.end()), test.sent);
    }
}

TEST_F(DictationCleanup, ACancelDropsThePartInFlight) {
    struct Case {
        std::string name;
        bool answered;  // the answer came back and waits for the main thread to be recorded
    };
    for (const auto& test : std::vector<Case>{{"still being answered", false}, {"answered, not yet recorded", true}}) {
        SCOPED_TRACE(test.name);
        fresh();
        held = std::make_shared<Gate>();
        // Without a hold the answer comes at once and is left waiting to be recorded; with it the
        // request is still open at the cancel.
        hold = test.answered ? std::nullopt : std::optional(homeward);
        startRecording();
        const auto before = chat.chatBodies().size();
        recognised({homeward + " " + longer + " " + brief});
        service->cleanup().step();
        ASSERT_TRUE(waitFor([&] { return chat.chatBodies().size() == before + 1; }));
        // Without running the main queue: an answer reaches the worker, whose recording of it waits there.
        if (test.answered) std::this_thread::sleep_for(std::chrono::milliseconds(300));
        service->cancel();
        EXPECT_EQ(service->cleanup().part(), std::nullopt);
        // Opened only after the cancel, so that a late answer can really arrive; `settle()` then
        // gives it the chance to be recorded, which must not happen.
        held->open();
        settle();
        EXPECT_FALSE(service->cleanup().ahead().started);

        startRecording();
        EXPECT_FALSE(service->cleanup().ahead().started);
        EXPECT_EQ(service->cleanup().ahead().cleaned, "");
        EXPECT_FALSE(service->cleanup().failed());
        // The new run cleans its own first part.
        hold.reset();
        recognised({homeward + " " + longer + " " + brief});
        tick();
        EXPECT_EQ(service->cleanup().ahead().taken, homeward + " ");
    }
}

}  // namespace
}  // namespace tolvex::test
