#include "Desktop/ClipboardBudget.hpp"

#include <algorithm>
#include <map>
#include <ostream>

#include "Text/FieldPrinter.hpp"

namespace tolvex::ClipboardBudget {

namespace {

bool isKeptFirst(const std::string& type) {
    return std::find(keptFirst.begin(), keptFirst.end(), type) != keptFirst.end();
}

}  // namespace

Saved save(const std::vector<std::vector<std::string>>& items, std::size_t cap, const Reader& read) {
    std::vector<std::map<std::string, std::string>> stored(items.size());
    std::size_t total = 0;
    for (std::size_t item = 0; item < items.size(); ++item) {
        for (const auto& type : items[item]) {
            if (!isKeptFirst(type)) continue;
            if (auto data = read(item, type)) {
                total += data->size();
                stored[item][type] = std::move(*data);
            }
        }
    }
    if (total > cap) return {{}, false, false};

    bool complete = true;
    for (std::size_t item = 0; item < items.size() && complete; ++item) {
        for (const auto& type : items[item]) {
            if (isKeptFirst(type)) continue;
            auto data = read(item, type);
            if (!data) continue;
            if (total + data->size() > cap) {
                complete = false;
                break;
            }
            total += data->size();
            stored[item][type] = std::move(*data);
        }
    }

    Saved saved{{}, complete, true};
    for (std::size_t item = 0; item < items.size(); ++item) {
        ClipboardItem& kept = saved.items.emplace_back();
        for (const auto& type : items[item]) {
            const auto data = stored[item].find(type);
            if (data != stored[item].end()) kept.push_back({type, std::move(data->second)});
        }
    }
    return saved;
}

std::ostream& operator<<(std::ostream& out, const Saved& saved) {
    return FieldPrinter(out)("items", saved.items)("complete", saved.complete)("restorable", saved.restorable).done();
}

}  // namespace tolvex::ClipboardBudget

namespace tolvex {

std::ostream& operator<<(std::ostream& out, const ClipboardEntry& clipboardEntry) {
    return FieldPrinter(out)("type", clipboardEntry.type)("data", clipboardEntry.data).done();
}

}  // namespace tolvex
