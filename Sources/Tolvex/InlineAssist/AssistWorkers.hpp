#pragma once

#include <array>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <stop_token>
#include <vector>

#include "Concurrency/Errors.hpp"
#include "Concurrency/Task.hpp"

namespace tolvex {

// The inline assistant's workers. Each slow step (a model call, a copy of the selection, a delay) runs on a worker
// kept in one slot; a new step in a slot cancels the one before without waiting for it. Workers touch the assistant
// again only through onMainIfLive(), on the main thread, once they know they were not cancelled and the assistant
// still lives. Main thread only, but for onMainIfLive().
class AssistWorkers {
public:
    enum class Slot { restart, ghost, grammar, indicator, fix };
    // The work of a slot; it may end by a CancellationError.
    using Work = std::function<void(std::stop_token stop)>;

    ~AssistWorkers();

    // Cancels what the slot holds and runs `work` there on a worker.
    void replace(Slot slot, Work work);
    // Cancels the slot's work without waiting for it; it is joined with the other workers.
    void cancel(Slot slot);
    // Runs `work` outside every slot: nothing cancels it but the end, which waits for it.
    void detach(Work work);
    // Ends the assistant's workers: no job of theirs runs on the main thread from now on, every slot is cancelled,
    // and every worker is waited for. A worker waiting for the main thread is released by its stop.
    void retire();

    // For a worker: runs `job` on the main thread unless its work was stopped or the workers retired by then;
    // false when it did not run.
    static bool onMainIfLive(const std::weak_ptr<void>& life, std::stop_token stop, std::function<void()> job);
    // What a worker hands to onMainIfLive(); taken on the main thread when the work starts.
    std::weak_ptr<void> life() const { return life_; }

    // What a model call answers; none when it fails otherwise than by being cancelled.
    template <class Ask>
    static auto answerOf(Ask ask) -> decltype(ask());

    // Work in the slots that has not ended, and cancelled or detached work still ending. For tests.
    std::size_t busySlots() const;
    std::size_t ending() const;

private:
    Task<void>& slot(Slot which) { return slots_[static_cast<std::size_t>(which)]; }

    std::shared_ptr<void> life_ = std::make_shared<int>(0);
    std::array<Task<void>, 5> slots_;
    std::vector<Task<void>> workers_;
};

template <class Ask>
auto AssistWorkers::answerOf(Ask ask) -> decltype(ask()) {
    try {
        return ask();
    } catch (const CancellationError&) {
        throw;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace tolvex
