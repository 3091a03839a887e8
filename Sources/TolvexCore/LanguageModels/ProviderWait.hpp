#pragma once

#include <functional>
#include <optional>
#include <utility>

#include "Concurrency/TaskContext.hpp"
#include "Localization/ModelError.hpp"

namespace tolvex {

// A model provider's answer that it is busy (HTTP 429), with the seconds its "Retry-After" asks to wait before the
// next try, when it gave a plain number.
class ProviderBusy : public ModelError {
public:
    ProviderBusy(ModelError error, std::optional<double> retryAfter)
        : ModelError(std::move(error)), retryAfter_(retryAfter) {}

    const std::optional<double>& retryAfter() const { return retryAfter_; }

private:
    std::optional<double> retryAfter_;
};

// Tells whoever runs a piece of work that it waits for a busy provider, so that it can say so.
class ProviderWait {
public:
    using Notice = std::function<void(double seconds)>;

    // Tells the notice bound to the calling thread's work, if any: `seconds` as a wait starts, 0 when it ends.
    static void tell(double seconds);

    // Binds `notice` to the calling thread's work, and to the tasks it spawns, for the lifetime of the scope.
    class Scope {
    public:
        explicit Scope(Notice notice);

    private:
        TaskContext::Scope scope_;
    };
};

}  // namespace tolvex
