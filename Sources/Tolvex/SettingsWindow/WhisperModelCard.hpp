#pragma once

#include "SettingsWindow/ModelFileCard.hpp"

namespace tolvex {

// The local speech-recognition model's card: installed with its size and the delete confirmed in place; its
// download with progress and cancel; or missing, with its size, the last failure and the download (retry) button.
// It shows the models' status record of the model alone, so a download started anywhere shows here, and the
// downloads and deletions it starts outlive it.
class WhisperModelCard : public ModelFileCard {
    Q_OBJECT

public:
    WhisperModelCard(const InterfaceState& ui, ModelsState& models, SettingsState& settings, const ServiceLinks& links,
                     QWidget* parent = nullptr);

private:
    Files files() const override;
    QWidget* installedView() override;
    QWidget* missingView() override;
};

}  // namespace tolvex
