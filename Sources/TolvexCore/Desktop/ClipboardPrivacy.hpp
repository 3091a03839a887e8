#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string_view>
#include <vector>

#include "Concurrency/Clock.hpp"
#include "Desktop/ClipboardBudget.hpp"

// The rules of pasting through the clipboard: the user's clipboard is saved, our text is put on it, the paste key
// is pressed, and the user's clipboard is put back, unless it held a secret or someone wrote the clipboard after
// us. Change counts are the clipboard's write counter: the pasting code remembers the count its own write produced
// (`ours`) and compares it with the current one (`now`). All pure; any thread may call them.
namespace tolvex::ClipboardPrivacy {

// Types whose mere presence marks the content as secret.
inline constexpr std::array<std::string_view, 2> concealedTypes{"org.nspasteboard.ConcealedType",
                                                                "com.agilebits.onepassword"};

// The password managers' mark on Linux desktops: this type with exactly this data marks a secret; with any other
// data it is an ordinary type.
inline constexpr std::string_view passwordManagerHint = "x-kde-passwordManagerHint";
inline constexpr std::string_view passwordManagerSecret = "secret";

// Added to our own short-lived clipboard content so that clipboard history tools ignore it.
inline constexpr std::string_view transientType = "org.nspasteboard.TransientType";

// What becomes of the user's saved clipboard after a paste.
enum class AfterUse { putBack, empty, leave };

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, AfterUse afterUse);

// The verdict on a posted paste key.
enum class PasteOutcome { waiting, taken, notTaken };

std::ostream& operator<<(std::ostream& out, PasteOutcome pasteOutcome);

// Whether any type of any item marks the content as secret.
bool isConcealed(const std::vector<ClipboardItem>& items);

// Someone else wrote the clipboard after us: leave it. Otherwise a saved secret is never put back: empty it;
// anything else is put back.
AfterUse afterUse(const std::vector<ClipboardItem>& saved, std::int64_t ours, std::int64_t now);

// The paste key may be pressed only while the clipboard still holds our text.
bool mayPressPaste(std::int64_t ours, std::int64_t now);

// A paste that has not finished: the user's clipboard saved before it, and the change count of our write.
template <class Saved>
struct Pending {
    Saved saved;
    std::int64_t ours = 0;
};

// The user's clipboard as it was before any paste of ours: the pending paste's saved clipboard while the clipboard
// still holds our text, else what `current()` reads now.
template <class Saved, class Read>
Saved before(const std::optional<Pending<Saved>>& pending, std::int64_t now, Read&& current) {
    if (pending && pending->ours == now) return pending->saved;
    return current();
}

// Whether the target took the paste, judged from the moments at which it asked for the pasted content. Only
// requests at or after the paste key count: a clipboard manager fetches every new content as soon as it is set,
// before the key is pressed, and that says nothing about the target. Taken once `settle` has passed since the
// last such request; without one, not taken once `timeout` has passed since the key; waiting until then.
PasteOutcome pasteOutcome(const std::vector<Clock::Instant>& asked, Clock::Instant posted, Clock::Instant now,
                          std::chrono::duration<double> settle, std::chrono::duration<double> timeout);

// pasteOutcome() as a yes or no: taken, or not (yet).
bool pasteTaken(const std::vector<Clock::Instant>& asked, Clock::Instant posted, Clock::Instant now,
                std::chrono::duration<double> settle, std::chrono::duration<double> timeout);

}  // namespace tolvex::ClipboardPrivacy
