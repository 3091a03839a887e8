#pragma once

#include <QPointer>

#include <memory>

#include "Concurrency/MainQueue.hpp"
#include "ModelFiles/LocalLlmModelManager.hpp"
#include "Recognition/WhisperModelManager.hpp"
#include "SpeechOutput/SupertonicModelManager.hpp"

namespace tolvex {

class AppState;

// Carries the status reports of the three model-file managers, which arrive on their threads, to the app state on
// the main thread: each report becomes one job of the main queue, which finds the state through a weak reference
// and does nothing once the state is gone. The managers keep the relay through their change handlers; the relay
// never keeps the state.
class StatusRelay : public std::enable_shared_from_this<StatusRelay> {
public:
    explicit StatusRelay(std::shared_ptr<MainQueue> main);

    // Main thread; set once the state is complete.
    void setTarget(AppState* state) { target_ = state; }

    // Any thread; each returns at once.
    void send(const LocalLlmStatus& status) const;
    void sendWhisper(const WhisperModelStatus& status) const;
    void sendSupertonic(const SupertonicStatus& status) const;

private:
    template <class Apply>
    void post(Apply apply) const;

    const std::shared_ptr<MainQueue> main_;
    QPointer<AppState> target_;  // read and written on the main thread only
};

}  // namespace tolvex
