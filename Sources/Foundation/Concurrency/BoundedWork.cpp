#include "Concurrency/BoundedWork.hpp"

namespace tolvex::BoundedWork {

const char* TimedOut::what() const noexcept { return "the work did not answer in time"; }

}  // namespace tolvex::BoundedWork
