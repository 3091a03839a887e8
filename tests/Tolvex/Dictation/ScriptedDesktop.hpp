#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Concurrency/MainQueue.hpp"
#include "OtherApps/TextSystem.hpp"
#include "Platform/AtspiElement.hpp"

namespace tolvex::test {

constexpr pid_t targetPid = 3999999;  // no running process
constexpr pid_t otherPid = 3999998;

// A desktop behind the text system's record, run by the test: which process is in front, whether it comes to the
// front when activated, and what the target does with the paste key.
struct ScriptedDesktop {
    enum class Take { nothing, typesIntoField, asksForText };

    std::atomic<pid_t> front{otherPid};
    std::atomic<bool> comesToFront{true};
    std::atomic<bool> trusted{true};
    std::atomic<Take> take{Take::typesIntoField};
    std::atomic<bool> hasField{true};
    std::optional<bool> pasteEnabled;
    std::atomic<WindowKeys> keys{};       // of every window
    std::atomic<int> keyReads{0};         // how often a window's keys were read
    std::optional<std::string> received;  // what the target read with the paste key; main queue
    TextSystem::HistoryField focused{std::make_shared<platform::AtspiElement>()};

    std::mutex mutex;
    std::vector<std::string> steps;
    int typed = 0;  // pastes that reached the field

    void note(const std::string& step) {
        const std::lock_guard lock(mutex);
        steps.push_back(step);
    }
    std::vector<std::string> noted() {
        const std::lock_guard lock(mutex);
        return steps;
    }

    TextSystemCalls record(Clipboard& clipboard) {
        TextSystemCalls system;
        system.clipboard = [&clipboard]() -> Clipboard& { return clipboard; };
        system.frontmostPid = [this] { return std::optional<pid_t>(front.load()); };
        system.isTrusted = [this] { return trusted.load(); };
        system.activate = [this](pid_t pid) {
            note("activate " + std::to_string(pid));
            if (comesToFront) front = pid;
        };
        system.beep = [this] { note("beep"); };
        system.fieldMark = [this](pid_t pid) -> std::optional<TextSystem::FieldMark> {
            if (!hasField || pid != front) return std::nullopt;
            const std::lock_guard lock(mutex);
            return TextSystem::FieldMark{5 + typed, 5 + typed, 0};
        };
        system.historyField = [this](pid_t pid) -> std::optional<TextSystem::HistoryField> {
            if (pid != front) return std::nullopt;
            return focused;
        };
        system.pasteCommandEnabled = [this](pid_t) { return pasteEnabled; };
        system.windowKeys = [this](pid_t) {
            ++keyReads;
            return keys.load();
        };
        system.postKey = [this, &clipboard](std::uint16_t key) {
            note(key == 9 ? "paste key" : key == 0 ? "select all key" : "key");
            if (key != 9) return;
            if (take == Take::typesIntoField) {
                const std::lock_guard lock(mutex);
                ++typed;
            }
            // Like xterm, a window whose paste key takes PRIMARY reads that selection.
            if (take == Take::asksForText)
                MainQueue::shared()->post([this, &clipboard] {
                    received =
                        keys.load().pastesSelection() ? clipboard.selectionText() : clipboard.data(0, "text/plain");
                });
        };
        return system;
    }
};

}  // namespace tolvex::test
