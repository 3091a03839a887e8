#pragma once

#include <string>

#include "SettingsSection/SPage.hpp"

namespace tolvex {

class AccountState;
class ModelsState;
class ServiceLinks;
class SharedData;
class SToggle;
class WorkspaceRoute;

// The writing assistant's section: its two switches (usable only while the model chosen for it can run; greyed, a
// line under them, their tooltips and descriptions say why and what enables them), where it runs, its own
// instruction, and its hotkeys as they stand, which the hotkeys section changes.
class SAssist : public SPage {
    Q_OBJECT

public:
    SAssist(InterfaceState& ui, const SharedData& shared, const ModelsState& models, WorkspaceRoute& workspace,
            ServiceLinks& links, AccountState& account, SettingsDraft& draft, OpenSubpage open,
            QWidget* parent = nullptr);

protected:
    void build(QVBoxLayout* column) override;

private:
    static void explainGreyed(SToggle& toggle, const std::string& why);

    const SharedData& shared_;
    const ModelsState& models_;
    WorkspaceRoute& workspace_;
    ServiceLinks& links_;
    AccountState& account_;
};

}  // namespace tolvex
