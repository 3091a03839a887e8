#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>

#include "Audio/MicrophoneCapture.hpp"
#include "Concurrency/Clock.hpp"
#include "Concurrency/Task.hpp"
#include "Dictation/DictationContext.hpp"
#include "Interpreter/InputRestarts.hpp"

namespace tolvex {

// Input restarts: when the input changes under a running recording, capture starts again on the default input and
// keeps what was recorded, so positions into the recording stay valid. Main-thread state of the dictation.
class InputRestartWatch {
public:
    explicit InputRestartWatch(DictationContext& context) : context_(context), life_(context.lifeOf(*this)) {}
    InputRestartWatch(const InputRestartWatch&) = delete;
    InputRestartWatch& operator=(const InputRestartWatch&) = delete;

    // Set by the service: ends the run as a second press does.
    std::function<void()> stopRun = [] {};

    // The recorder's report that its input changed.
    void inputChanged();
    // A new run: its restarts are counted afresh.
    void reset() { restarts_.reset(); }
    // Cancels the restart waiting for the input to settle.
    void drop();
    const InputRestarts& restarts() const { return restarts_; }

private:
    static void restartInput(const std::weak_ptr<InputRestartWatch>& life, std::int64_t session,
                             MicrophoneCapture& recorder, Clock& clock, std::stop_token stop);

    DictationContext& context_;
    const std::weak_ptr<InputRestartWatch> life_;
    InputRestarts restarts_;
    Task<void> pending_;  // the restart waiting for the input to settle
};

}  // namespace tolvex
