/*
 * Queues models reported as unmeasured and asks about them once the app is calm. A report that is
 * due joins the queue and starts one background waiter, which hops to the main thread for each
 * attempt and sleeps in between. A calm attempt hands the whole queue to a posted main-thread job,
 * which checks each entry again and shows the question. Agreement starts a measurement; refusal
 * goes into the settings. The objects reach this one through the diagnostics, so a guarded pointer
 * to those tells whether it still exists.
 */
#include "State/DeviceCheckOffer.hpp"

#include <QPointer>

#include <algorithm>

#include "App/DebugEnvironment.hpp"
#include "Concurrency/Errors.hpp"
#include "Concurrency/MainQueue.hpp"
#include "Concurrency/OnMain.hpp"
#include "Kit/A/AAlert.hpp"
#include "ModelFiles/DiagnosticsOffer.hpp"
#include "ModelFiles/ModelDeviceResolver.hpp"
#include "State/AppState.hpp"
#include "State/ModelDiagnostics.hpp"

namespace tolvex {

DeviceCheckOffer::DeviceCheckOffer(ModelDiagnostics& diagnostics, const ModelDeviceResolver& devices, Clock& clock)
    : diagnostics_(diagnostics), devices_(devices), clock_(clock) {}

std::vector<std::string> DeviceCheckOffer::declined() const {
    const AppState* state = diagnostics_.state;
    return state ? DiagnosticsOffer::declined(state->settings().store()[DiagnosticsOffer::declinedKey])
                 : std::vector<std::string>{};
}

// Asked twice for each offer: when the model is reported and again just before the question, since
// a measurement, a refusal or a busy device may have come in between.
bool DeviceCheckOffer::due(ModelEngine engine, const std::string& model) const {
    if (!diagnostics_.state || DebugEnvironment::value("TOLVEX_SNAPSHOT")) return false;
    if (!diagnostics_.offersWindow && !answerOfferForTesting) return false;
    if (offered_.contains(DiagnosticsOffer::entry(engine, model))) return false;
    return DiagnosticsOffer::due(engine, model, devices_.speeds().measured(engine, model), devices_.options(),
                                 declined(), diagnostics_.busy());
}

void DeviceCheckOffer::unmeasured(ModelEngine engine, const std::string& model) {
    if (!due(engine, model)) return;
    Offer offer{engine, model};
    // A model started several times before the calm moment still waits as one entry.
    if (std::ranges::find(deferred_, offer) == deferred_.end()) deferred_.push_back(std::move(offer));
    if (waiting_) return;
    waiting_ = true;
    // The waiter never waits on an attempt that asks: the questions come in a main-thread job of their own, during
    // which a new report may start a new waiter (replacing this handle waits for this task to end).
    waiter_ = Task<void>::spawn([self = QPointer(&diagnostics_), &clock = clock_](std::stop_token stop) {
        const auto attempt = [self] {
            // The diagnostics are gone, so this exception leaves the polling loop and ends the
            // task quietly.
            if (!self) throw CancellationError();
            return self->offer().attempt();
        };
        // Only the attempt runs on the main thread; the sleep stays on the task's own, so waiting
        // blocks nothing in the interface. An attempt without a delay ends the loop.
        try {
            while (const auto delay = onMain(attempt, stop)) clock.waitUntil(clock.now() + *delay, stop);
        } catch (const CancellationError&) {
        }
    });
}

std::optional<Clock::Duration> DeviceCheckOffer::attempt() {
    if (deferred_.empty()) {
        waiting_ = false;
        return std::nullopt;
    }
    if (!mayOfferNow()) return ModelDiagnostics::idlePoll;
    // Cleared before the questions are posted, so a report that arrives while a dialog is open
    // starts its own waiter.
    waiting_ = false;
    // The queue moves into the job, leaving deferred_ empty for new reports.
    MainQueue::shared()->post([self = QPointer(&diagnostics_), offers = std::exchange(deferred_, {})] {
        for (const auto& [engine, model] : offers) {
            // An earlier question's dialog may have outlived the diagnostics, so this is checked
            // before each entry.
            if (!self) return;
            if (self->offer().due(engine, model)) self->offer().ask(engine, model);
        }
    });
    return std::nullopt;
}

bool DeviceCheckOffer::mayOfferNow() const {
    if (diagnostics_.useUnderWay()) return false;
    if (inFrontForTesting) return inFrontForTesting();
    // Without the app state nothing is due any more, and the attempt empties the queue.
    const AppState* state = diagnostics_.state;
    return !state || answerOfferForTesting || state->services().appIsActive();
}

void DeviceCheckOffer::ask(ModelEngine engine, const std::string& model) {
    if (!diagnostics_.state) return;
    auto declined = this->declined();
    // Marked before the dialog opens, because its event loop can deliver another report of the
    // same model, which due() then turns away.
    offered_.insert(DiagnosticsOffer::entry(engine, model));
    const auto models = diagnostics_.downloaded(engine);
    const auto found = std::ranges::find(models, model, &ModelDiagnostics::Model::id);
    // The model was removed while its offer waited, so there is nothing to measure.
    if (found == models.end()) return;
    const QPointer self(&diagnostics_);
    const bool yes = agrees(engine, model, found->name);
    // The dialog's event loop may have ended the app state, and this offer with it.
    if (!self || !self->state) return;
    if (yes) {
        diagnostics_.measure(diagnostics_.targets({*found}));
    } else {
        // Saves the list read before the dialog, with this model added.
        diagnostics_.state->settings().save({{std::string(DiagnosticsOffer::declinedKey),
                                              DiagnosticsOffer::decline(std::move(declined), engine, model)}});
    }
}

// Any answer but the first button declines, the app's quit during the dialog too.
bool DeviceCheckOffer::agrees(ModelEngine engine, const std::string& model, const std::string& name) const {
    if (answerOfferForTesting) return answerOfferForTesting(engine, model);
    const auto& t = diagnostics_.state->ui().t();
    AAlert alert;
    alert.messageText = t("device.offerTitle", {{"model", name}});
    alert.informativeText = t("device.offerDesc");
    alert.buttons = {{t("device.offerCheck")}, {t("device.offerLater")}};
    return alert.runModal() == AAlert::firstButtonReturn;
}

}  // namespace tolvex
