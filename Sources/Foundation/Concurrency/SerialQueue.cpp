/*
 * Keeps jobs in a map sorted by due time and lets one worker thread take them from the front.
 * Posting and cancelling edit that map under the mutex, and the worker holds the same mutex except
 * while a job runs or while it waits on the clock. An idle worker sleeps on the condition
 * variable, one waiting for a delayed job sleeps on the clock, so whoever changes the front has to
 * signal both.
 */
#include "Concurrency/SerialQueue.hpp"

#include <condition_variable>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace tolvex {

namespace {
thread_local const void* currentQueue = nullptr;  // the State whose worker this thread is
}  // namespace

struct SerialQueue::State {
    explicit State(Clock& clock) : clock(clock) {}

    // Jobs run in order of the time they became due (posting time for async jobs), then of posting.
    using Key = std::pair<Clock::Instant, std::uint64_t>;
    struct Entry {
        std::function<void()> job;
        bool delayed;
    };

    Clock& clock;
    std::mutex mutex;
    std::condition_variable_any added;  // a job became the first one, or the queue is stopping
    std::map<Key, Entry> jobs;
    // Breaks ties between equal due times: two jobs due at instant 100 get keys (100, 0) and (100,
    // 1) and run in that order.
    std::uint64_t nextSequence = 0;
    std::stop_source wake;  // interrupts the worker's wait for a delayed job
    bool stopping = false;
};

SerialQueue::DelayedJob::DelayedJob(std::weak_ptr<State> state, std::uint64_t sequence, Clock::Instant due)
    : state_(std::move(state)), sequence_(sequence), due_(due) {}

bool SerialQueue::DelayedJob::cancel() {
    auto state = state_.lock();
    if (!state) return false;
    std::function<void()> dropped;  // destroyed after the lock
    std::lock_guard lock(state->mutex);
    // The worker erases an entry before running its job, so a missing key means the job has
    // started or was removed.
    auto entry = state->jobs.find({due_, sequence_});
    if (entry == state->jobs.end()) return false;
    dropped = std::move(entry->second.job);
    state->jobs.erase(entry);
    return true;
}

SerialQueue::SerialQueue(Clock& clock)
    : state_(std::make_shared<State>(clock)), worker_([state = state_] { run(*state); }) {}

SerialQueue::~SerialQueue() {
    std::vector<std::function<void()>> dropped;  // destroyed after the lock
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
        // Only delayed jobs are taken out; the worker returns once the map is empty, so the
        // remaining ones still run before the join.
        for (auto entry = state_->jobs.begin(); entry != state_->jobs.end();) {
            if (entry->second.delayed) {
                dropped.push_back(std::move(entry->second.job));
                entry = state_->jobs.erase(entry);
            } else {
                ++entry;
            }
        }
        state_->wake.request_stop();
    }
    state_->added.notify_all();
    worker_.join();
}

void SerialQueue::async(std::function<void()> job) { add(std::move(job), Clock::Duration::zero(), false); }

SerialQueue::DelayedJob SerialQueue::asyncAfter(Clock::Duration delay, std::function<void()> job) {
    // A refused job yields an empty handle, whose cancel() answers false.
    return add(std::move(job), delay, true).value_or(DelayedJob());
}

bool SerialQueue::isCurrent() const { return currentQueue == state_.get(); }

std::optional<SerialQueue::DelayedJob> SerialQueue::add(std::function<void()> job, Clock::Duration delay,
                                                        bool delayed) {
    std::lock_guard lock(state_->mutex);
    if (state_->stopping) return std::nullopt;
    const State::Key key{state_->clock.now() + delay, state_->nextSequence++};
    state_->jobs.emplace(key, State::Entry{std::move(job), delayed});
    // A job behind the front needs no signal, as the worker already wakes earlier. With (105, 0)
    // waiting, a job keyed (102, 1) becomes first and must cut the wait short.
    if (state_->jobs.begin()->first == key) {
        state_->wake.request_stop();
        state_->added.notify_one();
    }
    return DelayedJob(state_, key.second, key.first);
}

void SerialQueue::run(State& state) {
    currentQueue = &state;
    std::unique_lock lock(state.mutex);
    for (;;) {
        if (state.jobs.empty()) {
            if (state.stopping) return;
            state.added.wait(lock);
            continue;
        }
        auto first = state.jobs.begin();
        const auto due = first->first.first;
        if (due <= state.clock.now()) {
            auto job = std::move(first->second.job);
            state.jobs.erase(first);
            lock.unlock();
            // Runs unlocked, so the job itself may post to this queue or cancel other jobs.
            job();
            job = nullptr;  // release what the job holds outside the lock
            lock.lock();
            continue;
        }
        // A stop source cannot be reset, so each wait gets a new one. It is swapped under the
        // lock: a request made after the unlock but before the wait is already visible in the
        // token.
        state.wake = std::stop_source();
        auto woken = state.wake.get_token();
        lock.unlock();
        state.clock.waitUntil(due, woken);
        lock.lock();
    }
}

}  // namespace tolvex
