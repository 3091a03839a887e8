/*
 * Places a process in a usage group from its executable path and argument text, and turns groups
 * into their raw names and back. The last path component decides on its own, except for the
 * launcher and the speech server, whose argument text is searched too. A process that matches no
 * rule counts as the app.
 */
#include "Processes/UsagePart.hpp"

#include <string>

#include "Text/RawValue.hpp"

namespace tolvex {

std::string_view rawValue(UsagePart part) {
    switch (part) {
        case UsagePart::app:
            return "app";
        case UsagePart::whisper:
            return "whisper";
        case UsagePart::llm:
            return "llm";
        case UsagePart::tts:
            return "tts";
        case UsagePart::voiceMark:
            return "voiceMark";
        case UsagePart::helpers:
            return "helpers";
    }
    return "app";
}

namespace UsageParts {

std::optional<UsagePart> fromRawValue(std::string_view raw) { return caseWithRawValue(allCases, raw); }

UsagePart of(std::string_view path, std::string_view arguments) {
    const auto slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::string line = std::string(path) + " " + std::string(arguments);
    const auto contains = [&line](std::string_view text) { return line.find(text) != std::string::npos; };
    // The flag is looked for anywhere in the joined path and arguments, so the same test serves a
    // speech server started directly and one behind the launcher.
    const auto speech = [&] { return contains("--mark-only") ? UsagePart::voiceMark : UsagePart::tts; };

    if (name == "llama-server") return UsagePart::llm;
    if (name.starts_with("whisper-") || name == "vadscan") return UsagePart::whisper;
    if (name == "soloexec") {
        // The launcher's arguments name the program it started; each argument is followed by a space.
        if (contains("/llama-server ")) return UsagePart::llm;
        if (contains("/whisper-server ") || contains("/whisper-cli ")) return UsagePart::whisper;
        // With no known server in its arguments, a launcher falls through to the app group:
        // "soloexec" with "/bin/sleep 5 " ends there.
        if (contains("/voicegen_server ")) return speech();
    }
    if (name == "voicegen_server") return speech();
    if (name == "outsound" || name == "fieldwatch") return UsagePart::helpers;
    return UsagePart::app;
}

}  // namespace UsageParts

}  // namespace tolvex
