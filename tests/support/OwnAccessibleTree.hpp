#pragma once

#include <QCoreApplication>
#include <QTest>

#include <unistd.h>

#include <chrono>
#include <future>
#include <vector>

#include "support/AccessibleTree.hpp"

namespace tolvex::test {

// The test process's own tree as a screen reader finds it now, read while the main thread serves Qt (which answers
// the reader there); empty when the bus does not answer.
inline std::vector<AccessibleNode> ownTree() {
    using namespace std::chrono_literals;
    auto read = std::async(std::launch::async, [] { return processTree(getpid()); });
    while (read.wait_for(0ms) != std::future_status::ready) QTest::qWait(1);
    return read.get();
}

}  // namespace tolvex::test
