/*
 * Works through the settings sections as a chain of timed steps rather than a loop, so the main
 * thread stays free while a section loads. run() starts at the first section; snapshotSection()
 * opens the next wanted one, waits, saves its first picture and hands over to pageThrough(). That
 * picks one scroll area and lets nextPage() scroll, wait and save until the bottom. Its `done`
 * then starts snapshotSection() at the following index, and running out of sections ends the app.
 * The route and the main window are held by reference throughout, so both must outlive the chain.
 */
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
    // In Qt a vertical bar's range covers only what does not fit: with a view of 600 and a range
    // of 0 to 900 the document is 1500 high.
    return bar->maximum() - bar->minimum() + visibleHeight(area);
}

void collect(QWidget* widget, std::vector<QAbstractScrollArea*>& found) {
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget)) {
        found.push_back(area);
        return;
    }
    // isHidden() tells of a widget's own hidden state, so children of a parent not shown yet still
    // count. Child windows are left out because they are not part of this window's picture.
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

namespace {

// Pictures page `page` on, each after scrolling the area `step` further and a pause; `done` once the bottom or the
// last page is reached.
void nextPage(QWidget* view, QAbstractScrollArea* area, int step, int page, int offset, const std::string& name,
              const std::string& folder, const DebugSystem& system, DebugSystem::Then done) {
    // The heights are read anew for each page, as the content may have grown or shrunk meanwhile.
    // The slack of 1 keeps a single leftover pixel from costing a page of its own.
    if (page > SettingsSnapshots::pageLimit || offset + visibleHeight(*area) >= documentHeight(*area) - 1) {
        if (done) done();
        return;
    }
    // With a view of 600, a document of 1500 and a step of 510, page 2 sits at 510 and page 3 at
    // 900 instead of 1020; 900 + 600 then meets the end, so no page 4 follows.
    offset = std::min(offset + step, documentHeight(*area) - visibleHeight(*area));
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->minimum() + offset);
    // The lambda is mutable so that `done` can be moved on to the next page.
    system.pause(SettingsSnapshots::scrollPause,
                 [view, area, step, page, offset, name, folder, system, done = std::move(done)]() mutable {
                     WindowCapture::save(view, folder, "settings-" + name + "-" + std::to_string(page) + ".png");
                     nextPage(view, area, step, page + 1, offset, name, folder, system, std::move(done));
                 });
}

void snapshotSection(WorkspaceRoute& route, MainWindowController& main, std::size_t index, const std::string& folder,
                     const DebugSystem& system) {
    const auto values = system.environment();
    const auto filter = values.find("TOLVEX_SNAPSHOT_SETTINGS");
    const auto& sections = SettingsSections::allCases;
    // Skips to the next section the filter lets through. With one section named, the call after
    // its picture finds no further match and ends the app, as does a name that fits no section.
    while (index < std::size(sections)) {
        const std::string name(SettingsSections::rawValue(sections[index]));
        if (filter == values.end() || filter->second == "1" || filter->second == name) break;
        ++index;
    }
    if (index == std::size(sections)) {
        system.terminate();
        return;
    }
    const SettingsSection section = sections[index];
    route.openSettings(section, std::nullopt);
    main.show();
    SnapshotSize::resize(main.window(), values);
    system.pause(waitFor(section), [&route, &main, index, folder, system, section] {
        const auto next = [&route, &main, index, folder, system] {
            snapshotSection(route, main, index + 1, folder, system);
        };
        // Without a window there is nothing to picture, but the chain must still go on, or the app
        // would never end.
        if (!main.window()) return next();
        const std::string name(SettingsSections::rawValue(section));
        WindowCapture::save(main.window(), folder, "settings-" + name + ".png");
        SettingsSnapshots::pageThrough(main.window(), name, folder, system, next);
    });
}

}  // namespace

void SettingsSnapshots::pageThrough(QWidget* view, const std::string& name, const std::string& folder,
                                    const DebugSystem& system, DebugSystem::Then done) {
    const auto areas = scrollAreas(view);
    if (areas.empty()) {
        if (done) done();
        return;
    }
    QAbstractScrollArea* area = areas.front();
    for (QAbstractScrollArea* other : areas)
        if (documentHeight(*other) > documentHeight(*area)) area = other;
    const int step = static_cast<int>(std::lround(pageStep * visibleHeight(*area)));
    // Numbering starts at 2 because the caller has already saved the unscrolled view without a
    // number.
    nextPage(view, area, step, 2, 0, name, folder, system, std::move(done));
}

void SettingsSnapshots::run(WorkspaceRoute& route, MainWindowController& main, const std::string& folder,
                            const DebugSystem& system) {
    snapshotSection(route, main, 0, folder, system);
}

}  // namespace tolvex
