#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "Concurrency/SharedTask.hpp"
#include "Dictation/DictationContext.hpp"
#include "OtherApps/TextPaste.hpp"
#include "OtherApps/TextSystem.hpp"
#include "Storage/HistoryStore.hpp"

namespace tolvex {

// Hands a dictation's finished text to its run's target: the main window, or a paste into another application
// with its history entry. Main-thread state of the dictation.
class DictationInsertion {
public:
    // Where the text goes: the app's main window, or the application with this process id.
    struct Target {
        std::int32_t pid = 0;
        bool mainWindow = false;
        friend bool operator==(const Target&, const Target&) = default;
    };

    explicit DictationInsertion(DictationContext& context) : context_(context), life_(context.lifeOf(*this)) {}
    DictationInsertion(const DictationInsertion&) = delete;
    DictationInsertion& operator=(const DictationInsertion&) = delete;

    // Set by the service: the main window takes the text, and a notice is shown for some seconds.
    std::function<void(const std::string& text)> intoMainWindow = [](const std::string&) {};
    std::function<void(const std::string& message, double seconds)> showNotice = [](const std::string&, double) {};

    // Main thread, at a run's start: the target, and for another application (that of `pid`, else the one in
    // front) its focused field, read in the background for the history.
    void aim(bool mainWindow, std::int32_t pid = 0);
    // Main thread, at the stop press: starts reading the characters before the target's caret, which the text is
    // joined to, so that the insertion need not wait for them. Nothing for the main window.
    void readAhead();
    // On a worker: hands the finished text to the run's target. Throws only CancellationError.
    void insert(const std::string& text, std::stop_token stop);
    // Main thread: the notice the insertion left (the text stayed on the clipboard, say), taken away.
    std::optional<std::string> takeNotice();
    // Tests leave a notice here as an insertion would.
    void setNoticeForTesting(std::string notice) { notice_ = std::move(notice); }

    Target target() const { return target_; }
    // The focused field of the target application, captured at start; empty for the main window.
    const SharedTask<TextSystem::HistoryField>& historyField() const { return historyField_; }
    // Whether a paste into another application is under way.
    bool underWay() const { return underWay_; }

private:
    // What the paste needs to know of the target application, read at the start off the way to the text.
    struct TargetTraits {
        std::optional<std::string> name;
        WindowKeys keys;
    };

    // The paste's report of a text left on the clipboard, shown now or after the insertion.
    void leftOnClipboard(TextPaste::LeftOnClipboard reason, const HistoryEntry& entry, const WindowKeys& keys);

    DictationContext& context_;
    const std::weak_ptr<DictationInsertion> life_;
    Target target_;
    SharedTask<TextSystem::HistoryField> historyField_;
    SharedTask<TargetTraits> traits_;
    std::optional<SharedTask<std::string>> beforeCaret_;  // read ahead for this run
    bool underWay_ = false;
    std::optional<std::string> notice_;
};

}  // namespace tolvex
