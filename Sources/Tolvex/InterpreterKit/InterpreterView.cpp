/*
 * Holds the state that the interpreter's screens share and signals when it changes. The public
 * constructor delegates to the protected one, which wires the members and an empty column, and
 * then starts following the devices and the listening status. While listening, a task wakes each
 * second and posts to the main queue, where the view's clock is refreshed and announced. Device
 * changes take a similar path: read again, then signal.
 */
#include "InterpreterKit/InterpreterView.hpp"

#include <QVBoxLayout>

#include "Concurrency/MainQueue.hpp"
#include "InterpreterKit/InterpreterActions.hpp"
#include "InterpreterService/InterpreterObserved.hpp"
#include "State/ModelsState.hpp"
#include "State/SettingsState.hpp"

namespace tolvex {

InterpreterView::InterpreterView(SettingsState& settings, ModelsState& models, const InterpreterObserved& observed,
                                 InterpreterCommands& commands, InterpreterSpeech& speech,
                                 std::function<void(SettingsTab tab)> openSettings, std::function<void()> openModels,
                                 QWidget* parent)
    : InterpreterView(settings, models, observed, commands, speech, std::move(openSettings), std::move(openModels),
                      true, parent) {
    // The page places the screens it asks for; the view keeps their devices and the clock of the time listened.
    watchDevices();
    observed.status.onChange(this, &InterpreterView::followListening);
    // The direct call covers a run that is already listening when the view is built.
    followListening();
}

InterpreterView::InterpreterView(SettingsState& settings, ModelsState& models, const InterpreterObserved& observed,
                                 InterpreterCommands& commands, InterpreterSpeech& speech,
                                 std::function<void(SettingsTab tab)> openSettings, std::function<void()> openModels,
                                 bool embedded, QWidget* parent)
    : QWidget(parent),
      viewState(observed.clock()),
      embedded(embedded),
      settings_(settings),
      models_(models),
      observed_(observed),
      commands_(commands),
      openSettings_(std::move(openSettings)),
      openModels_(std::move(openModels)),
      actions_(std::make_unique<InterpreterActions>(settings, models, observed, commands, speech)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins({});
    column->setSpacing(0);
}

// Defined here because InterpreterActions is only declared in the header, and unique_ptr needs the
// complete type to delete it.
InterpreterView::~InterpreterView() = default;

void InterpreterView::setCopied(bool now) {
    copied = now;
    Q_EMIT copiedChanged();
}

// The clock moves on once a second while listening, on the service's clock, and stands still otherwise.
void InterpreterView::followListening() {
    const bool listening = observed_.status() == InterpreterObserved::Status::listening;
    // A status change that leaves listening as it was must not restart the second's wait.
    if (listening == ticking_) return;
    ticking_ = listening;
    tick_ = {};
    if (!listening) return;
    clock = observed_.clock().date();
    Q_EMIT clockChanged();
    // The task touches no field of the view; it only posts. It holds the service's clock by
    // reference, so that clock must outlive it.
    tick_ = Task<void>::spawn([&time = observed_.clock(), self = QPointer(this)](std::stop_token stop) {
        while (time.waitUntil(time.now() + std::chrono::seconds(1), stop)) {
            MainQueue::shared()->post([self] {
                // A post may still be queued when the view is gone or listening has ended, so both
                // are tested on the main queue, just before use.
                if (!self || !self->ticking_) return;
                // The time is read afresh rather than advanced by a second, so late wakes do not
                // add up to an error.
                self->clock = self->observed_.clock().date();
                Q_EMIT self->clockChanged();
            });
        }
    });
}

void InterpreterView::watchDevices() {
    devices = AudioDevices::inputs();
    const QPointer<InterpreterView> self(this);
    deviceWatch_ = AudioDevices::changes([self] {
        if (!self) return;
        self->devices = AudioDevices::inputs();
        Q_EMIT self->devicesChanged();
    });
}

}  // namespace tolvex
