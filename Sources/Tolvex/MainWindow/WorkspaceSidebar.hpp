#pragma once

#include <QAbstractButton>
#include <QFont>
#include <QRectF>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "State/SettingsSection.hpp"
#include "State/WorkspacePage.hpp"

class QVBoxLayout;

namespace tolvex {

class InterfaceState;
class RecordsState;
class ServiceLinks;
class SessionListLoad;
class SettingsState;
class WorkspaceRoute;

// One item of the sidebar: a 32-high row of icon and title (and the live mark) in the column, or a 44 × 40 icon
// target in the rail, whose title is its tooltip. A selected item sits on the selection fill. The task pages' items
// read as the tabs of the window's pages.
class SidebarItem : public QAbstractButton {
    Q_OBJECT

public:
    struct Look {
        std::string icon{};
        std::string title{};
        bool selected = false;
        bool live = false;
        bool rail = false;
        std::string liveText{};  // "ws.listening", or "ws.notListening" while muted, in the column
        bool search = false;     // the search entry: soft fill, muted, the key caps at its end
        bool liveMuted = false;  // the live mark in the muted tone: the run goes on without hearing
        bool page = false;       // one of the task pages: a reader hears a tab, selected while its page shows
    };

    explicit SidebarItem(Look look, QWidget* parent = nullptr);

    const Look& look() const { return look_; }
    QSize sizeHint() const override;
    // Whether the title is cut short for want of room in the column.
    bool isTitleElided() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QFont titleFont() const;
    static QFont liveFont();
    QRectF titleRoom() const;

    Look look_;
    QWidget* keys_ = nullptr;  // the search entry's key caps
};

// The main window's left column: the search entry, the four task pages, the recent work, the settings item and the
// fold control; folded, a rail of icons. Everything it shows comes from the texts, the settings, the records, the
// running interpreter and the route; it rebuilds when one of those facts changes. Ctrl+K searches, Ctrl+comma opens the
// settings and F9 folds, in both forms.
class WorkspaceSidebar : public QWidget {
    Q_OBJECT

public:
    static constexpr int fullWidth = 232;
    static constexpr int railWidth = 80;

    WorkspaceSidebar(const InterfaceState& ui, const SettingsState& settings, const RecordsState& records,
                     const ServiceLinks& links, WorkspaceRoute& workspace, QWidget* parent = nullptr);

    // The interpreter item shows the live mark.
    bool interpreterLive() const;
    // The live interpreter hears nothing: its mark says so.
    bool interpreterMuted() const;

    // What the sidebar is built from; a change rebuilds it.
    using Facts = std::tuple<bool, WorkspacePage, std::optional<SettingsSection>, bool, bool, std::int64_t,
                             std::int64_t, std::string>;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Facts facts() const;
    void refresh();
    void rebuild();
    void buildFull();
    void buildRail();
    void buildRecent(QVBoxLayout* column);
    QAbstractButton* foldButton();
    SidebarItem* pageItem(WorkspacePage page, bool rail);
    SidebarItem* settingsItem(bool rail);
    void openSettings();

    const InterfaceState& ui_;
    const SettingsState& settings_;
    const RecordsState& records_;
    const ServiceLinks& links_;
    WorkspaceRoute& workspace_;
    QWidget* body_ = nullptr;
    std::optional<Facts> built_;
    SessionListLoad* recentSessions_;  // the newest few, read off the main thread
};

}  // namespace tolvex
