#pragma once

#include <exception>

namespace tolvex {

// Thrown by a cancellable wait when its stop_token is triggered.
class CancellationError : public std::exception {
public:
    const char* what() const noexcept override;
};

// Thrown when a time limit (see withTimeout) runs out before the work finishes.
class TimeoutError : public std::exception {
public:
    const char* what() const noexcept override;
};

}  // namespace tolvex
