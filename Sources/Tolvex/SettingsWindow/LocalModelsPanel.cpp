/*
 * Stacks the settings of the models that run on this machine: a credit note, the language models'
 * card, and the recognition and voice cards assembled here. The two engine cards use the same
 * parts in the same order and differ in the engine, the status signal, the texts, the setting key
 * and the idle options. The panel and its closures hold the state objects by reference, so those
 * must outlive it. Once built, the panel's own code changes only the visibility of the speed
 * lines.
 */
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
#include "State/InterfaceState.hpp"
#include "State/ModelsState.hpp"
#include "State/SettingsState.hpp"

namespace tolvex {

namespace {

// The engine's speed line, shown only while its model is installed.
ModelSpeedLine* installedSpeedLine(const InterfaceState& ui, ModelsState& models, const SettingsState& settings,
                                   SettingsDraft& draft, ModelEngine engine, const ObservedSignal& changes) {
    // The model is looked up once, when the line is made; later status changes only show or hide
    // the line.
    auto* line = new ModelSpeedLine(ui, models, draft, engine, SModelLine::model(ui, models, settings, engine));
    line->setObjectName(QString::fromStdString("speedLine:" + std::string(rawValue(engine))));
    const auto follow = [line, &models, &settings, engine] {
        line->setVisible(SModelLine::installed(models, settings, engine));
    };
    // With the line as context object, Qt drops the connection when the line is destroyed, so the
    // raw pointer in the closure is not used after that.
    QObject::connect(&changes, &ObservedSignal::changed, line, follow);
    // The signal reports later changes only, so the present state has to be applied once by hand.
    follow();
    return line;
}

}  // namespace

LocalModelsPanel::LocalModelsPanel(const InterfaceState& ui, ModelsState& models, SettingsState& settings,
                                   const ServiceLinks& links, SettingsDraft& draft, QWidget* parent)
    : QWidget(parent), ui_(ui), models_(models), settings_(settings), links_(links), draft_(draft) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    auto* credit = uiAnchor(
        cardText(ui_.t()("models.credit"), 12, kit::FontWeight::regular, SkinColors::current().muted), "models.credit");
    column->addWidget(credit);
    // The cards are made without a parent; adding them to the layout makes this panel their
    // parent, which then deletes them.
    column->addWidget(new LocalModelsCard(ui_, models_, settings_, links_, draft_));
    column->addWidget(recognitionCard());
    column->addWidget(voiceCard());
}

QWidget* LocalModelsPanel::recognitionCard() {
    const auto& t = ui_.t();
    auto* card = new SettingsCard;
    card->setObjectName("recognition:card");
    card->add(new ModelBlockTitle(t("models.speech.title"), t("models.speech.desc"), "waveform"));
    card->add(new WhisperModelCard(ui_, models_, settings_, links_));
    const auto engine = ModelEngine::recognition;
    // The field gets the id of the model in use when the card is built. The language models' card
    // differs here: it makes a new field whenever the draft's model changes.
    card->add(
        new ModelDeviceField(ui_, models_, draft_, engine, SModelLine::model(ui_, models_, settings_, engine).id));
    card->add(installedSpeedLine(ui_, models_, settings_, draft_, engine, models_.whisperStatus.changes()));
    // Recognition has an idle list of its own in the catalogue; the voice card shares idleOptions
    // with the language models.
    card->add(idleField(t, draft_, t("voice.idle"), t("voice.idleHint"), SettingsKeys::whisperIdleMinutes,
                        models_.localModels().catalog().whisperIdleOptions));
    return card;
}

QWidget* LocalModelsPanel::voiceCard() {
    const auto& t = ui_.t();
    auto* card = new SettingsCard;
    card->setObjectName("voice:card");
    card->add(new ModelBlockTitle(t("models.voice.title"), t("models.voice.desc"), "speaker.wave.2"));
    card->add(new SupertonicCard(ui_, models_, settings_, links_));
    const auto engine = ModelEngine::voice;
    card->add(
        new ModelDeviceField(ui_, models_, draft_, engine, SModelLine::model(ui_, models_, settings_, engine).id));
    // The signal must belong to the same engine as the line: with the recognition status here, the
    // line would not react when the voice model is installed or removed.
    card->add(installedSpeedLine(ui_, models_, settings_, draft_, engine, models_.supertonicStatus.changes()));
    card->add(idleField(t, draft_, t("tts.idle"), t("tts.idleHint"), SettingsKeys::supertonicIdleMinutes,
                        models_.localModels().catalog().idleOptions));
    return card;
}

}  // namespace tolvex
