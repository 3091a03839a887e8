#pragma once

#include <optional>
#include <stop_token>
#include <string>

#include "OtherApps/TextSystem.hpp"
#include "Storage/HistoryStore.hpp"

namespace tolvex {

class DictationService;

namespace test {
struct FinishSeams;
}

// Hands a dictation's finished text to its run's target: the main window, or a paste into another application
// with its history entry. Main-thread state of its service.
class DictationInsertion {
public:
    explicit DictationInsertion(DictationService& service) : service_(service) {}
    DictationInsertion(const DictationInsertion&) = delete;
    DictationInsertion& operator=(const DictationInsertion&) = delete;

    // On a worker: hands the finished text to the run's target. Throws only CancellationError.
    void insert(const std::string& text, std::stop_token stop);
    // Main thread: the notice the insertion left (the text stayed on the clipboard, say), taken away.
    std::optional<std::string> takeNotice();
    // Whether a paste into another application is under way.
    bool underWay() const { return underWay_; }

private:
    // The paste's report of a text left on the clipboard, shown now or after the insertion.
    void leftOnClipboard(TextSystem::LeftOnClipboard reason, const HistoryEntry& entry, const WindowKeys& keys);

    DictationService& service_;
    bool underWay_ = false;
    std::optional<std::string> notice_;
    friend struct test::FinishSeams;
};

}  // namespace tolvex
