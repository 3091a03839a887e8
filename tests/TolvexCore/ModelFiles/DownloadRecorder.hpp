#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <numeric>
#include <string>
#include <vector>

#include "Concurrency/Errors.hpp"
#include "Localization/ModelError.hpp"

namespace tolvex::test {

// Every byte delta a download reports, from any thread.
class Deltas {
public:
    void add(std::int64_t delta) {
        {
            std::lock_guard lock(mutex_);
            all_.push_back(delta);
        }
        changed_.notify_all();
    }

    std::int64_t sum() const {
        std::lock_guard lock(mutex_);
        return std::accumulate(all_.begin(), all_.end(), std::int64_t{0});
    }

    std::vector<std::int64_t> negatives() const {
        std::lock_guard lock(mutex_);
        std::vector<std::int64_t> found;
        for (auto delta : all_)
            if (delta < 0) found.push_back(delta);
        return found;
    }

    std::size_t count() const {
        std::lock_guard lock(mutex_);
        return all_.size();
    }

    // Waits until the running total has reached `total`; false after ten seconds.
    bool waitForSum(std::int64_t total) const {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10),
                                 [&] { return std::accumulate(all_.begin(), all_.end(), std::int64_t{0}) >= total; });
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<std::int64_t> all_;
};

// An outcome in a few words: "" for success, the key of a ModelError with its status when it has one
// ("err.http 503"), "cancelled", or "other: <what>".
inline std::string outcomeOf(std::exception_ptr error) {
    if (!error) return "";
    try {
        std::rethrow_exception(error);
    } catch (const ModelError& failure) {
        std::string text = failure.key().value_or("text: " + failure.text());
        if (const auto status = failure.params().find("status"); status != failure.params().end())
            text += " " + status->second;
        return text;
    } catch (const CancellationError&) {
        return "cancelled";
    } catch (const std::exception& other) {
        return std::string("other: ") + other.what();
    }
}

}  // namespace tolvex::test
