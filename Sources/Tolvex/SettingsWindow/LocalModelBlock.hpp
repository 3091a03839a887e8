#pragma once

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "ModelFiles/LocalLlmCatalog.hpp"
#include "ModelFiles/LocalLlmModelManager.hpp"
#include "SettingsWindow/ModelDeleteControls.hpp"

namespace tolvex {

class InterfaceState;
class KitContext;
class ModelDownloadRow;
class ModelsState;
class SettingsDraft;

// One local language model of the catalogue in its card: its quality ratings, its speed line once installed, its disk
// and memory needs, and its state: installed (with the delete and, for outdated files, the update), downloading, or
// not installed (with the last failure and the install button, or what a stopped download left with Resume and
// Remove). The card decides the state and the buttons' actions.
class LocalModelBlock : public QWidget {
    Q_OBJECT

public:
    enum class Phase { notInstalled, downloading, installed };

    // Downloading whenever the status says so, else installed when it says that; no status is not installed.
    static Phase phase(const LocalLlmStatus* status);

    struct Actions {
        std::function<void()> download, cancel;
        std::function<void()> removePaused;  // removes what a stopped download left
        ModelDeleteControls remove;          // the delete, confirmed in place
        bool anyDownloading = false;         // a download of any model runs: install and update are disabled
    };

    LocalModelBlock(const InterfaceState& ui, ModelsState& models, SettingsDraft& draft, const LocalLlmModel& model,
                    const LocalLlmStatus* status, Actions actions, QWidget* parent = nullptr);

    // Updates the running download's progress in place; false when the block shows no download.
    bool progress(const LocalLlmStatus& status);

    // "local.gb" of the bytes as decimal gigabytes: at least one fraction digit, at most two below 10^9, else one.
    static std::string gb(const KitContext& ui, std::int64_t bytes);

private:
    QWidget* qualityGrid() const;
    QWidget* specChips() const;
    QWidget* stateArea(const LocalLlmStatus* status, Actions actions);
    QWidget* installedArea(const LocalLlmStatus& status, Actions actions) const;
    QWidget* notInstalledArea(const LocalLlmStatus* status, const Actions& actions) const;
    std::string progressText(const LocalLlmStatus& status) const;

    const InterfaceState& ui_;
    const LocalLlmModel model_;
    QPointer<ModelDownloadRow> download_;
};

}  // namespace tolvex
