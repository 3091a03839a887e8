#pragma once

#include <atspi/atspi.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "OtherApps/DesktopReader.hpp"
#include "Platform/AtspiElement.hpp"
#include "Platform/Workspace.hpp"

namespace tolvex::test {

// The screen frame of the first element of the process's accessible tree that is named `text` (and showing, with
// `showingOnly`), as a screen reader would find it; none when there is none. The read may outlast its wait: it keeps
// copies of what it needs.
inline std::optional<platform::Rect> accessibleFrame(pid_t pid, const std::string& text, bool showingOnly = true) {
    using platform::AtspiElement;
    using namespace std::chrono_literals;
    return DesktopReader::shared().read<platform::Rect>(
        500ms, 5s, [pid, text, showingOnly](platform::Workspace& workspace) -> std::optional<platform::Rect> {
            std::function<std::optional<platform::Rect>(const AtspiElement&, int)> named =
                [&](const AtspiElement& element, int depth) -> std::optional<platform::Rect> {
                if (element.name() == text && (!showingOnly || element.hasState(ATSPI_STATE_SHOWING))) {
                    return element.frame().value_or(platform::Rect{});
                }
                for (int k = 0; depth > 0 && k < element.childCount(); ++k)
                    if (auto found = named(element.child(k), depth - 1)) return found;
                return std::nullopt;
            };
            const auto application = workspace.application(pid);
            if (!application || !application->element) return std::nullopt;
            return named(application->element, 12);
        });
}

// Whether an element of the process's accessible tree is named `text`.
inline bool accessiblyShows(pid_t pid, const std::string& text) {
    return accessibleFrame(pid, text, false).has_value();
}

}  // namespace tolvex::test
