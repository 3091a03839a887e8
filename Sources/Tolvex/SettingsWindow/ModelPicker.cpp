#include "SettingsWindow/ModelPicker.hpp"

#include <QVBoxLayout>

#include <utility>

#include "Kit/Base/KitContext.hpp"
#include "Kit/DS/DSLabel.hpp"
#include "Kit/DS/DSSelect.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "PageKit/GrammarModelSelect.hpp"
#include "PageKit/SpeechSourceSelect.hpp"
#include "PageKit/TranslatorModelSelect.hpp"
#include "State/ModelsState.hpp"
#include "State/SettingsDraft.hpp"

namespace tolvex {

namespace {

constexpr int speechSelectWidth = 360;
constexpr double notePoints = 12;

using Select = DSSelect<std::string>;

KitLabel* note(const std::string& text) {
    auto* label = new KitLabel(text);
    label->setFont(kit::font(notePoints));
    label->setColour(SkinColors::current().muted);
    label->setWrapping(true);
    return label;
}

QWidget* speechColumn(const KitContext& ui, const ModelsState& models, SettingsDraft& draft,
                      const SettingsKeys::TextSetting& setting, bool voice) {
    const SpeechSourceSelect shown(ui, models, draft.values(), setting, voice);
    const bool cloud = shown.cloud();
    auto* column = new QWidget;
    auto* lines = new QVBoxLayout(column);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(6);
    auto* select =
        new Select({[cloud] { return std::string(cloud ? "cloud" : "local"); },
                    [&draft, key = std::string(setting.key)](const std::string& value) { draft.setText(key, value); }},
                   shown.options(), DSSize::md);
    select->setMaximumWidth(speechSelectWidth);
    lines->addWidget(select, 0, Qt::AlignLeading);
    if (voice && cloud) {
        auto* warning = new DSLabel({6}, ui.t()("sub.extraVoiceWarning"), "exclamationmark.triangle");
        warning->setFont(kit::font(notePoints));
        kit::setForeground(warning, SkinColors::current().warning);
        lines->addWidget(warning);
    }
    lines->addWidget(note(ui.t()(shown.noteKey())));
    return column;
}

}  // namespace

ModelPicker::ModelPicker(const ModelsState& models, SettingsDraft& draft, Build build) : build_(std::move(build)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    onAnyChange(this, &ModelPicker::rebuild, models.localStatus, models.whisperStatus, models.supertonicStatus);
    connect(&draft, &SettingsDraft::valuesChanged, this, &ModelPicker::rebuild);
    rebuild();
}

ModelPicker* ModelPicker::grammar(const KitContext& ui, const ModelsState& models, SettingsDraft& draft,
                                  const SettingsKeys::TextSetting& setting) {
    return new ModelPicker(models, draft, [&ui, &models, &draft, setting]() -> QWidget* {
        const GrammarModelSelect shown(ui, models, draft.values(), setting);
        const std::string key(setting.key);
        // Shows the choice that would run without writing it: a stored value stays until the user picks.
        return new Select({[value = shown.shownValue()] { return value; },
                           [&draft, key](const std::string& value) { draft.setText(key, value); }},
                          shown.options(), DSSize::md);
    });
}

ModelPicker* ModelPicker::translator(const KitContext& ui, const ModelsState& models, SettingsDraft& draft) {
    return new ModelPicker(models, draft, [&ui, &models, &draft]() -> QWidget* {
        const TranslatorModelSelect shown(ui, models, draft.values());
        return new Select({[value = shown.shownValue()] { return value; },
                           [&draft](const std::string& value) { TranslatorModelSelect::choose(draft, value); }},
                          shown.options(), DSSize::md);
    });
}

ModelPicker* ModelPicker::speechSource(const KitContext& ui, const ModelsState& models, SettingsDraft& draft,
                                       const SettingsKeys::TextSetting& setting, bool voice) {
    return new ModelPicker(models, draft, [&ui, &models, &draft, setting, voice]() -> QWidget* {
        return speechColumn(ui, models, draft, setting, voice);
    });
}

DSSelectBase* ModelPicker::select() const {
    if (auto* select = qobject_cast<DSSelectBase*>(content_)) return select;
    return content_ ? content_->findChild<DSSelectBase*>() : nullptr;
}

void ModelPicker::rebuild() {
    // The old picker may be the one whose pick got here: it goes once its click has been handled.
    if (content_) {
        content_->hide();
        content_->deleteLater();
    }
    content_ = build_();
    layout()->addWidget(content_);
}

}  // namespace tolvex
