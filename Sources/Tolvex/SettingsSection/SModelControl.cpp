/*
 * Builds the controls beside one installed model and ties each of them to the settings of that
 * model's engine. The constructor puts the parts in a row; the device and idle menus each pair a
 * getter that reads the draft with a setter that writes one key to it, while the last menu works
 * on the model's diagnostics and on the caller's delete request. Their functions refer to the
 * state objects directly and not to this widget, so those objects must outlive the menus.
 */
#include "SettingsSection/SModelControl.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Kit/A/ADropdown.hpp"
#include "Kit/A/AIconButton.hpp"
#include "Kit/Base/KitAccessible.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Popups/AMenu.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "ModelFiles/ModelDeviceResolver.hpp"
#include "PageKit/SChoices.hpp"
#include "PageKit/SModelLine.hpp"
#include "PageKit/SModelStatus.hpp"
#include "State/InterfaceState.hpp"
#include "State/ModelsState.hpp"
#include "State/SettingsDraft.hpp"

namespace tolvex {

namespace {

constexpr int controlSpacing = 8;
constexpr int idleSpacing = 3;
constexpr double idleCaptionSize = 11;
constexpr double moreMenuWidth = 220;
constexpr double moreIconSize = 16;

// Ends the anchor names below: the prefix tells the menus of one model apart, the engine the same
// menu of different models.
std::string engineName(ModelEngine engine) { return std::string(rawValue(engine)); }

}  // namespace

SModelControl::SModelControl(const InterfaceState& ui, ModelsState& models, SettingsState& settings,
                             SettingsDraft& draft, Model model, std::function<void()> askDelete, QWidget* parent)
    : QWidget(parent), ui_(ui), models_(models), settings_(settings), draft_(draft), model_(std::move(model)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(controlSpacing);
    if (models_.modelDevices().options().size() > 1) row->addWidget(deviceMenu(), 0, Qt::AlignVCenter);
    // Here and below the engine comes from `model_`, because the `model` parameter has already
    // been moved from.
    row->addWidget(new SModelStatus(ui_, models_, settings_, model_.engine), 0, Qt::AlignVCenter);
    row->addWidget(idleMenu(), 0, Qt::AlignVCenter);
    row->addWidget(moreMenu(std::move(askDelete)), 0, Qt::AlignVCenter);
    // The fixed width policy keeps the controls at their size hint, so they neither stretch nor
    // shrink with the row.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

// Asks for the choice under DeviceSetting::automatic whatever the user has set, so the entry tells
// what automatic would give even while a fixed device is selected. Any result other than the GPU
// is named as the processor.
std::string SModelControl::automaticTitle(const KitContext& ui, const ModelsState& models,
                                          const SettingsState& settings, ModelEngine engine) {
    const auto model = SModelLine::model(ui, models, settings, engine);
    const auto choice = models.modelDevices().choice(engine, model.id, DeviceSetting::automatic);
    return ui.t()(choice.device == EngineDevice::gpu ? "s.mo.gpu" : "device.processor");
}

// Offers the automatic choice first, then one entry per device that pins the model to it. An
// entry's value is what the draft stores: "auto" or the device's raw value. With two devices the
// list holds five items: header, automatic, separator and the two devices.
QWidget* SModelControl::deviceMenu() const {
    const auto& t = ui_.t();
    const std::string key(ModelEngines::settingKey(model_.engine));
    const std::string title = t("s.mo.device", {{"name", model_.title}});
    std::vector<DSOption<std::string>> options{
        DSOption<std::string>::header(title),
        DSOption<std::string>::item("auto", automaticTitle(ui_, models_, settings_, model_.engine)),
        DSOption<std::string>::separator(),
    };
    for (const EngineDevice device : models_.modelDevices().options()) {
        const bool gpu = device == EngineDevice::gpu;
        options.push_back(DSOption<std::string>::item(
            std::string(rawValue(device)), t(gpu ? "s.mo.gpu" : "device.processor") + " · " + t("s.mo.always")));
    }
    // Capturing this local reference by reference binds the lambdas to the draft itself, so they
    // stay valid after the function returns.
    SettingsDraft& draft = draft_;
    // The getter goes through deviceSetting and the setter through settingKey, so the menu shows
    // what was picked only while both stand for the same setting of the engine.
    auto* menu = new ADropdown<std::string>(
        {[&draft, engine = model_.engine] { return draft.text(ModelEngines::deviceSetting(engine)); },
         [&draft, key](const std::string& value) { draft.setText(key, value); }},
        std::move(options), std::nullopt, title);
    return uiAnchor(menu, "device." + engineName(model_.engine));
}

// Returns the column of caption and menu, while the anchor and the spoken name belong to the menu
// inside it.
QWidget* SModelControl::idleMenu() const {
    const auto& t = ui_.t();
    const std::string title = t("s.mo.unload", {{"name", model_.title}});
    auto options = SChoices::idle(t, model_.idleChoices);
    // The header goes in front after SChoices::idle has made the list, so the choices themselves
    // keep their order.
    options.insert(options.begin(), DSOption<std::int64_t>::header(title));
    SettingsDraft& draft = draft_;
    // Setting and key are captured by value, so neither function reaches back into `model_`. The
    // values are minutes.
    auto* menu = new ADropdown<std::int64_t>(
        {[&draft, idle = model_.idle] { return draft.integer(idle); },
         [&draft, key = std::string(model_.idle.key)](const std::int64_t& minutes) { draft.setInt(key, minutes); }},
        std::move(options), std::nullopt, title);
    uiAnchor(menu, "idle." + engineName(model_.engine));

    auto* column = new QWidget;
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(idleSpacing);
    auto* caption = new KitLabel(t("s.mo.inMemory"));
    caption->setFont(kit::font(idleCaptionSize));
    caption->setColour(A::subtle);
    caption->setAlignment(Qt::AlignHCenter);
    stack->addWidget(caption, 0, Qt::AlignHCenter);
    stack->addWidget(menu, 0, Qt::AlignHCenter);
    // The caption only says what the menu's own spoken name says already.
    kit::readAs(*column, "idleColumn", {.children = [menu](const QWidget&) { return QList<QWidget*>{menu}; }});
    return column;
}

// Returns a menu with an icon as its face. What it offers depends on whether the model has a
// measurement that succeeded: with one there are two entries, without one only the deletion.
QWidget* SModelControl::moreMenu(std::function<void()> askDelete) const {
    auto* label = new AIconButton("more", moreIconSize, {30, true, false});
    // The icon button is only the face of the menu. Letting the mouse through and refusing focus
    // keeps it from acting as a second button on top of the AMenu.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setFocusPolicy(Qt::NoFocus);
    const InterfaceState& ui = ui_;
    ModelsState& models = models_;
    SettingsState& settings = settings_;
    const ModelEngine engine = model_.engine;
    // A function instead of a finished list, so each call reads the language and the measurement
    // as they are then.
    auto entries = [&ui, &models, &settings, engine, askDelete = std::move(askDelete)] {
        const auto& t = ui.t();
        std::vector<AMenuEntry> entries;
        // Only a model measured before can be measured again; until then the row's own button offers the first
        // measurement.
        if (const auto speed = SModelLine::speed(models, settings, engine); speed && !speed->failed)
            entries.push_back({.id = 0,
                               .title = t("device.measureAgain"),
                               .icon = "speedometer",
                               .action = [&ui, &models, &settings, engine] {
                                   // The model is looked up when the entry is chosen, so the
                                   // measurement is aimed at the engine's model of that moment and
                                   // not at the one shown when the menu was made.
                                   auto& diagnostics = models.diagnostics();
                                   diagnostics.measure(
                                       diagnostics.targets({SModelLine::model(ui, models, settings, engine)}));
                               }});
        // Runs the caller's request and deletes nothing itself; SModels passes a function that
        // sets its confirmation prompt. `askDelete` is copied and not moved, so a later call of
        // this function still has it.
        entries.push_back(
            {.id = 1, .title = t("s.mo.delete"), .icon = "trash", .destructive = true, .action = askDelete});
        return entries;
    };
    auto* more = uiAnchor(new AMenu(std::move(entries), label, moreMenuWidth), "more." + engineName(engine));
    more->setAccessibleName(QString::fromStdString(ui_.t()("s.mo.more", {{"name", model_.title}})));
    more->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return more;
}

}  // namespace tolvex
