// Dictation clean-up and free instructions along the clients' real roads: the local model client over HTTP to a
// stand-in llama-server started by the real server manager, and the translator's own cloud client to a stand-in
// Tolvex cloud. A proxy in the environment must not catch these loopback requests.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Cloud/CloudAccess.hpp"
#include "Concurrency/ManualClock.hpp"
#include "LanguageModels/LocalLlmClient.hpp"
#include "LanguageModels/LocalLlmServer.hpp"
#include "LanguageModels/ServicePrompt.hpp"
#include "ModelFiles/LocalLlmModelManager.hpp"
#include "Net/HTTP.hpp"
#include "Processes/FreePort.hpp"
#include "Recognition/DictationTerms.hpp"
#include "Settings/MemorySecrets.hpp"
#include "Settings/SettingsStore.hpp"
#include "TextEngine/Assist/AssistEngine.hpp"
#include "TextEngine/Translation/Translator.hpp"
#include "support/FakeChatServer.hpp"
#include "support/FakeLlamaServer.hpp"
#include "support/FreePort.hpp"
#include "support/ModelFileFixtures.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

using namespace std::chrono_literals;
using json = nlohmann::json;
using Answer = test::FakeChatServer::Answer;

const std::string prompt = "Clean the dictation up.";
const std::vector<std::string> terms{"Tolvex"};
const std::string russianLine = "\nThe text is in Russian: return it in Russian, never translate it.";
// Plain ASCII, so its size in bytes equals its length in UTF-16 units, and size() can be compared
// with the number in the service prompt.
const std::string marksLine =
    "\nThis text came without punctuation: put in the capital letters, the commas and each sentence's final mark (a "
    "question ends with a question mark).";

// The space goes before each copy but the first, so the paragraph has no trailing blank that would
// upset the exact comparisons below.
std::string paragraph(const std::string& sentence, int sentences) {
    std::string text;
    for (int k = 0; k < sentences; ++k) text += (k ? " " : "") + sentence;
    return text;
}

// Three paragraphs, each too long to share a part with a sentence of the next.
const std::string first = paragraph("Мы идём домой.", 249);
// Like the first paragraph, 249 sentences of 14 characters and 248 spaces: 3734 in all, under the
// 3750 units that a part may hold.
const std::string second = paragraph("Ещё один день.", 249);
const std::string third = paragraph("Всё хорошо у нас.", 180);
const std::string dictated = first + "\n\n" + second + "\n\n" + third;

// The dictated part of a clean-up request's user message.
std::string partOf(const json& body) {
    // The text sits in the last message, after any system message. The 6 is the length of the
    // opening tag, and the hints that follow the closing tag are left out; both tags must be
    // present.
    const std::string user = body["messages"].back()["content"];
    const auto begin = user.find("<text>") + 6;
    return user.substr(begin, user.find("</text>") - begin);
}

// The 4 matches the four bytes that the fixture writes to chat.gguf. The instruct flag matters
// because a local model that follows no instructions is not asked for a clean-up.
LocalLlmModel chatModel() {
    LocalLlmModel model;
    model.id = "chat";
    model.name = "Chat";
    model.files = {{"chat.gguf", 4, std::nullopt}};
    model.instruct = true;
    return model;
}

class AssistDictationRoads : public testing::Test {
protected:
    AssistDictationRoads() {
        test::writeFile(modelsDir / "chat.gguf", "GGUF");
        settings.save({{"localLlmModel", "chat"}});
        // Only "local" is redirected, to the client below. For another provider the null makes the
        // translator use its own client, which is the road under test.
        translator.setClientOverride(
            [this](const std::string& provider) -> ModelClient* { return provider == "local" ? &local : nullptr; });
        // Cloud access is set for the whole process, not for this fixture, so the destructor has
        // to clear it again for later tests.
        CloudAccess::set(cloud.rootUrl(), "pass");
    }
    ~AssistDictationRoads() override {
        CloudAccess::set("", std::nullopt);
        HTTP::shared().renewSession();  // closes the kept-alive connections, so the stand-ins stop at once
    }

    std::optional<std::string> clean(const std::string& text, const std::string& provider) {
        return engine.cleanDictation(text, prompt, provider, std::nullopt, terms, "", {}).text;
    }

    // Every request of these tests would fail if it went to this proxy.
    const std::string proxy = "http://127.0.0.1:" + std::to_string(test::freeLocalPort());
    // The exceptions are unset as well: a no_proxy that listed the loopback address would let
    // requests pass even if the clients did obey the proxy.
    const test::ScopedEnv httpProxy{"http_proxy", proxy}, httpsProxy{"https_proxy", proxy},
        allProxy{"ALL_PROXY", proxy}, noProxy{"no_proxy", std::nullopt}, noProxyUpper{"NO_PROXY", std::nullopt};

    test::TempDir folder;
    test::TempDir modelsDir;
    SettingsStore settings{
        folder / "config.json", {}, std::make_shared<MemorySecrets>(), std::make_shared<MemorySecrets>()};
    LocalLlmModelManager models{LocalLlmCatalog({chatModel()}), modelsDir.path(), HttpConfiguration{}, false};
    // The English name given for "ru" is the word that russianLine expects in the request.
    Translator translator{test::sharedDataWith({{"interpreter", {{"LANGUAGE_NAMES_EN", {{"ru", "Russian"}}}}}}),
                          settings, &models, [](const LocalLlmModel&) { return EngineDevice::cpu; }};
    test::FakeLlamaServer llama;
    LocalLlmServer server{[] { return std::int64_t{-1}; },
                          60s,
                          freePort,
                          [](const LocalLlmModel&) { return EngineDevice::cpu; },
                          {},
                          llama.program(),
                          llama.launcher()};
    // The settings are read through a function at the time of use. The constructor body picks the
    // model after this client is built, and the choice still counts.
    LocalLlmClient local{[this] { return ModelSettings(settings); }, translator.prompts(), models, server};
    test::FakeChatServer cloud{"/model/v1"};
    // No test here moves this clock on, so a pause after a rate limit cannot run out midway,
    // however slow the machine is.
    ManualClock clock;
    AssistEngine engine{translator, clock};
};

TEST_F(AssistDictationRoads, TheLocalModelGetsItsMessagesAndARejectedPartStaysAmongCleanedOnes) {
    llama.chat().respond([](const json& body) {
        const std::string part = partOf(body);
        // Turned Ukrainian; its sentence is too long to pass for a model repeating itself.
        const std::string ukrainian = "Ще один довгий день і тиха ніч у нашому маленькому селі біля річки.";
        // 55 sentences of 67 characters and 54 spaces make 3739, next to 3734 dictated, so the
        // length gives no ground for rejecting the answer and the change of language has to.
        if (part.starts_with("Ещё")) return Answer::text({paragraph(ukrainian, 55)});
        return Answer::text({part + " Конец."});
    });
    EXPECT_EQ(clean(dictated, "local"), first + " Конец.\n\n" + second + "\n\n" + third + " Конец.");

    const auto bodies = llama.bodies("/v1/chat/completions");
    ASSERT_EQ(bodies.size(), 3u);
    // The terms stand in both messages for the local model. There is no line about punctuation,
    // because the dictation has its marks.
    EXPECT_EQ(bodies[0]["messages"],
              json::array({{{"role", "system"}, {"content", prompt + DictationTerms::line(terms)}},
                           {{"role", "user"},
                            {"content", "<text>" + first + "</text>" + russianLine + DictationTerms::line(terms)}}}));
    EXPECT_EQ(bodies[0]["temperature"], 0.0);
    EXPECT_FALSE(bodies[0].contains("tolvex"));
    // A rejected answer is not a failed request: the status stays ok and nothing is counted.
    EXPECT_EQ(engine.status(), AssistStatus::ok());
    EXPECT_EQ(engine.failures(), 0);
}

TEST_F(AssistDictationRoads, EachCloudPartCarriesItsServicePrompt) {
    cloud.respond([](const json& body) { return Answer::text({"Итак, " + partOf(body)}); });
    const std::string unmarked = "мы идём домой и поём песни про осень и лес";
    // This paragraph alone has 4499 characters (250 sentences of 17 and 249 spaces), more than a
    // part may hold. The cut falls inside it, and the first part is the unmarked line with the
    // sentences that still fit.
    const std::string text = unmarked + "\n\n" + paragraph("Мы поедем завтра.", 250);
    const auto cleaned = clean(text, "cloud");
    ASSERT_TRUE(cleaned);
    EXPECT_TRUE(cleaned->starts_with("Итак, " + unmarked)) << *cleaned;

    const auto bodies = cloud.chatBodies();
    ASSERT_EQ(bodies.size(), 2u);
    // The first part is asked for marks although the sentences after its opening line have them.
    // The last number is the length of the line that asks for them.
    EXPECT_EQ(bodies[0]["tolvex"],
              (ServicePrompt{"dictation", terms, "", true, static_cast<int>(marksLine.size())}.json()));
    // The second part needs no marks and there are no wishes, and those fields are absent from the
    // JSON rather than sent empty.
    EXPECT_EQ(bodies[1]["tolvex"], json({{"prompt", "dictation"}, {"terms", terms}}));
    for (const auto& request : cloud.requests()) EXPECT_EQ(request.header("Authorization"), "Bearer pass");

    {
        // The scope covers one more clean-up of the same text, which adds bodies 2 and 3.
        const AssistDictation::AppRulesOnlyScope appRules;
        clean(text, "cloud");
    }
    ASSERT_EQ(cloud.chatBodies().size(), 4u);
    EXPECT_FALSE(cloud.chatBodies()[2].contains("tolvex"));
    EXPECT_FALSE(cloud.chatBodies()[3].contains("tolvex"));
}

TEST_F(AssistDictationRoads, ACloud429CoolsTheLaterPartsDown) {
    // This fallback would clean the third part if it were asked for, so finding that part raw
    // below shows that no request was made.
    cloud.respond([](const json& body) { return Answer::text({partOf(body) + " Конец."}); });
    cloud.enqueue({Answer::text({first + " Конец."}), Answer::failure(429, "Too many requests")});
    EXPECT_EQ(clean(dictated, "cloud"), first + " Конец.\n\n" + second + "\n\n" + third);
    EXPECT_EQ(cloud.chatBodies().size(), 2u);
    // Two failures from one refusal: the part that got the 429 and the later part that was
    // skipped.
    EXPECT_EQ(engine.failures(), 2);
    EXPECT_TRUE(engine.status().isRateLimited());

    // Free instructions to the same provider wait too; the local model does not.
    EXPECT_EQ(engine.interpret("system", "request", "cloud", ModelFeature::interpreter, {}), std::nullopt);
    EXPECT_EQ(cloud.chatBodies().size(), 2u);
    llama.chat().enqueue({Answer::text({"Bonjour"})});
    EXPECT_EQ(engine.interpret("system", "request", "local", ModelFeature::interpreter, {}), "Bonjour");
}

TEST_F(AssistDictationRoads, FreeInstructionsAreTaggedWithTheirFeature) {
    cloud.enqueue({Answer::text({"Hola"}), Answer::text({"Ciao"})});
    EXPECT_EQ(engine.interpret("You interpret.", "Turn: hello", std::nullopt, ModelFeature::interpreter, {}), "Hola");
    EXPECT_EQ(engine.interpret("You interpret.", "Turn: bye", "cloud", ModelFeature::interpreterExtra, {}), "Ciao");
    const auto requests = cloud.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].header("X-Tolvex-Feature"), "interpreter");
    EXPECT_EQ(requests[1].header("X-Tolvex-Feature"), "interpreter-extra");
    const auto body = cloud.chatBodies()[0];
    EXPECT_EQ(body["messages"], json::array({{{"role", "system"}, {"content", "You interpret."}},
                                             {{"role", "user"}, {"content", "Turn: hello"}}}));
    // Free instructions have their own limits: dictation runs at temperature 0, these at 0.2.
    EXPECT_EQ(body["max_tokens"], 1500);
    EXPECT_EQ(body["temperature"], 0.2);
    EXPECT_FALSE(body.contains("tolvex"));
}

}  // namespace
}  // namespace tolvex
