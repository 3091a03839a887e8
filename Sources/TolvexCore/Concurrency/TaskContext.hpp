#pragma once

#include <optional>
#include <string>

namespace tolvex {

// Values bound to a piece of work that follow it into the tasks it spawns (Task::spawn copies the spawner's
// context into the new thread). Add a field here to make a new value travel with the work.
struct TaskContext {
    std::optional<std::string> feature;  // the request feature tag
    bool measuring = false;              // a speed check runs: its timings never count as strain

    // The calling thread's context (default-constructed when nothing is bound).
    static TaskContext current();

    // Binds `context` to the calling thread for the lifetime of the scope, then restores the previous one:
    //   auto context = TaskContext::current();
    //   context.feature = "dictation";
    //   TaskContext::Scope scope(context);
    class Scope;
};

class TaskContext::Scope {
public:
    explicit Scope(TaskContext context);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    const TaskContext* previous_;
    TaskContext bound_;
};

}  // namespace tolvex
