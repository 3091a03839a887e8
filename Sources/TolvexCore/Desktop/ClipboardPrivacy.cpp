#include "Desktop/ClipboardPrivacy.hpp"

#include <algorithm>
#include <ostream>

namespace tolvex::ClipboardPrivacy {

namespace {

bool marksSecret(const ClipboardEntry& entry) {
    if (std::find(concealedTypes.begin(), concealedTypes.end(), entry.type) != concealedTypes.end()) return true;
    return entry.type == passwordManagerHint && entry.data == passwordManagerSecret;
}

}  // namespace

bool isConcealed(const std::vector<ClipboardItem>& items) {
    return std::any_of(items.begin(), items.end(),
                       [](const ClipboardItem& item) { return std::any_of(item.begin(), item.end(), marksSecret); });
}

AfterUse afterUse(const std::vector<ClipboardItem>& saved, std::int64_t ours, std::int64_t now) {
    if (ours != now) return AfterUse::leave;
    return isConcealed(saved) ? AfterUse::empty : AfterUse::putBack;
}

bool mayPressPaste(std::int64_t ours, std::int64_t now) { return ours == now; }

PasteOutcome pasteOutcome(const std::vector<Clock::Instant>& asked, Clock::Instant posted, Clock::Instant now,
                          std::chrono::duration<double> settle, std::chrono::duration<double> timeout) {
    std::optional<Clock::Instant> latest;
    for (const auto moment : asked)
        if (moment >= posted && (!latest || moment > *latest)) latest = moment;
    if (latest && now - *latest >= settle) return PasteOutcome::taken;
    if (now - posted >= timeout) return latest ? PasteOutcome::taken : PasteOutcome::notTaken;
    return PasteOutcome::waiting;
}

bool pasteTaken(const std::vector<Clock::Instant>& asked, Clock::Instant posted, Clock::Instant now,
                std::chrono::duration<double> settle, std::chrono::duration<double> timeout) {
    return pasteOutcome(asked, posted, now, settle, timeout) == PasteOutcome::taken;
}

std::ostream& operator<<(std::ostream& out, AfterUse afterUse) {
    switch (afterUse) {
        case AfterUse::putBack:
            return out << "putBack";
        case AfterUse::empty:
            return out << "empty";
        case AfterUse::leave:
            return out << "leave";
    }
    return out << "AfterUse " << int(afterUse);
}

std::ostream& operator<<(std::ostream& out, PasteOutcome pasteOutcome) {
    switch (pasteOutcome) {
        case PasteOutcome::waiting:
            return out << "waiting";
        case PasteOutcome::taken:
            return out << "taken";
        case PasteOutcome::notTaken:
            return out << "notTaken";
    }
    return out << "PasteOutcome " << int(pasteOutcome);
}

}  // namespace tolvex::ClipboardPrivacy
