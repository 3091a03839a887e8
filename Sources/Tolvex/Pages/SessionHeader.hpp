#pragma once

#include <QWidget>

#include <functional>
#include <string>

#include "Storage/Sessions.hpp"

class QHBoxLayout;

namespace tolvex {

class AccountState;
class AIconButton;
class KitContext;
class KitLabel;
class ModelsState;
class RecordsState;
class ServiceLinks;
class SettingsState;
class WorkspaceRoute;

// The session page's header: back, the title with its rename button, the facts under way (date, length,
// languages), the source chip and the panel toggle. Main thread.
class SessionHeader : public QWidget {
    Q_OBJECT

public:
    struct Actions {
        std::function<void()> back;
        // A name the user typed in the rename prompt.
        std::function<void(const std::string& title)> rename;
    };

    SessionHeader(const KitContext& kit, const SettingsState& settings, const ModelsState& models,
                  const RecordsState& records, WorkspaceRoute& workspace, ServiceLinks& links, AccountState& account,
                  Actions actions, QWidget* parent);

    // Shows the session (none until it is read), which stays valid until the next show, with the source and the
    // panel as they stand.
    void show(const InterpreterSession* session);

    KitLabel* title() const { return title_; }
    KitLabel* subtitle() const { return subtitle_; }

private:
    void askRename();

    const KitContext& kit_;
    const SettingsState& settings_;
    const ModelsState& models_;
    const RecordsState& records_;
    WorkspaceRoute& workspace_;
    ServiceLinks& links_;
    AccountState& account_;
    Actions actions_;
    const InterpreterSession* session_ = nullptr;
    bool renaming_ = false;
    KitLabel* title_;
    KitLabel* subtitle_;
    QHBoxLayout* sourceSlot_;
    AIconButton* panelToggle_;
};

}  // namespace tolvex
