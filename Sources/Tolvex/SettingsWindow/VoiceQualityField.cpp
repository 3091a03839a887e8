#include "SettingsWindow/VoiceQualityField.hpp"

#include <QVBoxLayout>

#include <string>
#include <utility>

#include "Kit/DS/DSSlider.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "SettingsWindow/SettingsField.hpp"
#include "SpeechOutput/Supertonic.hpp"
#include "State/AppState.hpp"
#include "State/SettingsDraft.hpp"

namespace tolvex {

namespace {

constexpr double stepsFallback = 8;

}  // namespace

VoiceQualityField::VoiceQualityField(AppState& state, SettingsDraft& draft, std::string key, QWidget* parent)
    : QWidget(parent), state_(state), draft_(draft), key_(std::move(key)) {
    const auto range = Supertonic::stepRange;
    auto* slider = new DSSlider({[this] { return draft_.number(key_, stepsFallback); },
                                 [this](const double& steps) { draft_.setDouble(key_, steps); }},
                                {double(range.lower), double(range.upper)}, 1, 4, 16);
    auto* field = new SettingsField("", state_.t()("tts.qualityHint"), nullptr, slider);
    label_ = field->findChild<KitLabel*>("field:label");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(field);
    connect(&draft_, &SettingsDraft::valuesChanged, this, &VoiceQualityField::refresh);
    refresh();
}

int VoiceQualityField::shownSteps(const SettingsMap& values, const std::string& key) {
    return Supertonic::steps(SettingsStore::number(values, key));
}

void VoiceQualityField::refresh() {
    label_->setText(state_.t()("tts.quality", {{"steps", std::to_string(shownSteps(draft_.values(), key_))}}));
}

}  // namespace tolvex
