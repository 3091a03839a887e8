#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Concurrency/Clock.hpp"
#include "Concurrency/Task.hpp"
#include "ModelFiles/DeviceSpeed.hpp"

namespace tolvex {

class ModelDeviceResolver;
class ModelDiagnostics;

// The offer to check a model's speed on every device, made when a service starts a model that has never been
// measured on a machine with more than one device. It waits for a calm moment (no local model at work, the app in
// front), asks each model at most once per process, measures when the user agrees, and keeps a refusal in the
// settings for good. Main thread only; the wait polls once a second on the diagnostics' clock.
class DeviceCheckOffer {
public:
    DeviceCheckOffer(ModelDiagnostics& diagnostics, const ModelDeviceResolver& devices, Clock& clock);
    DeviceCheckOffer(const DeviceCheckOffer&) = delete;
    DeviceCheckOffer& operator=(const DeviceCheckOffer&) = delete;

    // Replacements for tests; empty in the app. The answer stands for the dialog's and also permits offers where
    // the diagnostics' offersWindow does not; the other replaces the test whether the app is in front.
    std::function<bool(ModelEngine engine, const std::string& model)> answerOfferForTesting;
    std::function<bool()> inFrontForTesting;

    // The resolver's report of a model started without any record: queues its offer when one is due.
    void unmeasured(ModelEngine engine, const std::string& model);

private:
    using Offer = std::pair<ModelEngine, std::string>;

    bool due(ModelEngine engine, const std::string& model) const;
    // Asks the queued offers that are still due when the moment is calm; else the delay before the next attempt.
    std::optional<Clock::Duration> attempt();
    bool mayOfferNow() const;
    void ask(ModelEngine engine, const std::string& model);
    bool agrees(ModelEngine engine, const std::string& model, const std::string& name) const;
    std::vector<std::string> declined() const;

    ModelDiagnostics& diagnostics_;
    const ModelDeviceResolver& devices_;
    Clock& clock_;
    std::vector<Offer> deferred_;    // in report order, each once
    std::set<std::string> offered_;  // entries asked in this process, whatever the answer
    bool waiting_ = false;           // the waiter still attempts
    Task<void> waiter_;              // last: stopped and waited for first
};

}  // namespace tolvex
