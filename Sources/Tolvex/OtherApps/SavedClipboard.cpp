#include "OtherApps/SavedClipboard.hpp"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "Concurrency/Clock.hpp"
#include "Desktop/ClipboardPrivacy.hpp"
#include "Text/LossyUtf8.hpp"

namespace tolvex {

namespace {

using namespace std::chrono_literals;

// A clipboard owner that does not answer keeps Qt waiting this long for each type; no later type is asked for.
constexpr auto stalledRead = 1s;

// The secrecy markers of each item: the concealed types, and the password managers' hint with its data.
std::vector<ClipboardItem> secrecyMarkersOf(Clipboard& clipboard,
                                            const std::vector<std::vector<std::string>>& itemTypes) {
    std::vector<ClipboardItem> markers;
    for (std::size_t item = 0; item < itemTypes.size(); ++item) {
        auto& found = markers.emplace_back();
        for (const std::string& type : itemTypes[item]) {
            const auto& concealed = ClipboardPrivacy::concealedTypes;
            if (std::find(concealed.begin(), concealed.end(), type) != concealed.end()) found.push_back({type, ""});
            if (type == ClipboardPrivacy::passwordManagerHint)
                found.push_back({type, clipboard.data(item, type).value_or("")});
        }
    }
    return markers;
}

}  // namespace

SavedClipboard SavedClipboard::of(Clipboard& clipboard) {
    const auto itemTypes = clipboard.types();
    SavedClipboard snapshot{secrecyMarkersOf(clipboard, itemTypes), {}, true};
    for (const auto& types : itemTypes) snapshot.types.insert(snapshot.types.end(), types.begin(), types.end());
    // Secret content is read no further than its markers: it is cleared, never put back.
    if (snapshot.concealed()) return snapshot;
    bool stalled = false;
    const auto saved = ClipboardBudget::save(
        itemTypes, ClipboardBudget::cap, [&](std::size_t item, const std::string& type) -> std::optional<std::string> {
            if (stalled) return std::nullopt;
            const auto start = Clock::real().now();
            auto data = clipboard.data(item, type);
            stalled = (!data || data->empty()) && Clock::real().now() - start >= stalledRead;
            return data;
        });
    snapshot.items = saved.items;
    snapshot.restorable = saved.restorable;
    if (!saved.restorable) {
        std::printf("[clipboard] its text is over 32 MB: it is not put back after the app uses the clipboard\n");
    } else if (!saved.complete) {
        std::printf("[clipboard] over 32 MB: only its text is put back after the app uses the clipboard\n");
    }
    std::fflush(stdout);
    return snapshot;
}

bool SavedClipboard::concealedIn(Clipboard& clipboard, const std::vector<std::vector<std::string>>& itemTypes) {
    std::vector<std::string> types;
    if (!itemTypes.empty()) types = itemTypes.front();
    return SavedClipboard{secrecyMarkersOf(clipboard, itemTypes), std::move(types), true}.concealed();
}

bool SavedClipboard::isText(const std::string& type) {
    return type == "text/plain;charset=utf-8" || type == "text/plain";
}

bool SavedClipboard::concealed() const {
    const bool marked = std::any_of(types.begin(), types.end(), [](const std::string& type) {
        return std::find(ClipboardPrivacy::concealedTypes.begin(), ClipboardPrivacy::concealedTypes.end(), type) !=
               ClipboardPrivacy::concealedTypes.end();
    });
    return marked || ClipboardPrivacy::isConcealed(items);
}

std::optional<std::string> SavedClipboard::text() const {
    if (concealed()) return std::nullopt;
    for (const ClipboardItem& item : items) {
        for (const ClipboardEntry& entry : item) {
            if (!isText(entry.type)) continue;
            if (lossyUtf8(entry.data) != entry.data) return std::nullopt;
            return entry.data;
        }
    }
    return std::nullopt;
}

void SavedClipboard::putBack(Clipboard& clipboard, std::int64_t ours) const {
    if (clipboard.changeCount() != ours) return;
    if (concealed()) {
        clipboard.clear();
        return;
    }
    if (!restorable) return;
    std::vector<ClipboardItem> kept;
    std::copy_if(items.begin(), items.end(), std::back_inserter(kept),
                 [](const ClipboardItem& item) { return !item.empty(); });
    if (kept.empty()) {
        clipboard.clear();
    } else {
        clipboard.write(kept);
    }
}

}  // namespace tolvex
