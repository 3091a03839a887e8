#include "SettingsWindow/ModelSpeedLine.hpp"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "Kit/A/Spinner.hpp"
#include "Kit/Base/BareRow.hpp"
#include "Kit/Base/FirstThatFits.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/DS/DSButton.hpp"
#include "Kit/DS/DSLabel.hpp"
#include "Kit/DS/DSSymbol.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Localization/DateText.hpp"
#include "ModelFiles/DeviceNames.hpp"
#include "ModelFiles/ModelDeviceResolver.hpp"
#include "PageKit/SModelLine.hpp"
#include "SettingsWindow/CardText.hpp"
#include "State/InterfaceState.hpp"
#include "State/ModelsState.hpp"
#include "State/SettingsDraft.hpp"

namespace tolvex {

namespace {

QWidget* speedColumn(int spacing) {
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return column;
}

}  // namespace

ModelSpeedLine::ModelSpeedLine(const InterfaceState& ui, ModelsState& models, SettingsDraft& draft, ModelEngine engine,
                               ModelDiagnostics::Model model, QWidget* parent)
    : QWidget(parent), ui_(ui), models_(models), draft_(draft), engine_(engine), model_(std::move(model)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    const auto& diagnostics = models_.diagnostics();
    for (auto signal :
         {&ModelDiagnostics::versionChanged, &ModelDiagnostics::progressChanged, &ModelDiagnostics::targetsChanged})
        connect(&diagnostics, signal, this, &ModelSpeedLine::redraw);
    connect(&draft_, &SettingsDraft::valuesChanged, this, &ModelSpeedLine::redraw);
    ui_.texts.onChange(this, &ModelSpeedLine::redraw);
    redraw();
}

DynColor ModelSpeedLine::color(SpeedRating rating) {
    const SkinColors& colours = SkinColors::current();
    switch (rating) {
        case SpeedRating::fast:
            return colours.success;
        case SpeedRating::fine:
            return colours.warning;
        case SpeedRating::slow:
            break;
    }
    return colours.dangerText;
}

EngineDevice ModelSpeedLine::device() const {
    const auto setting = DeviceSettings::fromStored(draft_.text(ModelEngines::deviceSetting(engine_)));
    auto& speeds = models_.modelDevices().speeds();
    const auto measured = [&](EngineDevice device) { return speeds.of(engine_, model_.id, device); };
    return ModelDevicePolicy::choose(setting, model_.options, engine_, measured).device;
}

std::optional<DeviceSpeed> ModelSpeedLine::speed() const {
    return models_.modelDevices().speeds().of(engine_, model_.id, device());
}

std::string ModelSpeedLine::measuringText() const {
    const auto& diagnostics = models_.diagnostics();
    const auto& progress = diagnostics.progress();
    double percent = 0;
    if (progress && progress->total > 0)
        percent = std::min(static_cast<double>(progress->done) / progress->total, 1.0) * 100;
    const auto& t = ui_.t();
    auto text = t("device.measuring", {{"percent", std::to_string(std::llround(percent)) + "%"}});
    if (const auto running = diagnostics.currentDevice(engine_, model_.id))
        text += " · " + DeviceNames::name(*running, t);
    return text;
}

QWidget* ModelSpeedLine::shownForm() const { return forms_ ? forms_->shown() : nullptr; }

std::string ModelSpeedLine::anchor(const std::string& part) const {
    return part + "." + std::string(rawValue(engine_)) + "." + model_.id;
}

void ModelSpeedLine::redraw() {
    if (forms_) {
        forms_->hide();
        forms_->deleteLater();
    }
    forms_ = new FirstThatFits;
    forms_->setFillWidth(true);
    forms_->addForm(form(true));
    forms_->addForm(form(false));
    layout()->addWidget(forms_);
}

QWidget* ModelSpeedLine::form(bool row) const {
    const bool measuring = models_.diagnostics().measuring(engine_, model_.id);
    const auto measured = speed();
    auto* shown = figure(measured, device(), measuring);
    auto* action = button(measured.has_value(), measuring);
    if (!row) {
        auto* column = speedColumn(6);
        column->layout()->addWidget(shown);
        column->layout()->addWidget(action);
        column->layout()->setAlignment(action, Qt::AlignLeading);
        return column;
    }
    auto* line = new QWidget;
    auto* layout = kit::bareRow(line, 8);
    layout->addWidget(shown, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    layout->addSpacing(8);
    layout->addWidget(action, 0, Qt::AlignVCenter);
    return line;
}

QWidget* ModelSpeedLine::figure(const std::optional<DeviceSpeed>& speed, EngineDevice device, bool measuring) const {
    const auto& t = ui_.t();
    const SkinColors& colours = SkinColors::current();
    if (measuring) {
        auto* view = uiAnchor(new QWidget, anchor("measuring"));
        auto* row = kit::bareRow(view, 6);
        row->addWidget(new Spinner(11, colours.accent), 0, Qt::AlignVCenter);
        row->addWidget(cardText(measuringText(), 12, kit::FontWeight::regular, colours.muted, false), 0,
                       Qt::AlignVCenter);
        view->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        return view;
    }
    if (!speed) {
        auto* view = uiAnchor(new QWidget, anchor("unmeasured"));
        auto* row = kit::bareRow(view, 6);
        row->addWidget(new DSSymbol("timer", 16, 2, colours.subtle), 0, Qt::AlignVCenter);
        row->addWidget(cardText(t("device.notMeasured"), 12, kit::FontWeight::regular, colours.subtle), 1,
                       Qt::AlignVCenter);
        return view;
    }
    if (speed->failed) {
        auto* label = new DSLabel({4}, t("device.failed", {{"device", DeviceNames::name(device, t)}}),
                                  "exclamationmark.triangle");
        label->setFont(kit::font(12));
        kit::setForeground(label, colours.muted);
        return uiAnchor(label, anchor("failed"));
    }
    return rated(*speed, device);
}

QWidget* ModelSpeedLine::rated(const DeviceSpeed& speed, EngineDevice device) const {
    const auto& t = ui_.t();
    const SkinColors& colours = SkinColors::current();
    const auto rating = SpeedRatings::of(engine_, speed.figure);
    auto* view = speedColumn(6);
    auto* line = uiAnchor(new QWidget, anchor("speed"));
    auto* row = kit::bareRow(line, 6);
    row->addWidget(
        uiAnchor(new DSSymbol("timer", 16, 2, color(rating)), anchor("rating." + std::string(rawValue(rating)))), 0,
        Qt::AlignVCenter);
    const auto sentence =
        t("device.speed." + std::string(rawValue(engine_)),
          {{"sec", SModelLine::seconds(ui_, speed.figure)}, {"device", DeviceNames::name(device, t)}});
    const auto date = DateText::withSkeleton(speed.at, u"yMMMd", tag(t.locale()));
    auto* text = cardText(sentence + " · " + t("device.measuredOn", {{"date", date}}), 12, kit::FontWeight::regular,
                          colours.muted);
    text->setObjectName("speed:text");
    row->addWidget(text, 1, Qt::AlignVCenter);
    view->layout()->addWidget(line);
    if (rating == SpeedRating::slow)
        view->layout()->addWidget(
            uiAnchor(cardText(t("device.slow"), 12, kit::FontWeight::medium, colours.dangerText), anchor("slow.text")));
    return view;
}

QWidget* ModelSpeedLine::button(bool result, bool measuring) const {
    ModelsState& models = models_;
    if (measuring) {
        auto* cancel = new DSButton({DSVariant::secondary, DSSize::sm, false}, ui_.t()("voice.cancel"));
        cancel->setObjectName("speed:cancel");
        cancel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        connect(cancel, &QAbstractButton::clicked, cancel, [&models] { models.diagnostics().cancel(); });
        return cancel;
    }
    auto* measure = uiAnchor(new DSButton({result ? DSVariant::ghost : DSVariant::secondary, DSSize::sm, false},
                                          ui_.t()(result ? "device.measureAgain" : "device.measure")),
                             anchor("measure"));
    measure->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(measure, &QAbstractButton::clicked, measure, [&models, model = model_] {
        auto& diagnostics = models.diagnostics();
        diagnostics.measure(diagnostics.targets({model}));
    });
    return measure;
}

}  // namespace tolvex
