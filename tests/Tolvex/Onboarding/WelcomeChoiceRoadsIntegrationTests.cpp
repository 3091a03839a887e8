// The welcome's choice, then a sign-in, then one request of every language-model feature: each goes where the choice
// said. The cloud is a stand-in on a local port; no local model is installed, so a request that stays on this
// computer fails there and never reaches the stand-in.
#include <gtest/gtest.h>

#include "Cloud/CloudAccess.hpp"
#include "Onboarding/WelcomeFlow.hpp"
#include "State/ModelJobs.hpp"
#include "TextEngine/Assist/AssistEngine.hpp"
#include "TextEngine/Translation/Translator.hpp"
#include "Tolvex/Onboarding/WelcomeFlowFixture.hpp"
#include "support/FakeChatServer.hpp"

namespace tolvex {
namespace {

class WelcomeChoiceRoads : public test::WelcomeFlowFixture {
protected:
    void TearDown() override { CloudAccess::set("", std::nullopt); }

    // Goes through the finish step with `mode` chosen, as the user does, and signs in afterwards.
    void chooseThenSignIn(WelcomeMode mode) {
        makeState();
        ModelJobs downloads(state->models());
        WelcomeFlow flow(
            state->ui(), state->settings(), state->models(), state->workspace(), state->links(), mode,
            WelcomeStep::finish, [](const test::Keys&) {}, [](const test::Keys&) {}, downloads);
        flow.goOn();
        settle();
        CloudAccess::set(cloud.rootUrl(), "pass");
    }

    // One request of each feature, in the order translation, correction, clean-up, interpreter phrase: where each
    // went, "cloud" when the stand-in heard it, else "here".
    std::vector<std::string> roads() {
        Translator& translator = state->models().translator();
        const std::vector<std::function<void()>> requests{
            [&] {
                translator.translate({"Guten Morgen", "en", "de"});
            },
            [&] { translator.fixGrammar("I has a cat."); },
            [&] {
                state->models().assist().cleanDictation("um so hello", "Clean this up.", std::nullopt, "en", {}, {},
                                                        {});
            },
            [&] {
                translator.client(translator.interpreterProvider())
                    .chatCompletion("Translate.", "Guten Tag", {}, 16, 0.0, RequestPriority::user, {});
            },
        };
        std::vector<std::string> went;
        for (const auto& request : requests) {
            const auto before = cloud.chatBodies().size();
            try {
                request();
            } catch (const std::exception&) {
                // Here: the local model is not installed. In the cloud: the stand-in's answer may not suit the task.
            }
            went.push_back(cloud.chatBodies().size() > before ? "cloud" : "here");
        }
        return went;
    }

    test::FakeChatServer cloud{"/model/v1"};
};

TEST_F(WelcomeChoiceRoads, EachRequestGoesWhereTheWelcomeChoiceSaidAfterASignIn) {
    const std::vector<std::string> here(4, "here"), inCloud(4, "cloud");
    for (const auto& [mode, expected] : {std::pair{WelcomeMode::local, here}, std::pair{WelcomeMode::online, inCloud},
                                         std::pair{WelcomeMode::hybrid, here}}) {
        SCOPED_TRACE(std::string(rawValue(mode)));
        state.reset();
        writeConfig(nlohmann::json::object());
        chooseThenSignIn(mode);
        EXPECT_EQ(roads(), expected);
        CloudAccess::set("", std::nullopt);
    }
}

}  // namespace
}  // namespace tolvex
