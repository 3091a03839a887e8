#pragma once

#include <QPointer>

#include <memory>

#include "Concurrency/MainQueue.hpp"
#include "ModelFiles/LocalLlmModelManager.hpp"
#include "Recognition/WhisperModelManager.hpp"
#include "SpeechOutput/SupertonicModelManager.hpp"

namespace tolvex {

class ModelsState;

// Carries the status reports of the three model-file managers, which arrive on their threads, to the models role on
// the main thread: each report becomes one job of the main queue, which finds the role through a weak reference
// and does nothing once the role is gone. The managers keep the relay through their change handlers; the relay
// never keeps the role.
class StatusRelay : public std::enable_shared_from_this<StatusRelay> {
public:
    explicit StatusRelay(std::shared_ptr<MainQueue> main);

    // Main thread; set once the app state is complete.
    void setTarget(ModelsState* models);

    // Any thread; each returns at once.
    void send(const LocalLlmStatus& status) const;
    void sendWhisper(const WhisperModelStatus& status) const;
    void sendSupertonic(const SupertonicStatus& status) const;

private:
    template <class Apply>
    void post(Apply apply) const;

    const std::shared_ptr<MainQueue> main_;
    QPointer<ModelsState> target_;  // read and written on the main thread only
};

}  // namespace tolvex
