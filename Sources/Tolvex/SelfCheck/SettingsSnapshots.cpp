#include "SelfCheck/SettingsSnapshots.hpp"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>
#include <cmath>

#include "MainWindow/MainWindowController.hpp"
#include "SelfCheck/DebugSystem.hpp"
#include "SelfCheck/SnapshotSize.hpp"
#include "SelfCheck/WindowCapture.hpp"
#include "State/SettingsSection.hpp"
#include "State/WorkspaceRoute.hpp"

namespace tolvex {

namespace {

double waitFor(SettingsSection section) {
    using enum SettingsSection;
    return section == models || section == permissions || section == account ? SettingsSnapshots::longWait
                                                                             : SettingsSnapshots::shortWait;
}

int visibleHeight(const QAbstractScrollArea& area) { return area.viewport()->height(); }

// The height of what the area scrolls over: its view and what lies beyond it.
int documentHeight(const QAbstractScrollArea& area) {
    const QScrollBar* bar = area.verticalScrollBar();
    return bar->maximum() - bar->minimum() + visibleHeight(area);
}

void collect(QWidget* widget, std::vector<QAbstractScrollArea*>& found) {
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget)) {
        found.push_back(area);
        return;
    }
    for (QObject* child : widget->children())
        if (auto* below = qobject_cast<QWidget*>(child); below && !below->isHidden() && !below->isWindow())
            collect(below, found);
}

}  // namespace

std::vector<QAbstractScrollArea*> SettingsSnapshots::scrollAreas(QWidget* widget) {
    std::vector<QAbstractScrollArea*> found;
    if (widget) collect(widget, found);
    return found;
}

void SettingsSnapshots::pageThrough(QWidget* view, const std::string& name, const std::string& folder,
                                    const DebugSystem& system) {
    const auto areas = scrollAreas(view);
    if (areas.empty()) return;
    QAbstractScrollArea* area = areas.front();
    for (QAbstractScrollArea* other : areas)
        if (documentHeight(*other) > documentHeight(*area)) area = other;
    const int first = visibleHeight(*area);
    const int top = area->verticalScrollBar()->minimum();
    int offset = 0;
    for (int page = 2; page <= pageLimit; ++page) {
        if (offset + visibleHeight(*area) >= documentHeight(*area) - 1) return;
        offset = std::min(offset + static_cast<int>(std::lround(pageStep * first)),
                          documentHeight(*area) - visibleHeight(*area));
        area->verticalScrollBar()->setValue(top + offset);
        system.pause(scrollPause);
        WindowCapture::save(view, folder, "settings-" + name + "-" + std::to_string(page) + ".png");
    }
}

void SettingsSnapshots::run(WorkspaceRoute& route, MainWindowController& main, const std::string& folder,
                            const DebugSystem& system) {
    const auto values = system.environment();
    const auto filter = values.find("TOLVEX_SNAPSHOT_SETTINGS");
    for (const SettingsSection section : SettingsSections::allCases) {
        const std::string name(SettingsSections::rawValue(section));
        if (filter != values.end() && filter->second != "1" && filter->second != name) continue;
        route.openSettings(section, std::nullopt);
        main.show();
        SnapshotSize::resize(main.window(), values);
        system.pause(waitFor(section));
        if (!main.window()) continue;
        WindowCapture::save(main.window(), folder, "settings-" + name + ".png");
        pageThrough(main.window(), name, folder, system);
    }
    system.terminate();
}

}  // namespace tolvex
