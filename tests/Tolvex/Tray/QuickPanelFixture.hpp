#pragma once

#include <memory>

#include "Cloud/CloudAccess.hpp"
#include "Concurrency/ManualClock.hpp"
#include "TextEngine/Translation/Translator.hpp"
#include "Tolvex/State/AppStateFixture.hpp"
#include "Tray/QuickPanelModel.hpp"
#include "support/ScriptedModelClient.hpp"

namespace tolvex::test {

// A quick panel's model over a real app state whose translator answers from a scripted client. The account's cloud
// has a pass, so that both jobs go to the cloud (no local model is installed here), which the client stands for.
class QuickPanelFixture : public AppStateFixture {
protected:
    QuickPanelFixture() {
        CloudAccess::set("http://127.0.0.1:9", "test-pass");
        state->models().translator().setClientOverride([this](const std::string&) -> ModelClient* { return &client; });
    }
    ~QuickPanelFixture() override { CloudAccess::set("", std::nullopt); }

    // Shows `text` as the controller does and waits for the job to end.
    void show(const std::string& text, QuickPanelMode mode = QuickPanelMode::translate, bool wholeField = false) {
        model->setMode(mode);
        model->setShown({text, wholeField});
        model->showing();
        model->run(false);
        finish();
    }
    void finish() {
        ASSERT_TRUE(main->runUntil([&] { return !model->session().isRunning(); }));
    }
    std::string text(std::string_view key) const { return state->ui().t()(key); }

    ManualClock manual{std::chrono::system_clock::now()};
    std::unique_ptr<CountingState> state = make();
    ScriptedModelClient client{"Hello there"};
    std::unique_ptr<QuickPanelModel> model =
        std::make_unique<QuickPanelModel>(state->settings(), state->models(), main, manual);
};

}  // namespace tolvex::test
