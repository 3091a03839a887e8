#pragma once

#include <QtGlobal>

#include <utility>

#include "State/QtMainQueue.hpp"

namespace tolvex {

// Runs `job` here and returns its result, for window and application callbacks that must come on the main thread:
// a call from any other thread is a programming error and stops the process.
template <class Job>
auto onMainThread(Job&& job) {
    if (!QtMainQueue::isMainThread()) qFatal("a window callback ran off the main thread");
    return std::forward<Job>(job)();
}

}  // namespace tolvex
