#include "SettingsWindow/VoiceQualityField.hpp"

#include <QVBoxLayout>

#include <string>

#include "Kit/Base/KitContext.hpp"
#include "Kit/DS/DSSlider.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "SettingsWindow/SettingsField.hpp"
#include "SpeechOutput/Supertonic.hpp"
#include "State/SettingsDraft.hpp"

namespace tolvex {

VoiceQualityField::VoiceQualityField(const KitContext& ui, SettingsDraft& draft, QWidget* parent)
    : QWidget(parent), ui_(ui), draft_(draft) {
    const std::string key(SettingsKeys::interpreterTtsSteps.key);
    const auto range = Supertonic::stepRange;
    auto* slider = new DSSlider({[this] { return draft_.number(SettingsKeys::interpreterTtsSteps); },
                                 [this, key](const double& steps) { draft_.setDouble(key, steps); }},
                                {double(range.lower), double(range.upper)}, 1, 4, 16);
    auto* field = new SettingsField("", ui_.t()("tts.qualityHint"), nullptr, slider);
    label_ = field->findChild<KitLabel*>("field:label");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(field);
    connect(&draft_, &SettingsDraft::valuesChanged, this, &VoiceQualityField::refresh);
    refresh();
}

int VoiceQualityField::shownSteps(const SettingsMap& values) {
    return static_cast<int>(SettingsStore::integer(values, SettingsKeys::interpreterTtsSteps));
}

void VoiceQualityField::refresh() {
    label_->setText(ui_.t()("tts.quality", {{"steps", std::to_string(shownSteps(draft_.values()))}}));
}

}  // namespace tolvex
