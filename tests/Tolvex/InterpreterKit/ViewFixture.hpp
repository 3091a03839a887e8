#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "InterpreterService/InterpreterService.hpp"
#include "Tolvex/State/AppStateFixture.hpp"
#include "support/StandInRecorder.hpp"
#include "support/qt/KitFixture.hpp"

namespace tolvex::test {

// A service whose runs are only written down: the views are tested against the state the test sets. Muting is
// kept, since the views read it back.
class ViewService final : public InterpreterService {
public:
    using InterpreterService::InterpreterService;

    void start(std::optional<std::string> source, std::optional<std::string> sourceLang,
               std::optional<std::string> targetLang) override {
        calls.push_back("start " + source.value_or("-") + " " + sourceLang.value_or("-") + " " +
                        targetLang.value_or("-"));
    }
    void finishAndStop() override { calls.push_back("finishAndStop"); }
    void stop() override { calls.push_back("stop"); }
    void clear() override { calls.push_back("clear"); }
    void retryModelDownload() override { calls.push_back("retryModelDownload"); }
    void begin() override { calls.push_back("begin"); }
    void setSource(const std::string& id) override { calls.push_back("setSource " + id); }
    void setLanguages(std::optional<std::string> source, std::optional<std::string> target) override {
        calls.push_back("setLanguages " + source.value_or("-") + " " + target.value_or("-"));
    }
    void renameSession(const std::string& id, const std::string& title) override {
        calls.push_back("renameSession " + id + " " + title);
    }
    void setInputMuted(bool muted) override {
        calls.push_back(muted ? "mute" : "unmute");
        inputMuted.set(muted);
    }

    std::vector<std::string> calls;
};

// An app state over a fresh folder and a view service over it, with the kit as its tests leave it.
class ViewFixture : public AppStateFixture {
protected:
    ViewFixture() {
        resetKit();
        state = make();
        service = std::make_unique<ViewService>(*state, std::make_shared<StandInRecorder>());
    }
    ~ViewFixture() override {
        service.reset();
        resetKit();
    }

    std::string text(std::string_view key, const TextParams& params = {}) const { return state->t()(key, params); }

    std::unique_ptr<CountingState> state;
    std::unique_ptr<ViewService> service;
};

}  // namespace tolvex::test
