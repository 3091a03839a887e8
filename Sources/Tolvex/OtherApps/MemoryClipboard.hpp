#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "OtherApps/Clipboard.hpp"

// A clipboard inside the process, for a text system that reaches no desktop.
namespace tolvex {

class MemoryClipboard final : public Clipboard {
public:
    std::int64_t changeCount() override { return count_; }
    std::vector<std::vector<std::string>> types() override;
    std::optional<std::string> data(std::size_t item, const std::string& type) override;
    void clear() override;
    bool write(const std::vector<ClipboardItem>& items) override;
    // The offered text is asked for by whoever reads it, with no client known.
    bool offer(std::shared_ptr<PasteSource> source, const ClipboardItem& beside) override;
    std::optional<std::string> selectionText() override;
    void offerSelection(std::shared_ptr<PasteSource> source) override;
    void setSelection(const std::optional<std::string>& text, bool onlyWhileOurs) override;
    // Another program takes the selection with this text.
    void selectElsewhere(std::optional<std::string> text);

private:
    std::vector<ClipboardItem> items_;
    std::shared_ptr<PasteSource> source_;  // behind the first item's plain text while offered
    std::int64_t count_ = 0;
    std::optional<std::string> selection_;
    std::shared_ptr<PasteSource> selectionSource_;  // behind the selection while offered
    bool selectionOurs_ = false;
};

}  // namespace tolvex
