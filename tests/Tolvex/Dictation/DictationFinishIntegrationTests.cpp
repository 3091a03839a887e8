// The clean-up that the settings choose at the end of a dictation, with the proofreading going over HTTP to a
// stand-in cloud model service. A proxy in the environment must not catch these loopback requests.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Cloud/CloudAccess.hpp"
#include "Net/HTTP.hpp"
#include "TextEngine/Assist/AssistEngine.hpp"
#include "Tolvex/Dictation/FinishFixture.hpp"
#include "support/FakeChatServer.hpp"
#include "support/FreePort.hpp"

namespace tolvex::test {
namespace {

using json = nlohmann::json;
using ChatAnswer = FakeChatServer::Answer;

class DictationCleanupChoice : public FinishFixture {
protected:
    ~DictationCleanupChoice() override {
        CloudAccess::set("", std::nullopt);
        HTTP::shared().renewSession();
    }

    // The chat requests that asked for proofreading.
    std::vector<json> proofreadings() const {
        std::vector<json> bodies;
        for (const auto& body : cloud.chatBodies()) {
            const std::string system = body["messages"].front()["content"];
            if (system.starts_with(AssistProofreading::prompt)) bodies.push_back(body);
        }
        return bodies;
    }

    // Every request of these tests would fail if it went to this proxy.
    const std::string proxy = "http://127.0.0.1:" + std::to_string(freeLocalPort());
    const ScopedEnv httpProxy{"http_proxy", proxy}, httpsProxy{"https_proxy", proxy}, allProxy{"ALL_PROXY", proxy},
        noProxy{"no_proxy", std::nullopt}, noProxyUpper{"NO_PROXY", std::nullopt};
    FakeChatServer cloud{"/model/v1"};
};

// "dictationMode" and "dictationCleanup" × the proofreading's answer. Only "proofread" with the Boolean false
// proofreads; an error, an empty or a blank answer keeps the recognised text.
TEST_F(DictationCleanupChoice, TheSettingsChooseTheCleanUp) {
    struct Case {
        std::string name;
        json settings;
        std::optional<ChatAnswer> answer;
        bool proofread;
        std::optional<std::string> inserted;  // none: what the dictation clean-up made of it
    };
    const std::string recognised = "\tHallo welt wie geht es dir\n";  // its own white space stays
    const std::string corrected = "Hallo Welt, wie geht es dir?";
    const auto proofread = [](json cleanup) {
        json settings{{"dictationMode", "proofread"}};
        if (!cleanup.is_null()) settings["dictationCleanup"] = cleanup;
        return settings;
    };
    const std::vector<Case> cases = {
        {"raw",
         {{"dictationMode", "raw"}, {"dictationCleanup", false}},
         ChatAnswer::text({corrected}),
         false,
         recognised},
        {"a mode that is not text",
         {{"dictationMode", 1}, {"dictationCleanup", false}},
         ChatAnswer::text({corrected}),
         false,
         recognised},
        {"proofread plainly", proofread(false), ChatAnswer::text({"  " + corrected + "\n"}), true, corrected},
        {"proofreading fails", proofread(false), ChatAnswer::failure(500, "Internal error"), true, recognised},
        {"proofreading answers nothing", proofread(false), ChatAnswer::text({""}), true, recognised},
        {"proofreading answers blanks", proofread(false), ChatAnswer::text({" \n "}), true, recognised},
        {"proofreading cut off", proofread(false), ChatAnswer::text({"Hallo Welt, wie geht es"}, "length"), true,
         recognised},
        {"the dictation clean-up when asked", proofread(true), std::nullopt, false, std::nullopt},
        {"the dictation clean-up when the choice is missing", proofread(nullptr), std::nullopt, false, std::nullopt},
        {"the dictation clean-up when the choice is not a Boolean", proofread("no"), std::nullopt, false, std::nullopt},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        clean();
        CloudAccess::set(cloud.rootUrl(), "pass");
        const std::size_t asked = proofreadings().size();
        // Every proofreading request (a retry too) gets the case's answer; the dictation clean-up its own.
        cloud.respond([&](const json& body) {
            const std::string system = body["messages"].front()["content"];
            if (system.starts_with(AssistProofreading::prompt)) return test.answer.value_or(ChatAnswer::text({}));
            return ChatAnswer::text({"Bereinigt."});
        });
        json settings = test.settings;
        settings["dictationProvider"] = "cloud";
        record(std::make_shared<ScriptedRecognizer>(true), loud(32'000), settings);
        FinishSeams::recognised(*service, {{{0, 32'000}, "\thallo welt wie geht es dir\n", "de"}}, 32'000);
        ASSERT_TRUE(stop());
        EXPECT_EQ(service->phase(), Phase::idle);
        const auto asks = proofreadings();
        ASSERT_EQ(asks.size() > asked, test.proofread);
        if (test.proofread) {
            const std::string user = asks.back()["messages"].back()["content"];
            EXPECT_NE(user.find("<text>Hallo welt wie geht es dir</text>"), std::string::npos) << user;
        }
        ASSERT_EQ(inserted.size(), 1u);
        if (test.inserted)
            EXPECT_EQ(inserted.front(), *test.inserted);
        else
            EXPECT_NE(inserted.front(), corrected);  // the clean-up of the whole dictation, not the proofreading
    }
}

// A clean-up whose answer was cut off leaves the dictation as recognised, and the pill says why for a while.
TEST_F(DictationCleanupChoice, ACutOffCleanUpKeepsTheDictatedTextAndSaysSo) {
    CloudAccess::set(cloud.rootUrl(), "pass");
    cloud.respond([](const json&) { return ChatAnswer::text({"Hallo Welt, wie geht"}, "length"); });
    record(std::make_shared<ScriptedRecognizer>(true), loud(32'000),
           {{"dictationMode", "proofread"}, {"dictationCleanup", true}, {"dictationProvider", "cloud"}});
    FinishSeams::recognised(*service, {{{0, 32'000}, "hallo welt wie geht es dir", "de"}}, 32'000);
    ASSERT_TRUE(stop());
    EXPECT_EQ(inserted, std::vector<std::string>{"Hallo welt wie geht es dir"});
    EXPECT_EQ(service->phase(), Phase::error);
    EXPECT_EQ(service->message(), state->ui().t()("voice.cleanupCutOff"));
}

}  // namespace
}  // namespace tolvex::test
