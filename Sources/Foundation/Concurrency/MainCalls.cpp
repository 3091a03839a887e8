#include "Concurrency/MainCalls.hpp"

#include <algorithm>

#include "Concurrency/DroppedTasks.hpp"

namespace tolvex {

MainCalls::MainCalls(std::shared_ptr<MainQueue> main) : main_(std::move(main)), alive_(std::make_shared<bool>(true)) {}

MainCalls::~MainCalls() {
    *alive_ = false;
    for (auto& task : tasks_) droppedTasks::keep(std::move(task));
}

bool MainCalls::busy() const {
    return std::ranges::any_of(tasks_, [](const Task<void>& task) { return !task.done(); });
}

}  // namespace tolvex
