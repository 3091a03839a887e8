#include "SelfCheck/CopyCheck.hpp"

#include <charconv>
#include <memory>
#include <optional>
#include <string>

#include "OtherApps/AccessibleText.hpp"
#include "OtherApps/TextSystem.hpp"
#include "SelfCheck/DebugNumbers.hpp"
#include "SelfCheck/DebugSystem.hpp"

namespace tolvex {

namespace {

constexpr double startDelay = 1.0;  // for the tester to bring another application forward
// Put on the clipboard before the copy: a copy that changes nothing answers it.
constexpr std::string_view oldClipboard = "old clipboard";

// What the check reads off the main thread.
struct Readings {
    std::optional<std::string> front;
    bool trusted = false;
    std::string selected;
    std::string copied;
};

std::string inQuotes(const std::string& text) { return "\"" + text + "\""; }

// Lower-case hexadecimal without leading zeros.
std::string lowerHex(unsigned value) {
    char text[16];
    return {text, std::to_chars(text, text + sizeof text, value, 16).ptr};
}

void copyAndReport(const DebugSystem& system, std::shared_ptr<const TextSystem::SavedClipboard> saved) {
    auto readings = std::make_shared<Readings>();
    system.background(
        [readings] {
            const auto pid = TextSystem::system.frontmostPid();
            readings->front = pid ? AccessibleText::applicationName(*pid) : std::nullopt;
            readings->trusted = TextSystem::system.isTrusted();
            readings->selected = AccessibleText::selectedTextViaAccessibility();
        },
        [system, saved, readings] {
            system.print("[copy] frontmost: " + readings->front.value_or("?") +
                         ", trusted: " + DebugNumbers::yesNo(readings->trusted));
            system.print("[copy] accessibility: " + inQuotes(readings->selected));
            Clipboard& clipboard = TextSystem::system.clipboard();
            clipboard.clear();
            clipboard.write({{{"text/plain;charset=utf-8", std::string(oldClipboard)}}});
            system.background(
                [readings] { readings->copied = TextSystem::captureSelectedText(true); },
                [system, saved, readings] {
                    system.print("[copy] ⌘C: " + (readings->copied == oldClipboard ? std::string("nothing copied")
                                                                                   : inQuotes(readings->copied)));
                    system.print("[copy] modifiers left: " + lowerHex(system.pointerMask()) + " (0: none)");
                    Clipboard& clipboard = TextSystem::system.clipboard();
                    if (!saved->types.empty()) saved->putBack(clipboard, clipboard.changeCount());
                    system.terminate();
                });
        });
}

}  // namespace

void CopyCheck::run(const DebugSystem& system) {
    system.pause(startDelay, [system] {
        copyAndReport(system, std::make_shared<const TextSystem::SavedClipboard>(
                                  TextSystem::SavedClipboard::of(TextSystem::system.clipboard())));
    });
}

}  // namespace tolvex
