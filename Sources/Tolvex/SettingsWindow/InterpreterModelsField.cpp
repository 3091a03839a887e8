#include "SettingsWindow/InterpreterModelsField.hpp"

#include <QVBoxLayout>

#include <string>

#include "Interpreter/InterpreterModels.hpp"
#include "InterpreterPage/InterpreterPanel.hpp"
#include "Kit/A/Callout.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/DS/DSSegmented.hpp"
#include "Kit/DS/DSSelect.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "LanguageModels/ProviderChoice.hpp"
#include "ModelFiles/ModelDeviceResolver.hpp"
#include "PageKit/NeedsFittingModel.hpp"
#include "Recognition/WhisperModelManager.hpp"
#include "SettingsWindow/SettingsField.hpp"
#include "SettingsWindow/SymbolNote.hpp"
#include "State/InterfaceState.hpp"
#include "State/ModelDiagnostics.hpp"
#include "State/ModelsState.hpp"
#include "State/SettingsDraft.hpp"

namespace tolvex {

namespace {

constexpr int runsOnWidth = 360;
constexpr double lockedOpacity = 0.55;

KitLabel* modelsFieldText(const std::string& text, double points, std::optional<DynColor> colour) {
    auto* label = new KitLabel(text);
    label->setFont(kit::font(points));
    label->setColour(colour);
    label->setWrapping(true);
    return label;
}

QWidget* modelsFieldColumn(std::initializer_list<QWidget*> items) {
    auto* column = new QWidget;
    auto* lines = new QVBoxLayout(column);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(6);
    for (QWidget* item : items)
        if (item) lines->addWidget(item, 0, Qt::AlignLeading);
    return column;
}

}  // namespace

InterpreterModelsField::InterpreterModelsField(const InterfaceState& ui, const ModelsState& models,
                                               SettingsDraft& draft, QWidget* parent)
    : QWidget(parent), ui_(ui), models_(models), draft_(draft) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&draft_, &SettingsDraft::valuesChanged, this, &InterpreterModelsField::rebuild);
    connect(&models_.diagnostics(), &ModelDiagnostics::versionChanged, this, &InterpreterModelsField::rebuild);
    rebuild();
}

void InterpreterModelsField::rebuild() {
    // The old content may hold the control whose pick got here: it goes once its click has been handled.
    if (content_) {
        content_->hide();
        content_->deleteLater();
    }
    const bool cloud = InterpreterModels::isCloud(draft_.values());
    const bool extra = InterpreterModels::extraQuality(draft_.values());
    content_ = new QWidget;
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(runsOn(cloud, extra));
    column->addWidget(quality(cloud, extra));
    layout()->addWidget(content_);
    content_->show();
}

QWidget* InterpreterModelsField::runsOn(bool cloud, bool extra) {
    const auto& t = ui_.t();
    auto* select =
        new DSSelect<std::string>({[cloud] { return std::string(cloud ? "cloud" : "local"); },
                                   [this, extra](const std::string& value) { choose(value == "cloud", extra); }},
                                  {DSOption<std::string>::item("local", std::string(ModelSourceName::local)),
                                   DSOption<std::string>::item("cloud", std::string(ModelSourceName::cloud))},
                                  DSSize::md);
    select->setMaximumWidth(runsOnWidth);
    // The kit names a select after its choice: the field carries the anchor.
    return uiAnchor(new SettingsField(t("interp.runsOn"), t("interp.runsOnHint"), nullptr,
                                      modelsFieldColumn({select, cloud ? nullptr : whisperNote()})),
                    "interp.runsOn");
}

QWidget* InterpreterModelsField::quality(bool cloud, bool extra) {
    const auto& t = ui_.t();
    const bool locked = !cloud;
    auto* segments = uiAnchor(
        new DSSegmented<std::string>({[locked, extra] { return std::string(!locked && extra ? "extra" : "high"); },
                                      [this, cloud](const std::string& value) { choose(cloud, value == "extra"); }},
                                     {{"high", InterpreterPanel::qualityText(false)},
                                      {"extra", InterpreterPanel::qualityText(true) + " (" + t("sub.beta") + ")"}},
                                     DSSize::md, false),
        "interp.quality");
    segments->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    fadeUnless(segments, !locked, lockedOpacity);
    const auto& colours = SkinColors::current();
    QWidget* lockedNote =
        locked ? uiAnchor(modelsFieldText(t("interp.qualityLocked"), 12, colours.muted), "interp.qualityLocked")
               : nullptr;
    auto* note = modelsFieldText(t("sub.extraVoiceNote"), 12, colours.muted);
    QWidget* warning = nullptr;
    if (!locked && extra)
        warning = uiAnchor(new Callout(Callout::Tone::warning, "exclamationmark.triangle",
                                       modelsFieldText(t("sub.extraVoiceWarning"), 12.5, std::nullopt)),
                           "interp.extraWarning");
    auto* beta = modelsFieldText(t("sub.extraVoiceBeta"), 11.5, colours.subtle);
    return new SettingsField(t("interp.quality"), std::nullopt, nullptr,
                             modelsFieldColumn({segments, lockedNote, note, warning, beta}));
}

QWidget* InterpreterModelsField::whisperNote() const {
    const auto setting = DeviceSettings::fromStored(draft_.text(SettingsKeys::recognitionDevice));
    const auto choice =
        models_.modelDevices().choice(ModelEngine::recognition, models_.whisperModels().modelId(), setting);
    if (!choice.speed) return nullptr;
    const double figure = choice.speed->figure;
    const SpeedRating rating = SpeedRatings::of(ModelEngine::recognition, figure);
    if (rating == SpeedRating::fast) return nullptr;
    const bool slow = rating == SpeedRating::slow;
    const auto& colours = SkinColors::current();
    const std::string text =
        ui_.t()(slow ? "interp.asrLocalSlow" : "interp.asrLocalTight", {{"sec", ui_.decimal(figure, 1, 1)}});
    auto* note = new SymbolNote(slow ? "exclamationmark.triangle" : "timer", text, 12,
                                slow ? colours.dangerText : colours.muted);
    return uiAnchor(note, slow ? "speech.slowWarning" : "speech.tightNote");
}

void InterpreterModelsField::choose(bool cloud, bool extra) {
    for (const auto& [key, value] : InterpreterModels::patch(cloud, extra)) draft_.set(key, value);
}

}  // namespace tolvex
