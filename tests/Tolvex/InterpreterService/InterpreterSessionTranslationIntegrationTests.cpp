// Whole-session translations through the cloud translator, answered by a stand-in chat server.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Cloud/CloudAccess.hpp"
#include "Concurrency/Task.hpp"
#include "Localization/ModelError.hpp"
#include "Net/HTTP.hpp"
#include "Tolvex/InterpreterService/SessionFixture.hpp"
#include "support/FakeChatServer.hpp"
#include "support/FreePort.hpp"
#include "support/TestPaths.hpp"

namespace tolvex::test {
namespace {

using Answer = FakeChatServer::Answer;

// Adds a cloud translator to the session fixture, with the chat server standing in for the cloud.
// Members are set up before the constructor's body runs, so the server already has its address
// when rebuild passes it on.
class SessionTranslation : public SessionFixture {
protected:
    SessionTranslation() {
        rebuild(true);
        // Reads the answer at each request, so a test can change it between translations. The
        // spaces and the newline around it must be gone from the stored text.
        chat.respond([this](const nlohmann::json&) { return Answer::text({"  " + answer + "\n"}); });
    }
    ~SessionTranslation() override {
        // The service goes first, while the server it talks to still exists. The cloud's address
        // and the HTTP client are shared by the whole process, so they are reset for the tests
        // that follow.
        service.reset();
        CloudAccess::set("", std::nullopt);
        HTTP::shared().renewSession();
    }

    // The translation on a worker, as the session pages ask for it; the error key when it fails.
    std::variant<InterpreterSession, std::string> translate(const std::string& id, const std::string& target) {
        // The work refers to the arguments and to progress by reference. That holds because
        // runUntil does not return to the caller before the work is done.
        auto work = Task<InterpreterSession>::spawn([&](std::stop_token stop) {
            return service->translateSession(
                id, target, [&](double percent) { progress.push_back(percent); }, stop);
        });
        runUntil([&] { return work.done(); });
        try {
            // Rethrows what the worker threw. Only a ModelError becomes a string; any other
            // exception fails the test.
            return work.get();
        } catch (const ModelError& error) {
            return error.key().value_or(error.what());
        }
    }

    // A new state with the interpreter's translations in the cloud, past the one-time move of its choice to this
    // machine; the state's start sets the cloud's address, which the stand-in takes over again.
    void rebuild(bool saves) {
        build(
            {{"interpreterSaveSessions", saves}, {"interpreterOneChoiceOnce", true}, {"interpreterProvider", "cloud"}});
        CloudAccess::set(chat.rootUrl(), "pass");
    }

    // The proxy points at a free port, where no proxy is expected to answer, and the exceptions
    // for it are cleared. A request sent through the proxy would fail, so the translations also
    // show that the local server is reached directly.
    const std::string proxy = "http://127.0.0.1:" + std::to_string(freeLocalPort());
    const ScopedEnv httpProxy{"http_proxy", proxy}, httpsProxy{"https_proxy", proxy}, allProxy{"ALL_PROXY", proxy},
        noProxy{"no_proxy", std::nullopt}, noProxyUpper{"NO_PROXY", std::nullopt};
    FakeChatServer chat{"/model/v1"};
    std::string answer = "Весь перевод.";
    std::vector<double> progress;
};

TEST_F(SessionTranslation, ASavedSessionGetsItsTranslationReplacedAndWritten) {
    const auto saved = savedSession(3);
    // Both passes use the same target language, so the second must replace the entry for "de" and
    // leave one translation, not two.
    for (const std::string text : {"Первый перевод.", "Второй перевод."}) {
        answer = text;
        const auto result = translate(saved.id, "de");
        // The error text is read only when the assertion fails; on success the result holds no
        // string to get.
        ASSERT_TRUE(std::holds_alternative<InterpreterSession>(result)) << std::get<std::string>(result);
        const auto translated = std::get<InterpreterSession>(result);
        ASSERT_TRUE(translated.translations);
        ASSERT_EQ(translated.translations->size(), 1u);
        EXPECT_EQ(translated.translations->at("de").text, text);
        EXPECT_EQ(translated.translations->at("de").sentenceCount, 3);
        EXPECT_EQ(state->records().sessions().get(saved.id)->translations, translated.translations);
    }
    EXPECT_EQ(progress.front(), 0);
    // One request for each translation: the three sentences travel together.
    EXPECT_EQ(chat.chatBodies().size(), 2u);
    EXPECT_NE(chat.chatBodies().back().dump().find("Sentence 2."), std::string::npos);
}

TEST_F(SessionTranslation, ALiveSessionKeptInMemoryIsTranslatedWithoutAWrite) {
    rebuild(false);
    startListening();
    hearSentences({{"Good morning.", "Доброе утро."}});
    const auto id = service->record()->id;
    const auto result = translate(id, "de");
    ASSERT_TRUE(std::holds_alternative<InterpreterSession>(result)) << std::get<std::string>(result);
    // The translation is attached to the live record in memory, the only place this session exists
    // while saving is off.
    EXPECT_EQ(service->record()->translations->at("de").text, answer);
    EXPECT_FALSE(state->records().sessions().get(id));
}

TEST_F(SessionTranslation, AMissingOrDeletedSessionFails) {
    EXPECT_EQ(std::get<std::string>(translate("1700000000000-abcdef", "de")), "err.sessionNotFound");
    // An unknown id is refused before anything is sent to the cloud.
    EXPECT_TRUE(chat.chatBodies().empty());

    const auto saved = savedSession(2);
    // Removes the session while its translation is under way, after the request was sent and
    // before the answer arrives. The result must not bring the deleted session back, and the error
    // differs from that of an id never found.
    chat.respond([&](const nlohmann::json&) {
        state->records().sessions().remove(saved.id);
        return Answer::text({answer});
    });
    EXPECT_EQ(std::get<std::string>(translate(saved.id, "de")), "err.sessionDeleted");
}

}  // namespace
}  // namespace tolvex::test
