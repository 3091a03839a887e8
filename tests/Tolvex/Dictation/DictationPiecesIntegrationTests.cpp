#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Tolvex/Dictation/RecognitionFixture.hpp"
#include "support/ProcessWatch.hpp"
#include "support/ScriptedHttpServer.hpp"

namespace tolvex::test {
namespace {

using namespace std::chrono_literals;

// Pieces recognised by the session's real whisper-server client: its program is the forwarder, which passes every
// connection on to a scripted server inside the test.
class PiecesOnWhisperServer : public RecognitionFixture {
protected:
    PiecesOnWhisperServer() {
        backend.on("GET", "/", ScriptedHttpServer::reply(200, "ok"));
        backend.on("POST", "/inference", [this](const httplib::Request& request, httplib::Response& response) {
            Form form;
            for (const auto& [name, part] : request.files)
                if (part.filename.empty()) form[name] = part.content;
            std::lock_guard lock(mutex);
            forms.push_back(std::move(form));
            response.set_content("Hallo Welt\n", "text/plain");
        });
    }

    void standInServer() { writeForwardingProgram(helpers / "whisper-server", backend.port()); }

    // The text fields of each recognition request, in order.
    using Form = std::map<std::string, std::string>;
    std::vector<Form> sent() {
        std::lock_guard lock(mutex);
        return forms;
    }

    std::mutex mutex;
    std::vector<Form> forms;  // guarded by mutex
    ScriptedHttpServer backend;
};

// The dictation terms become the recogniser's prompt; without terms no prompt field is sent at all.
TEST_F(PiecesOnWhisperServer, TermsReachThePromptOnlyWhenThereAreAny) {
    struct Case {
        std::string name;
        std::string terms;
        std::optional<std::string> prompt;
    };
    const std::vector<Case> cases = {
        {"terms", "Tolvex; Москва, 東京", "Tolvex, Москва, 東京."},
        {"no terms", "", std::nullopt},
        {"only separators", " ; , ", std::nullopt},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        clean();
        standInServer();
        state->settings().store().save(
            {{"dictationLanguage", "de"}, {"whisperIdleMinutes", 5}, {"dictationTerms", test.terms}});
        const auto before = sent().size();
        service->toggle(std::nullopt);
        ASSERT_TRUE(recording());
        ASSERT_TRUE(service->recognition().server());
        recorder->appendSamples(loud(30 * 16'000));
        ASSERT_TRUE(runUntil([&] { return !service->cutting().pieces().empty(); }, 1s, 2));
        ASSERT_TRUE(runUntil([&] { return service->cutting().pieces()[0].text.has_value(); }));
        EXPECT_EQ(service->cutting().pieces()[0].text, "Hallo Welt");
        const auto forms = sent();
        ASSERT_EQ(forms.size(), before + 1);
        const Form& form = forms.back();
        EXPECT_EQ(form.at("language"), "de");
        const auto prompt = form.find("prompt");
        EXPECT_EQ(prompt == form.end() ? std::nullopt : std::optional(prompt->second), test.prompt);
        service->cancel();
    }
}

}  // namespace
}  // namespace tolvex::test
