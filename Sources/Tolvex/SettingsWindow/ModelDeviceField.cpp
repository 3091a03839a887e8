/*
 * Draws the device choice of one engine and draws it anew when the diagnostics or the language
 * change. The select is bound to the draft by a reading and a writing closure, so the choice lives
 * in the draft and a redraw does not lose it.
 */
#include "SettingsWindow/ModelDeviceField.hpp"

#include <QVBoxLayout>

#include <algorithm>
#include <vector>

#include "Kit/Base/UIAnchor.hpp"
#include "Kit/DS/DSSelect.hpp"
#include "ModelFiles/DeviceNames.hpp"
#include "ModelFiles/ModelDeviceResolver.hpp"
#include "SettingsWindow/SettingsField.hpp"
#include "State/InterfaceState.hpp"
#include "State/ModelDiagnostics.hpp"
#include "State/ModelsState.hpp"
#include "State/SettingsDraft.hpp"

namespace tolvex {

ModelDeviceField::ModelDeviceField(const InterfaceState& ui, const ModelsState& models, SettingsDraft& draft,
                                   ModelEngine engine, std::optional<std::string> model, QWidget* parent)
    : QWidget(parent), ui_(ui), models_(models), draft_(draft), engine_(engine), model_(std::move(model)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    connect(&models_.diagnostics(), &ModelDiagnostics::versionChanged, this, &ModelDeviceField::redraw);
    ui_.texts.onChange(this, &ModelDeviceField::redraw);
    redraw();
}

EngineDevice ModelDeviceField::automaticDevice() const {
    // Asks for the automatic setting whatever the draft holds, because the entry has to name the
    // automatic pick even while a fixed device is chosen.
    if (model_) return models_.modelDevices().choice(engine_, *model_, DeviceSetting::automatic).device;
    const auto options = models_.modelDevices().options();
    const bool gpu = std::find(options.begin(), options.end(), EngineDevice::gpu) != options.end();
    return gpu ? EngineDevice::gpu : EngineDevice::cpu;
}

void ModelDeviceField::redraw() {
    // takeAt() hands over the layout item but does not free the widget in it, so both are released
    // here. This comes before the device count is checked, so no old select is left when too few
    // devices remain.
    while (auto* item = layout()->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    const auto devices = models_.modelDevices().options();
    // With a single device, the automatic entry and the device's own entry would mean the same
    // thing.
    setVisible(devices.size() >= 2);
    if (devices.size() < 2) return;
    const auto& t = ui_.t();
    std::vector<DSOption<std::string>> options{
        DSOption<std::string>::item("auto", t("device.auto", {{"device", DeviceNames::name(automaticDevice(), t)}}))};
    // The option's value is the raw device name, which goes into the draft; the translated name is
    // only shown, so a change of language leaves the stored choice valid.
    for (const EngineDevice device : devices)
        options.push_back(DSOption<std::string>::item(std::string(rawValue(device)), DeviceNames::name(device, t)));
    SettingsDraft& draft = draft_;
    const std::string key(ModelEngines::settingKey(engine_));
    // The closures take the draft, the engine and the key instead of this field. The draft must
    // outlive the select.
    auto* select = new DSSelect<std::string>(
        {[&draft, engine = engine_] { return draft.text(ModelEngines::deviceSetting(engine)); },
         [&draft, key](const std::string& value) { draft.setText(key, value); }},
        std::move(options), DSSize::md);
    select->setMaximumWidth(360);
    const char* hint = engine_ == ModelEngine::voice ? "device.hintVoice" : "device.hint";
    // The select names itself after its choice: the field carries the engine's anchor.
    layout()->addWidget(uiAnchor(new SettingsField(t("device.runsOn"), t(hint), nullptr, select),
                                 "device." + std::string(rawValue(engine_))));
}

}  // namespace tolvex
