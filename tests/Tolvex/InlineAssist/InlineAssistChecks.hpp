#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Cloud/CloudAccess.hpp"
#include "Concurrency/ManualClock.hpp"
#include "InlineAssist/InlineAssistService.hpp"
#include "Localization/ModelError.hpp"
#include "OtherApps/TextSystem.hpp"
#include "State/AppState.hpp"
#include "Text/Utf16.hpp"
#include "Tolvex/State/AppStateFixture.hpp"
#include "support/ScriptedModelClient.hpp"

namespace tolvex {

// An inline assist service over the real assist engine of an app state, whose model is a scripted client, with
// virtual time, a surface that records what it is asked to show, and fieldwatch's commands collected. Events go
// in through the service's own dispatch; each step then lets the workers run until every one of them waits for
// the clock or the model, or has ended.
class InlineAssistChecks : public test::AppStateFixture {
protected:
    using Reply = test::ScriptedModelClient::Reply;

    static constexpr pid_t appPid = 4242;  // the application that owns the field

    ~InlineAssistChecks() override {
        service.reset();
        state.reset();
        CloudAccess::set("", std::nullopt);
        TextSystem::system = TextSystemCalls{};
        TextSystem::lastTargetPid = 0;
    }

    // A new state and service with these settings; replies queued for the model. The cloud has a pass, so the
    // assistant's model follows instructions and completion is possible.
    void begin(const SettingsMap& settings, std::vector<Reply> replies = {}) {
        service.reset();
        state.reset();
        client = std::make_unique<test::ScriptedModelClient>("");
        gateOpen = true;
        auto environment = this->environment();
        environment.clock = &engineClock;
        state = make(std::move(environment));
        CloudAccess::set("http://127.0.0.1:9", "pass");
        state->models().translator().setClientOverride([this](const std::string&) { return client.get(); });
        ASSERT_TRUE(state->settings().save(settings));
        client->enqueue(std::move(replies));
        service = std::make_unique<InlineAssistService>(state->ui(), state->settings(), state->models(), clock);
        service->ownPid = 1;
        service->sendCommand = [this](const std::string& command) { commands.push_back(command); };
        service->surface = recordingSurface();
        TextSystem::system = TextSystemCalls{};
        TextSystem::system.beep = [this] { shown.push_back("beep"); };
        TextSystem::lastTargetPid = 0;
        commands.clear();
        shown.clear();
        applyActions.clear();
        indicatorCaret.reset();
        ghostVisible = cardVisible = indicatorVisible = false;
    }

    // --- Events, each followed by the work it starts ---

    void feed(const nlohmann::json& event) {
        service->handle(event);
        settle();
    }
    static nlohmann::json context(const std::string& text, std::optional<long> cursor = std::nullopt,
                                  const nlohmann::json& more = nlohmann::json::object()) {
        nlohmann::json event{{"type", "context"}, {"text", text},  {"pid", appPid},
                             {"caretX", 100},     {"caretY", 200}, {"caretH", 20}};
        event["cursor"] = cursor ? *cursor : long(text::utf16Length(text));
        event.update(more);
        return event;
    }
    static nlohmann::json event(const std::string& type) { return {{"type", type}}; }
    // A keystroke and the context it brings.
    void typed(const std::string& text) {
        feed(event("keystroke"));
        feed(context(text));
    }
    // Moves virtual time on, a little at a time.
    void wait(Clock::Duration duration, Clock::Duration step = std::chrono::milliseconds(50)) {
        for (Clock::Duration passed{}; passed < duration; passed += step) {
            const Clock::Duration next = std::min(step, duration - passed);
            clock.advance(next);
            engineClock.advance(next);
            settle();
        }
    }
    // Holds the model's answers until the gate opens again.
    void closeGate() {
        gateOpen = false;
        client->closeGate();
        settle();
    }
    void openGate() {
        gateOpen = true;
        client->openGate();
        settle();
    }
    void stop() {
        service->stop();
        settle();
    }

    // Runs the main queue until every worker of the service waits on the clock or at the model's gate, or ended.
    void settle() {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < limit) {
            main->drain();
            const bool parked = running() == clock.sleeperCount() + waitingForModel();
            if (endingStill() == 0 && parked && main->drain() == 0) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ADD_FAILURE() << "the workers did not settle";
    }

    // --- What the service holds ---

    std::optional<int> issueId() const { return service->cardId(); }
    bool copyGuarded() const { return service->field().copiedCheck.has_value(); }
    bool holdsContext() const { return service->field().context.has_value(); }
    // The user texts of the model's requests.
    std::vector<std::string> asked() const {
        std::vector<std::string> users;
        for (const auto& call : client->calls()) users.push_back(call.user);
        return users;
    }

    std::optional<CaretRect> indicatorCaret;  // where the indicator last showed
    // The cards' Accept actions as the surface got them, latest last.
    std::vector<std::function<void()>> applyActions;

    ManualClock clock;
    ManualClock engineClock;  // the engine's own, moved with `clock`, so that both tell the same time
    std::unique_ptr<test::ScriptedModelClient> client;
    std::unique_ptr<test::CountingState> state;
    std::unique_ptr<InlineAssistService> service;
    std::vector<std::string> commands;  // to fieldwatch
    std::vector<std::string> shown;     // the surface's calls

private:
    AssistSurface recordingSurface() {
        return {
            .showGhost =
                [this](const std::string& display, bool isCorrection, const CaretRect&) {
                    ghostVisible = true;
                    shown.push_back("ghost " + display + (isCorrection ? " (correction)" : ""));
                },
            .hideGhost =
                [this] {
                    ghostVisible = false;
                    shown.push_back("hide ghost");
                },
            .ghostVisible = [this] { return ghostVisible; },
            .showCard =
                [this](const std::string& original, const std::string& corrected, const CaretRect&,
                       std::function<void()> apply, std::function<void()>) {
                    cardVisible = true;
                    applyActions.push_back(std::move(apply));
                    shown.push_back("card " + original + " → " + corrected);
                },
            .hideCard =
                [this] {
                    cardVisible = false;
                    shown.push_back("hide card");
                },
            .cardVisible = [this] { return cardVisible; },
            .noteFixNotApplied = [this] { shown.push_back("card says not applied"); },
            .showIndicator =
                [this](ProofreadIndicator::State state, const CaretRect& caret, bool completing,
                       std::optional<int> retryIn) {
                    indicatorVisible = true;
                    indicatorCaret = caret;
                    static const char* const names[] = {"busy", "clean", "empty", "error", "refused"};
                    std::string call = std::string("indicator ") + names[int(state)];
                    if (completing) call += " completing";
                    if (retryIn) call += " retry " + std::to_string(*retryIn);
                    if (caret.x != 100 || caret.y != 200) call += " at pointer";
                    shown.push_back(call);
                },
            .hideIndicator =
                [this] {
                    indicatorVisible = false;
                    shown.push_back("hide indicator");
                },
            .indicatorVisible = [this] { return indicatorVisible; },
        };
    }

    // The work in the slots that has not ended.
    std::size_t running() const { return service->workers().busySlots(); }
    // Cancelled work, and pastes, that have not ended; a cancelled request may still count as waiting at the gate.
    std::size_t endingStill() const { return service->workers().ending(); }
    // Requests held at the closed gate. Behind an open one, a request that has not woken yet still counts there.
    std::size_t waitingForModel() const {
        if (gateOpen) return 0;
        std::size_t waiting = 0;
        while (client->waitForWaiting(waiting + 1, std::chrono::milliseconds(0))) ++waiting;
        return waiting;
    }

    bool gateOpen = true;
    bool ghostVisible = false;
    bool cardVisible = false;
    bool indicatorVisible = false;
};

}  // namespace tolvex
