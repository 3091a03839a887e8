#pragma once

#include <QCoreApplication>

#include <unistd.h>

#include <chrono>
#include <future>
#include <optional>
#include <vector>

#include "OtherApps/DesktopReader.hpp"
#include "support/AccessibleNodes.hpp"

namespace tolvex::test {

// The test process's own tree as a screen reader finds it now, read while the main thread serves Qt (which answers
// the reader there); empty when the bus does not answer.
inline std::vector<AccessibleNode> ownTree() {
    using namespace std::chrono_literals;
    auto read = std::async(std::launch::async, [] {
        return DesktopReader::shared()
            .read<std::vector<AccessibleNode>>(
                2s, 20s,
                [](platform::Workspace&) -> std::optional<std::vector<AccessibleNode>> {
                    std::vector<AccessibleNode> nodes;
                    AtspiAccessible* desktop = atspi_get_desktop(0);
                    const int count = atspi_accessible_get_child_count(desktop, nullptr);
                    for (int i = 0; i < count && nodes.empty(); ++i) {
                        AtspiAccessible* application = atspi_accessible_get_child_at_index(desktop, i, nullptr);
                        if (application == nullptr) continue;
                        if (atspi_accessible_get_process_id(application, nullptr) == guint(getpid())) {
                            atspi_accessible_clear_cache(application);
                            collectNodes(application, nodes);
                        }
                        g_object_unref(application);
                    }
                    g_object_unref(desktop);
                    return nodes;
                })
            .value_or(std::vector<AccessibleNode>{});
    });
    while (read.wait_for(0ms) != std::future_status::ready) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return read.get();
}

}  // namespace tolvex::test
