#pragma once

#include <QWidget>

#include <functional>

#include "Settings/SettingsKeys.hpp"

namespace tolvex {

class DSSelectBase;
class KitContext;
class ModelsState;
class SettingsDraft;

// A model picker of a settings tab over the window's draft. A pick goes into the draft at once; the picker is built
// anew whenever the draft or a model status it reads changes, so that its choices and notes are those of now.
// Main thread only; the texts, the models and the draft must outlive it.
class ModelPicker : public QWidget {
    Q_OBJECT

public:
    // The language model behind a provider setting (assistProvider, dictationProvider, interpreterProvider).
    static ModelPicker* grammar(const KitContext& ui, const ModelsState& models, SettingsDraft& draft,
                                const SettingsKeys::TextSetting& setting);
    // The translation provider.
    static ModelPicker* translator(const KitContext& ui, const ModelsState& models, SettingsDraft& draft);
    // A speech source, with its note under it; `voice` for the voice that speaks, else the recogniser.
    static ModelPicker* speechSource(const KitContext& ui, const ModelsState& models, SettingsDraft& draft,
                                     const SettingsKeys::TextSetting& setting, bool voice);

    DSSelectBase* select() const;

private:
    using Build = std::function<QWidget*()>;
    ModelPicker(const ModelsState& models, SettingsDraft& draft, Build build);
    void rebuild();

    Build build_;
    QWidget* content_ = nullptr;
};

}  // namespace tolvex
