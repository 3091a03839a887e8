#pragma once

#include <QObject>

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "State/SettingsSection.hpp"
#include "State/WorkspacePage.hpp"
#include "Storage/HistoryStore.hpp"

namespace tolvex {

// The main window's navigation: the page, the open settings section, the sidebar's fold, the hidden right panels,
// the history palette, the session and entry waiting to be opened, and the work area's width. It outlives the
// window. The page, the fold and the hidden panels are kept in the user defaults file ("mainWindowView",
// "sidebarCollapsed", "hiddenPanels"); the file is written on every write of them, equal or not. `changed` is told
// once a value really changes (and on every write of `widenWindow`).
class WorkspaceRoute : public QObject {
    Q_OBJECT

public:
    // The work area is narrow below this width; the expanded sidebar is this much wider than the rail.
    static constexpr double narrowLimit = 820;
    static constexpr double sidebarGain = 152;

    // Reads the three kept values from `defaultsFile`.
    explicit WorkspaceRoute(std::filesystem::path defaultsFile);
    WorkspaceRoute();

    WorkspacePage page() const { return page_; }
    // The page "mainWindowView" names in the defaults file now.
    WorkspacePage storedPage() const;
    void setPage(WorkspacePage page);
    const std::optional<SettingsSection>& settings() const { return settings_; }
    void setSettings(std::optional<SettingsSection> section);
    // The section shown last in this run, where "Settings…" without a section goes back to; translation at first.
    SettingsSection lastSettings() const { return lastSettings_; }
    const std::optional<std::string>& settingsPanel() const { return settingsPanel_; }
    void setSettingsPanel(std::optional<std::string> panel);
    // Raised by every `openSettings`, also a repeated one.
    int settingsAsked() const { return settingsAsked_; }
    bool sidebarCollapsed() const { return sidebarCollapsed_; }
    void setSidebarCollapsed(bool collapsed);
    // Ids of the pages whose right panel was hidden in the wide layout.
    const std::set<std::string>& hiddenPanels() const { return hiddenPanels_; }
    void setHiddenPanels(std::set<std::string> pages);
    bool paletteOpen() const { return paletteOpen_; }
    void setPaletteOpen(bool open);
    const std::optional<std::string>& openSessionId() const { return openSessionId_; }
    void setOpenSessionId(std::optional<std::string> id);
    const std::optional<WorkspacePage>& sessionBack() const { return sessionBack_; }
    void setSessionBack(std::optional<WorkspacePage> page);
    bool playOnOpen() const { return playOnOpen_; }
    void setPlayOnOpen(bool play);
    // A history entry waiting to be loaded into the translate or correct page.
    const std::optional<HistoryEntry>& openEntry() const { return openEntry_; }
    void setOpenEntry(std::optional<HistoryEntry> entry);
    bool narrow() const { return narrow_; }
    // Ids of the pages whose right panel was opened while narrow; never kept.
    const std::set<std::string>& shownWhileNarrow() const { return shownWhileNarrow_; }
    double workWidth() const { return workWidth_; }
    // Widens the main window by a number of points; installed by the window's controller.
    const std::function<void(double)>& widenWindow() const { return widenWindow_; }
    void setWidenWindow(std::function<void(double)> widen);

    // Leaves the settings and shows the page; the history page opens the palette over the current page instead.
    void go(WorkspacePage page);
    // Opens a settings section (and a panel inside it) in place of the page.
    void openSettings(SettingsSection section, const std::optional<std::string>& panel);
    bool panelShown(WorkspacePage page) const;
    void togglePanel(WorkspacePage page);
    // Expanding in the wide layout first widens the window so the work area keeps the narrow limit.
    void toggleSidebar();
    // The narrow rule over the work area's width `width`; `first` when the area is first laid out.
    void measureWork(double width, bool first);

Q_SIGNALS:
    void changed();

private:
    template <class T>
    void assign(T& field, T value);
    void keep(const char* key, const QVariant& value) const;
    void setNarrow(bool narrow);

    std::filesystem::path defaultsFile_;
    WorkspacePage page_ = WorkspacePage::translate;
    std::optional<SettingsSection> settings_;
    SettingsSection lastSettings_ = SettingsSection::translate;
    std::optional<std::string> settingsPanel_;
    int settingsAsked_ = 0;
    bool sidebarCollapsed_ = false;
    std::set<std::string> hiddenPanels_;
    bool paletteOpen_ = false;
    std::optional<std::string> openSessionId_;
    std::optional<WorkspacePage> sessionBack_;
    bool playOnOpen_ = false;
    std::optional<HistoryEntry> openEntry_;
    bool narrow_ = false;
    std::set<std::string> shownWhileNarrow_;
    double workWidth_ = 0;
    std::function<void(double)> widenWindow_;
};

}  // namespace tolvex
