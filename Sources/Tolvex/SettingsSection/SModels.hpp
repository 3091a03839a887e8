#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "ModelFiles/DeviceSpeed.hpp"
#include "PageKit/ConfirmPrompt.hpp"
#include "Settings/SettingsKeys.hpp"
#include "Settings/SettingsSecrets.hpp"
#include "SettingsSection/SPage.hpp"

namespace tolvex {

class AccountState;
class KitContext;
class ModelsState;
class ServiceLinks;
class SettingsState;
class WorkspaceRoute;

// The models section: a strip that sums up where the features run, a switch per feature between this computer and
// the cloud, and a row per local model with its device, speed, idle time, a new measurement and its deletion. Every
// choice goes through the draft, which saves it at once.
class SModels : public SPage {
    Q_OBJECT

public:
    SModels(InterfaceState& ui, SettingsState& settings, ModelsState& models, WorkspaceRoute& workspace,
            ServiceLinks& links, AccountState& account, SettingsDraft& draft, OpenSubpage open,
            QWidget* parent = nullptr);

    // "s.mo.mixed" naming the features in the cloud and, first letter upper-cased, those on this computer;
    // "s.mo.allCloud" or "s.mo.allHere" when they all run in one place; "s.mo.signInFor" naming the cloud's
    // features while no account is signed in. Where a feature runs is where its work goes (resolvedCloud).
    static std::string stripText(const KitContext& ui, const ModelsState& models, const SettingsMap& values);
    // The same sentence for the features translation, assistant, dictation and interpreter, in the cloud or not,
    // with an account signed in or not.
    static std::string stripTextOf(const KitContext& ui, const std::array<bool, 4>& inCloud, bool signedIn);

    // Whether each feature's work goes to the cloud, as the translator resolves it from these values and this
    // computer's local model: translation, assistant, dictation (its recognition or its clean-up), interpreter.
    static std::array<bool, 4> resolvedCloud(const ModelsState& models, const SettingsMap& values);

    // Whether the feature of each source row runs in the cloud, in the rows' order: translation, assistant,
    // dictation's recognition, dictation's clean-up, interpreter.
    static std::array<bool, 5> cloudRows(const SettingsMap& values);

protected:
    void build(QVBoxLayout* column) override;

private:
    QWidget* privacyStrip() const;
    QWidget* sourceRows();
    QWidget* modelRows();
    // The description of a row whose provider setting `key` is unset and so takes another row's choice: "s.mo.follows"
    // naming that row; empty once the user chose this row's own place.
    std::string followsText(const SettingsKeys::TextSetting& setting) const;
    QWidget* seg(bool cloud, const std::string& label, std::function<void(bool cloud)> set) const;
    // Lays the page out again when a model arrives or goes, or a measurement is stored.
    void followModels();
    std::array<bool, 3> installed() const;

    SettingsState& settings_;
    ModelsState& models_;
    WorkspaceRoute& workspace_;
    ServiceLinks& links_;
    AccountState& account_;
    std::array<bool, 3> installedShown_{};
    ConfirmItem<ModelEngine> confirmDelete_;
};

}  // namespace tolvex
