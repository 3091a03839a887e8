#pragma once

#include "SettingsWindow/ModelFileCard.hpp"

namespace tolvex {

// The local voice model's card (the voice and its watermark model): installed with its size and the delete confirmed
// in place; its download with progress and cancel; or not installed, with the size of all its files, the last
// failure and the download (retry) button. It shows the models' status record of the model alone, so a download
// started anywhere shows here, and the downloads and deletions it starts outlive it.
class SupertonicCard : public ModelFileCard {
    Q_OBJECT

public:
    SupertonicCard(const InterfaceState& ui, ModelsState& models, SettingsState& settings, const ServiceLinks& links,
                   QWidget* parent = nullptr);

private:
    Files files() const override;
    QWidget* installedView() override;
    QWidget* missingView() override;
};

}  // namespace tolvex
