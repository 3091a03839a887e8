#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tolvex {

struct ServicePrompt;

// Values bound to a piece of work that follow it into the tasks it spawns (Task::spawn copies the spawner's
// context into the new thread). Add a field here to make a new value travel with the work.
struct TaskContext {
    std::optional<std::string> feature;                  // the request feature tag
    int tryNumber = 0;                                   // the request attempt tag: attempt tryNumber of tryCount;
    int tryCount = 0;                                    // both 0 when none is bound
    bool measuring = false;                              // a speed check runs: its timings never count as strain
    std::shared_ptr<const ServicePrompt> servicePrompt;  // the cloud service prompt of a request, when bound
    bool appRulesOnly = false;  // the dictation clean-up keeps to the app's own prompt: no service prompt is sent
    std::vector<std::string> dictationTerms;  // the user's dictation terms for a local recogniser
    int voiceChainBefore = 0;  // the cloud voice's attempt chain: attempts already spent on the same speech
    int voiceChainAfter = 0;   // and attempts that may still follow
    // Told when the work waits for a busy model provider: the seconds of the wait as it starts, 0 once it ends.
    std::shared_ptr<const std::function<void(double seconds)>> providerWait;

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
