/*
 * Holds the window's navigation state and tells listeners when it changes. Nearly every setter
 * goes through assign, which emits only on a real difference; the three lasting values then go
 * through keep to WindowDefaults. go, openSettings and the toggles are built from these setters,
 * so one call may emit changed several times. The measured width decides the narrow state, which
 * in turn decides which set of panel ids counts.
 */
#include "State/WorkspaceRoute.hpp"

#include <QStringList>

#include "App/AppData.hpp"
#include "State/WindowDefaults.hpp"

namespace tolvex {

namespace {

std::string id(WorkspacePage page) { return std::string(WorkspacePages::rawValue(page)); }

}  // namespace

WorkspaceRoute::WorkspaceRoute() : WorkspaceRoute(AppData::defaultsFile("tolvex")) {}

WorkspaceRoute::WorkspaceRoute(std::filesystem::path defaultsFile) : defaultsFile_(std::move(defaultsFile)) {
    // The fields are filled directly, not through their setters, so loading emits nothing and
    // writes nothing back.
    page_ = storedPage();
    sidebarCollapsed_ = WindowDefaults::value(defaultsFile_, "sidebarCollapsed", false).toBool();
    for (const QString& page : WindowDefaults::value(defaultsFile_, "hiddenPanels").toStringList())
        hiddenPanels_.insert(page.toStdString());
}

WorkspacePage WorkspaceRoute::storedPage() const {
    const QVariant view = WindowDefaults::value(defaultsFile_, "mainWindowView");
    if (!view.isValid()) return WorkspacePages::stored(std::nullopt);
    return WorkspacePages::stored(view.toString().toStdString());
}

template <class T>
void WorkspaceRoute::assign(T& field, T value) {
    if (field == value) return;
    field = std::move(value);
    Q_EMIT changed();
}

void WorkspaceRoute::keep(const char* key, const QVariant& value) const {
    WindowDefaults::setValue(defaultsFile_, key, value);
}

void WorkspaceRoute::setPage(WorkspacePage page) {
    assign(page_, page);
    // The file is written after changed is emitted: a directly connected listener that calls
    // storedPage() still gets the previous page.
    keep("mainWindowView", QString::fromStdString(id(page)));
}

void WorkspaceRoute::setSettings(std::optional<SettingsSection> section) {
    // Closing the settings passes none and leaves the last section remembered.
    if (section) lastSettings_ = *section;
    assign(settings_, section);
}

void WorkspaceRoute::setSettingsPanel(std::optional<std::string> panel) { assign(settingsPanel_, std::move(panel)); }

void WorkspaceRoute::setSidebarCollapsed(bool collapsed) {
    assign(sidebarCollapsed_, collapsed);
    keep("sidebarCollapsed", collapsed);
}

void WorkspaceRoute::setHiddenPanels(std::set<std::string> pages) {
    assign(hiddenPanels_, std::move(pages));
    QStringList list;
    // The list is built from the field because `pages` has been moved from.
    for (const std::string& page : hiddenPanels_) list.append(QString::fromStdString(page));
    keep("hiddenPanels", list);
}

void WorkspaceRoute::setPaletteOpen(bool open) { assign(paletteOpen_, open); }

void WorkspaceRoute::setOpenSessionId(std::optional<std::string> id) { assign(openSessionId_, std::move(id)); }

void WorkspaceRoute::setSessionBack(std::optional<WorkspacePage> page) { assign(sessionBack_, page); }

void WorkspaceRoute::setPlayOnOpen(bool play) { assign(playOnOpen_, play); }

void WorkspaceRoute::setOpenEntry(std::optional<HistoryEntry> entry) { assign(openEntry_, std::move(entry)); }

void WorkspaceRoute::setWidenWindow(std::function<void(double)> widen) {
    // Two std::function values can't be compared, so this setter can't use assign.
    widenWindow_ = std::move(widen);
    Q_EMIT changed();
}

void WorkspaceRoute::go(WorkspacePage page) {
    setSettings(std::nullopt);
    if (page == WorkspacePage::history) {
        setPaletteOpen(true);
        return;
    }
    setPaletteOpen(false);
    setPage(page);
}

void WorkspaceRoute::openSettings(SettingsSection section, const std::optional<std::string>& panel) {
    setPaletteOpen(false);
    // The panel is set before the section, so a listener woken by the section already sees the
    // right panel.
    setSettingsPanel(panel);
    setSettings(section);
    // Asking again for the section already shown changes no other field; the raised count and this
    // emit still make it noticeable.
    ++settingsAsked_;
    Q_EMIT changed();
}

// The two sets have opposite meanings: narrow panels are hidden unless listed, wide ones shown
// unless listed.
bool WorkspaceRoute::panelShown(WorkspacePage page) const {
    if (narrow_) return shownWhileNarrow_.contains(id(page));
    return !hiddenPanels_.contains(id(page));
}

void WorkspaceRoute::togglePanel(WorkspacePage page) {
    const auto flipped = [&](std::set<std::string> pages) {
        // erase returns 0 when the id was absent, and only then is it inserted.
        if (!pages.erase(id(page))) pages.insert(id(page));
        return pages;
    };
    if (narrow_)
        assign(shownWhileNarrow_, flipped(shownWhileNarrow_));
    else
        setHiddenPanels(flipped(hiddenPanels_));
}

void WorkspaceRoute::toggleSidebar() {
    if (sidebarCollapsed_ && !narrow_) {
        // At a work width of 900, expanding would leave 900 - 152 = 748, so the window is asked
        // for 72 more; from 972 up nothing is needed.
        const double extra = narrowLimit - (workWidth_ - sidebarGain);
        if (extra > 0 && widenWindow_) widenWindow_(extra);
    }
    setSidebarCollapsed(!sidebarCollapsed_);
}

void WorkspaceRoute::measureWork(double width, bool first) {
    const bool keptNarrow = first || narrow_;
    assign(workWidth_, width);
    // With the sidebar collapsed, a width of 900 stays narrow if it was narrow before or is the
    // first measure, since expanding would leave 748. An area that is already wide turns narrow
    // only below 820, so the layout doesn't flip back and forth between 820 and 972.
    setNarrow(width < narrowLimit || (keptNarrow && sidebarCollapsed_ && width - sidebarGain < narrowLimit));
}

void WorkspaceRoute::setNarrow(bool narrow) {
    // Panels opened while narrow are forgotten on leaving that state, so the next narrow spell
    // starts with them hidden.
    if (!narrow) assign(shownWhileNarrow_, {});
    assign(narrow_, narrow);
}

}  // namespace tolvex
