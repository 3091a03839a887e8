#include "Concurrency/Errors.hpp"

namespace tolvex {

const char* CancellationError::what() const noexcept { return "cancelled"; }

const char* TimeoutError::what() const noexcept { return "timed out"; }

}  // namespace tolvex
