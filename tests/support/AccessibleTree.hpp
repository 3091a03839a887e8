#pragma once

#include <atspi/atspi.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "OtherApps/DesktopReader.hpp"
#include "Platform/AtspiElement.hpp"
#include "Platform/Workspace.hpp"
#include "support/AccessibleNodes.hpp"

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

// Every object of the process's accessible tree as a reader finds it now, in the tree's order; empty when the bus
// does not answer. The process must serve its events meanwhile: this one reads from a worker.
inline std::vector<AccessibleNode> processTree(pid_t pid) {
    using namespace std::chrono_literals;
    return DesktopReader::shared()
        .read<std::vector<AccessibleNode>>(
            2s, 20s,
            [pid](platform::Workspace&) -> std::optional<std::vector<AccessibleNode>> {
                std::vector<AccessibleNode> nodes;
                AtspiAccessible* desktop = atspi_get_desktop(0);
                const int count = atspi_accessible_get_child_count(desktop, nullptr);
                for (int i = 0; i < count && nodes.empty(); ++i) {
                    AtspiAccessible* application = atspi_accessible_get_child_at_index(desktop, i, nullptr);
                    if (application == nullptr) continue;
                    if (atspi_accessible_get_process_id(application, nullptr) == guint(pid)) {
                        atspi_accessible_clear_cache(application);
                        collectNodes(application, nodes);
                    }
                    g_object_unref(application);
                }
                g_object_unref(desktop);
                return nodes;
            })
        .value_or(std::vector<AccessibleNode>{});
}

// Whether an element of the process's accessible tree is named `text`.
inline bool accessiblyShows(pid_t pid, const std::string& text) {
    return accessibleFrame(pid, text, false).has_value();
}

}  // namespace tolvex::test
