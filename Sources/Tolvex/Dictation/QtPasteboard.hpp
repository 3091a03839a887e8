#pragma once

#include <QObject>

#include "Dictation/MacText.hpp"

// The X11 CLIPBOARD through QClipboard. Its change count is our own: raised when another client takes the
// clipboard (QClipboard::dataChanged) and when we write, and our own write counts once. Main thread.
namespace tolvex {

class QtPasteboard final : public QObject, public Pasteboard {
public:
    QtPasteboard();

    std::int64_t changeCount() override { return count_; }
    std::vector<std::vector<std::string>> types() override;
    std::optional<std::string> data(std::size_t item, const std::string& type) override;
    void clear() override;
    void write(const std::vector<ClipboardItem>& items) override;

private:
    std::int64_t count_ = 0;
    bool writing_ = false;  // our own change, counted by the write itself
};

}  // namespace tolvex
