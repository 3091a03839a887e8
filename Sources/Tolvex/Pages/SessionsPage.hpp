#pragma once

#include <QWidget>

#include <optional>
#include <string>

namespace tolvex {

class AccountState;
class InterfaceState;
class ModelsState;
class RecordsState;
class ServiceLinks;
class SessionPage;
class SettingsState;
class WorkspaceRoute;
struct AppServices;

// The main window's sessions page: the page of the session the route opens, else the list of saved sessions. Each
// session opened gets a page of its own, so it starts with fresh view state and an idle player.
class SessionsPage : public QWidget {
    Q_OBJECT

public:
    SessionsPage(const InterfaceState& ui, const SettingsState& settings, const ModelsState& models,
                 RecordsState& records, WorkspaceRoute& workspace, ServiceLinks& links, AccountState& account,
                 const AppServices& services, QWidget* parent = nullptr);

    // The page shown: a SessionPage, or the list.
    QWidget* shown() const { return shown_; }

private:
    void follow();

    const InterfaceState& ui_;
    const SettingsState& settings_;
    const ModelsState& models_;
    RecordsState& records_;
    WorkspaceRoute& workspace_;
    ServiceLinks& links_;
    AccountState& account_;
    const AppServices& services_;
    QWidget* shown_ = nullptr;
    std::optional<std::optional<std::string>> shownFor_;
};

}  // namespace tolvex
