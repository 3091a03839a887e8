/*
 * Checks that a TaskContext installed by a Scope is current on its thread until the Scope ends,
 * when the previous one returns. A plain std::thread does not inherit it, whereas Task::spawn
 * hands the work a copy of the context current at the time of the call.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>

#include "Concurrency/Task.hpp"
#include "Concurrency/TaskContext.hpp"

namespace tolvex {
namespace {

// Copies the current context and changes only the feature. Nothing is installed until the caller
// puts the result in a Scope.
TaskContext withFeature(std::optional<std::string> feature) {
    auto context = TaskContext::current();
    context.feature = std::move(feature);
    return context;
}

TEST(TaskContext, ScopesNestAndRestore) {
    EXPECT_EQ(TaskContext::current().feature, std::nullopt);
    {
        TaskContext::Scope outer(withFeature("chat"));
        EXPECT_EQ(TaskContext::current().feature, "chat");
        {
            TaskContext::Scope inner(withFeature("dictation"));
            EXPECT_EQ(TaskContext::current().feature, "dictation");
        }
        EXPECT_EQ(TaskContext::current().feature, "chat");
    }
    EXPECT_EQ(TaskContext::current().feature, std::nullopt);
}

TEST(TaskContext, IsPerThread) {
    TaskContext::Scope scope(withFeature("chat"));
    // Starts with a value, so that nullopt below can only have been written by the thread.
    std::optional<std::string> seen = "untouched";
    std::thread([&] { seen = TaskContext::current().feature; }).join();
    EXPECT_EQ(seen, std::nullopt);
}

TEST(TaskContext, FollowsWorkIntoTasksAndTheirChildren) {
    // The child is spawned before its parent opens a second Scope, so it reports "translate" while
    // the parent reports the changed feature.
    auto task = [] {
        TaskContext::Scope scope(withFeature("translate"));
        return Task<std::string>::spawn([] {
            auto child = Task<std::string>::spawn([] { return TaskContext::current().feature.value_or("none"); });
            // A child's own scope changes nothing for its parent.
            TaskContext::Scope scope(withFeature("changed in child"));
            return TaskContext::current().feature.value_or("none") + "/" + child.get();
        });
    }();
    // The copy was taken at spawn time, so leaving the spawner's scope does not matter.
    EXPECT_EQ(task.get(), "changed in child/translate");
    EXPECT_EQ(TaskContext::current().feature, std::nullopt);
}

}  // namespace
}  // namespace tolvex
