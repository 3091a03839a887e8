#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "InterpreterService/InterpreterService.hpp"
#include "Tolvex/InterpreterKit/ViewCommands.hpp"
#include "Tolvex/State/AppStateFixture.hpp"
#include "support/StandInRecorder.hpp"
#include "support/qt/KitFixture.hpp"

namespace tolvex::test {

// A service whose runs are only written down, as ViewCommands writes them: the tests that need the service's own
// parts (its voice, its live session) hand it to the views as their observed values and commands, against the state
// the test sets.
class ViewService final : public InterpreterService {
public:
    using InterpreterService::InterpreterService;

    void start(std::optional<std::string> source, std::optional<std::string> sourceLang,
               std::optional<std::string> targetLang) override {
        sent.start(std::move(source), std::move(sourceLang), std::move(targetLang));
    }
    void finishAndStop() override { sent.finishAndStop(); }
    void stop() override { sent.stop(); }
    void clear() override { sent.clear(); }
    void retryModelDownload() override { sent.retryModelDownload(); }
    void begin() override { sent.begin(); }
    void setSource(const std::string& id) override { sent.setSource(id); }
    void setLanguages(std::optional<std::string> source, std::optional<std::string> target) override {
        sent.setLanguages(std::move(source), std::move(target));
    }
    void renameSession(const std::string& id, const std::string& title) override { sent.renameSession(id, title); }
    void setInputMuted(bool muted) override { sent.setInputMuted(muted); }

    ViewCommands sent{*this};
    std::vector<std::string>& calls = sent.calls;
};

// An app state over a fresh folder and a view service over it, with the kit as its tests leave it; the views that
// take only what they read and send get `model` and `commands`.
class ViewFixture : public AppStateFixture {
protected:
    ViewFixture() {
        resetKit();
        state = make();
        service = std::make_unique<ViewService>(state->ui(), state->settings(), state->models(), state->records(),
                                                state->shared(), state->links(), std::make_shared<StandInRecorder>());
    }
    ~ViewFixture() override {
        service.reset();
        resetKit();
    }

    std::string text(std::string_view key, const TextParams& params = {}) const { return state->ui().t()(key, params); }

    std::unique_ptr<CountingState> state;
    std::unique_ptr<ViewService> service;
    InterpreterObserved model{Clock::real()};
    ViewCommands commands{model};
};

}  // namespace tolvex::test
