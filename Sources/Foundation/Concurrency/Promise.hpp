#pragma once

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <stop_token>
#include <type_traits>
#include <utility>

#include "Concurrency/Clock.hpp"
#include "Concurrency/Errors.hpp"
#include "Concurrency/Outcome.hpp"

namespace tolvex {

// A one-shot result that completes exactly once: the first resolve() or reject() wins, later ones are ignored.
// Copies are handles to the same result, so a copy can be handed to a callback while the caller waits.
// Safe from any thread; completing works through a const handle (a by-value capture). Waiting returns a copy
// of the value.
template <class T>
class Promise {
public:
    using Value = typename detail::Outcome<T>::Value;

    Promise() : state_(std::make_shared<State>()) {}

    // Complete with a value / an exception (not null). Answer true only for the completion that counts.
    bool resolve(Value value) const requires(!std::is_void_v<T>) {
        return complete([&](detail::Outcome<T>& outcome) { outcome.setValue(std::move(value)); });
    }
    bool resolve() const requires std::is_void_v<T> {
        return complete([](detail::Outcome<T>& outcome) { outcome.setValue({}); });
    }
    bool reject(std::exception_ptr error) const {
        if (!error) throw std::invalid_argument("Promise::reject needs an exception");
        return complete([&](detail::Outcome<T>& outcome) { outcome.setException(std::move(error)); });
    }

    bool isCompleted() const {
        std::lock_guard lock(state_->mutex);
        return state_->outcome.ready();
    }

    // Blocks until completed, then returns the value or rethrows the exception; throws CancellationError when
    // stop is requested first.
    T wait(std::stop_token stop) const {
        std::unique_lock lock(state_->mutex);
        if (!state_->completedChanged.wait(lock, stop, [&] { return state_->outcome.ready(); }))
            throw CancellationError();
        return state_->outcome.get();
    }

    // As wait(), but throws TimeoutError when `clock` reaches `deadline` first.
    T waitUntil(Clock& clock, Clock::Instant deadline, std::stop_token stop) const {
        // A false alarm of GCC 12 at -Og inside std::stop_source's constructor.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
        std::stop_source wake;
#pragma GCC diagnostic pop
        std::stop_callback onStop(stop, [&wake] { wake.request_stop(); });
        std::stop_callback onCompleted(state_->completion.get_token(), [&wake] { wake.request_stop(); });
        clock.waitUntil(deadline, wake.get_token());
        std::lock_guard lock(state_->mutex);
        if (state_->outcome.ready()) return state_->outcome.get();
        if (stop.stop_requested()) throw CancellationError();
        throw TimeoutError();
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable_any completedChanged;
        detail::Outcome<T> outcome;
        std::stop_source completion;  // stop is requested on completion, to wake clock waits
    };

    template <class Set>
    bool complete(Set&& set) const {
        auto state = state_;  // the handle may go away once a waiter wakes
        {
            std::lock_guard lock(state->mutex);
            if (state->outcome.ready()) return false;
            set(state->outcome);
        }
        state->completedChanged.notify_all();
        state->completion.request_stop();
        return true;
    }

    std::shared_ptr<State> state_;
};

}  // namespace tolvex
