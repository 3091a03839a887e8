#pragma once

#include <cstddef>
#include <string_view>

#include "SettingsSection/SPage.hpp"

namespace tolvex {

class AccountState;
class ModelsState;
class ServiceLinks;
class SettingsState;
class WorkspaceRoute;

// The dictation section: the switch, the hotkey, the languages; where speech is recognised and, on this computer,
// the recognition model; the output form, the clean-up, the live preview and the ways to the terms and the wishes;
// a warning while another program's change to those two is refused.
class SDictationPage : public SPage {
    Q_OBJECT

public:
    SDictationPage(InterfaceState& ui, SettingsState& settings, ModelsState& models, WorkspaceRoute& workspace,
                   ServiceLinks& links, AccountState& account, SettingsDraft& draft, OpenSubpage open,
                   QWidget* parent = nullptr);

    // The wishes of a stored text: its lines (any line break; CR LF is one) that hold more than spaces and tabs.
    static std::size_t wishCount(std::string_view wishes);

protected:
    void build(QVBoxLayout* column) override;

private:
    QWidget* mainRows();
    QWidget* sourceRows();
    QWidget* outputRows();

    SettingsState& settings_;
    ModelsState& models_;
    WorkspaceRoute& workspace_;
    ServiceLinks& links_;
    AccountState& account_;
    bool installedShown_ = false;
};

}  // namespace tolvex
