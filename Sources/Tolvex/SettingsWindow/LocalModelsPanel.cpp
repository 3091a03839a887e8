#include "SettingsWindow/LocalModelsPanel.hpp"

#include <QVBoxLayout>

#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "ModelFiles/LocalLlmModelManager.hpp"
#include "PageKit/SModelLine.hpp"
#include "SettingsWindow/CardText.hpp"
#include "SettingsWindow/IdleField.hpp"
#include "SettingsWindow/LocalModelsCard.hpp"
#include "SettingsWindow/ModelBlockTitle.hpp"
#include "SettingsWindow/ModelDeviceField.hpp"
#include "SettingsWindow/ModelSpeedLine.hpp"
#include "SettingsWindow/SettingsCard.hpp"
#include "SettingsWindow/SupertonicCard.hpp"
#include "SettingsWindow/WhisperModelCard.hpp"
#include "State/AppState.hpp"

namespace tolvex {

namespace {

// The engine's speed line, shown only while its model is installed.
ModelSpeedLine* installedSpeedLine(AppState& state, SettingsDraft& draft, ModelEngine engine,
                                   const ObservedSignal& changes) {
    auto* line = new ModelSpeedLine(state.ui(), state.models(), draft, engine,
                                    SModelLine::model(state.ui(), state.models(), state.settings(), engine));
    line->setObjectName(QString::fromStdString("speedLine:" + std::string(rawValue(engine))));
    const auto follow = [line, &state, engine] {
        line->setVisible(SModelLine::installed(state.models(), state.settings(), engine));
    };
    QObject::connect(&changes, &ObservedSignal::changed, line, follow);
    follow();
    return line;
}

}  // namespace

LocalModelsPanel::LocalModelsPanel(AppState& state, SettingsDraft& draft, QWidget* parent)
    : QWidget(parent), state_(state), draft_(draft) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    auto* credit =
        uiAnchor(cardText(state_.ui().t()("models.credit"), 12, kit::FontWeight::regular, SkinColors::current().muted),
                 "models.credit");
    column->addWidget(credit);
    column->addWidget(new LocalModelsCard(state_, draft_));
    column->addWidget(recognitionCard());
    column->addWidget(voiceCard());
}

QWidget* LocalModelsPanel::recognitionCard() {
    const auto& t = state_.ui().t();
    auto* card = new SettingsCard;
    card->setObjectName("recognition:card");
    card->add(new ModelBlockTitle(t("models.speech.title"), t("models.speech.desc"), "waveform"));
    card->add(new WhisperModelCard(state_));
    const auto engine = ModelEngine::recognition;
    card->add(new ModelDeviceField(state_.ui(), state_.models(), draft_, engine,
                                   SModelLine::model(state_.ui(), state_.models(), state_.settings(), engine).id));
    card->add(installedSpeedLine(state_, draft_, engine, state_.models().whisperStatus.changes()));
    card->add(idleField(t, draft_, t("voice.idle"), t("voice.idleHint"), SettingsKeys::whisperIdleMinutes,
                        state_.models().localModels().catalog().whisperIdleOptions));
    return card;
}

QWidget* LocalModelsPanel::voiceCard() {
    const auto& t = state_.ui().t();
    auto* card = new SettingsCard;
    card->setObjectName("voice:card");
    card->add(new ModelBlockTitle(t("models.voice.title"), t("models.voice.desc"), "speaker.wave.2"));
    card->add(new SupertonicCard(state_));
    const auto engine = ModelEngine::voice;
    card->add(new ModelDeviceField(state_.ui(), state_.models(), draft_, engine,
                                   SModelLine::model(state_.ui(), state_.models(), state_.settings(), engine).id));
    card->add(installedSpeedLine(state_, draft_, engine, state_.models().supertonicStatus.changes()));
    card->add(idleField(t, draft_, t("tts.idle"), t("tts.idleHint"), SettingsKeys::supertonicIdleMinutes,
                        state_.models().localModels().catalog().idleOptions));
    return card;
}

}  // namespace tolvex
