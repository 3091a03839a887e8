#include "Concurrency/TaskContext.hpp"

#include <utility>

namespace tolvex {

namespace {
// The innermost Scope's context on this thread; Scopes nest on the stack, so a pointer is enough.
thread_local const TaskContext* boundContext = nullptr;
}  // namespace

TaskContext TaskContext::current() { return boundContext ? *boundContext : TaskContext{}; }

TaskContext::Scope::Scope(TaskContext context) : previous_(boundContext), bound_(std::move(context)) {
    boundContext = &bound_;
}

TaskContext::Scope::~Scope() { boundContext = previous_; }

}  // namespace tolvex
