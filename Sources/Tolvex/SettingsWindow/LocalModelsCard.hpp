#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

#include "SettingsWindow/SettingsCard.hpp"

namespace tolvex {

class InterfaceState;
class LocalModelBlock;
class ModelsState;
class ServiceLinks;
class SettingsDraft;
class SettingsState;

// The local language models' card: its title, the device field for the model in use, one block per catalogue model
// (install, cancel, update, and delete confirmed in place for at most one model at a time), the idle time of the
// language-model server and the limits note. While any model downloads, no install or update starts. Model actions
// act at once and outlive the card; the idle time waits in the draft.
class LocalModelsCard : public SettingsCard {
    Q_OBJECT

public:
    LocalModelsCard(const InterfaceState& ui, ModelsState& models, SettingsState& settings, const ServiceLinks& links,
                    SettingsDraft& draft, QWidget* parent = nullptr);

    // The model whose delete confirmation is open.
    const std::optional<std::string>& confirmDelete() const { return confirmDelete_; }

private:
    void refresh();
    void rebuild();
    void remove(const std::string& model);
    std::string deviceModel() const;
    // What the blocks are built from: every model's state, files, error and update offer, and the confirmation.
    std::string shape() const;

    const InterfaceState& ui_;
    ModelsState& models_;
    SettingsState& settings_;
    const ServiceLinks& links_;
    SettingsDraft& draft_;
    std::optional<std::string> confirmDelete_;
    QPointer<QWidget> body_;
    std::vector<QPointer<LocalModelBlock>> blocks_;
    std::string shape_;
};

}  // namespace tolvex
