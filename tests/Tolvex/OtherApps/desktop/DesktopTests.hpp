#pragma once

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "OtherApps/TextSystem.hpp"
#include "support/DesktopFixture.hpp"
#include "support/TextApp.hpp"

namespace tolvex::test {

// The run's desktop; its environment is the test process's.
DesktopFixture& desktop();

// Runs `work` on a worker while the main thread serves Qt's event loop, as the app's does, and returns its value.
template <class F>
auto served(F work) -> decltype(work()) {
    std::packaged_task<decltype(work())()> task(std::move(work));
    auto result = task.get_future();
    std::thread worker(std::move(task));
    while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) QTest::qWait(1);
    worker.join();
    return result.get();
}

// Serves the event loop for a while.
inline void serveFor(std::chrono::milliseconds time) {
    const auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end) QTest::qWait(1);
}

// Serves the event loop until `condition` holds, at most `limit`.
template <class F>
bool servedUntil(F condition, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        QTest::qWait(1);
    }
    return true;
}

inline Clipboard& clipboard() { return TextSystem::system.clipboard(); }

// The clipboard's text once our process has seen `text` arrive there.
inline bool clipboardShows(const std::string& text) {
    return servedUntil([&] { return TextSystem::clipboardText() == text; });
}

// Another client owns the clipboard with this data.
inline std::unique_ptr<TextApp> otherOwner(const std::vector<std::string>& typesAndData) {
    std::vector<std::string> arguments{"--background"};
    for (std::size_t at = 0; at + 1 < typesAndData.size(); at += 2) {
        arguments.insert(arguments.end(), {"--clipboard", typesAndData[at], typesAndData[at + 1]});
    }
    const auto before = clipboard().changeCount();
    auto owner = std::make_unique<TextApp>(desktop(), arguments);
    // Its ownership reaches our change count through the event loop, possibly after its data is readable: wait for
    // it, so that a test's own count starts after it.
    EXPECT_TRUE(servedUntil([&] { return clipboard().changeCount() > before; })) << owner->log();
    return owner;
}

}  // namespace tolvex::test
