#pragma once

#include "SettingsSection/SPage.hpp"

namespace tolvex {

class AccountState;
class ModelsState;
class ServiceLinks;
class SharedData;
class WorkspaceRoute;

// The translation section: the target language, the automatic source and the recent languages, where translation
// runs, and the instruction of every style.
class STranslate : public SPage {
    Q_OBJECT

public:
    STranslate(InterfaceState& ui, const SharedData& shared, const ModelsState& models, WorkspaceRoute& workspace,
               ServiceLinks& links, AccountState& account, SettingsDraft& draft, OpenSubpage open,
               QWidget* parent = nullptr);

    // What turning the automatic source off stores: a fixed language other than the target.
    static std::string fixedSource(const SettingsDraft& draft);

protected:
    void build(QVBoxLayout* column) override;

private:
    const SharedData& shared_;
    const ModelsState& models_;
    WorkspaceRoute& workspace_;
    ServiceLinks& links_;
    AccountState& account_;
};

}  // namespace tolvex
