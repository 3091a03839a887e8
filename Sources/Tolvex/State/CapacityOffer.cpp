/*
 * Turns a reported strain on this computer into a settings patch that moves the strained work to
 * the cloud, and carries the user's answer to that offer. The same patch decides both questions:
 * an empty one means there is nothing to offer, a filled one is what accepting saves. Strain lives
 * in the models state and the snooze and the refusal live in the settings, so no state is kept
 * here. Accepting needs a ready account and otherwise leads to the sign-in, leaving the strain in
 * place.
 */
#include "State/CapacityOffer.hpp"

#include <cmath>

#include "Cloud/CloudAccess.hpp"
#include "Interpreter/InterpreterModels.hpp"
#include "State/AccountState.hpp"
#include "State/CloudSignIn.hpp"
#include "State/InterfaceState.hpp"
#include "State/ModelsState.hpp"
#include "State/ServiceLinks.hpp"
#include "State/SettingsState.hpp"
#include "State/WorkspaceRoute.hpp"
#include "Text/Decimal.hpp"
#include "Text/InternetDate.hpp"

namespace tolvex::CapacityOffer {

namespace {

using Task = CapacityStrain::Task;

// The form in which a single feature's provider setting names the cloud: the prefix and the
// preset's id. The general apiProvider takes plain "cloud" instead and keeps the preset in a key
// of its own.
std::string cloudProvider() { return "cloud:" + std::string(CloudAccess::presetId); }

// Adds the steps' entries over one reading of the settings; an entry whose setting already reads its value is left
// out.
class PatchSteps {
public:
    // Copies the settings once, so that the steps of one patch compare against the same values
    // even though each adds to the patch.
    explicit PatchSteps(const SettingsState& settings)
        : all_(settings.store().all()), extra_(InterpreterModels::extraQuality(all_)) {}

    bool reads(const SettingsKeys::TextSetting& setting, std::string_view value) const {
        return SettingsStore::text(all_, setting) == value;
    }
    bool extra() const { return extra_; }
    const SettingsMap& all() const { return all_; }
    SettingsMap& patch() { return patch_; }

    // The interpreter's choice in the cloud; an entry the settings already hold as it is written is left out.
    void interpreter(bool extra) {
        // Compares the raw stored entries, so a key that is absent counts as different and is
        // written out.
        for (const auto& [key, value] : InterpreterModels::patch(true, extra)) {
            const auto held = all_.find(key);
            if (held == all_.end() || held->second != value) patch_[key] = value;
        }
    }

    // The interpreter's recognition first, then the dictation's.
    void recognition() {
        // Passing the current extra quality on keeps the user's choice; only the place of the work
        // changes.
        if (!InterpreterModels::isCloud(all_)) interpreter(extra_);
        if (!reads(SettingsKeys::dictationAsrProvider, "cloud")) patch_["dictationAsrProvider"] = "cloud";
    }

    void model() {
        // Whatever other provider is set gives way here, and the preset is written with it so that
        // the two entries agree.
        if (!reads(SettingsKeys::apiProvider, "cloud")) {
            patch_["apiProvider"] = "cloud";
            patch_["activeCloudPreset"] = std::string(CloudAccess::presetId);
        }
        // Only an explicit "local" is rewritten. A feature with another value keeps it, since its
        // work is not set to run on this computer.
        for (const auto& setting : {SettingsKeys::assistProvider, SettingsKeys::dictationProvider})
            if (reads(setting, "local")) patch_[std::string(setting.key)] = cloudProvider();
        if (reads(SettingsKeys::interpreterProvider, "local")) interpreter(extra_);
    }

private:
    // Declared before extra_, whose initializer reads it.
    const SettingsMap all_;
    const bool extra_;
    SettingsMap patch_;
};

// A snooze moment as written ("...Z", whole seconds), or as another program may have written it (a fraction, an
// offset).
std::optional<InternetDate::Date> snoozedUntil(const SettingsState& settings) {
    // Text that neither form can parse gives no moment, which counts as not snoozed.
    const auto text = settings.store().text(SettingsKeys::capacityOfferSnoozedUntil);
    if (text.empty()) return std::nullopt;
    if (auto moment = InternetDate::parse(text, false)) return moment;
    return InternetDate::parse(text, true);
}

}  // namespace

SettingsMap cloudPatch(const SettingsState& settings, const ModelsState& models, Task task) {
    PatchSteps steps(settings);
    switch (task) {
        case Task::memory:
            steps.model();
            // Recognition moves only when no model setting is left to move, so one accepted memory
            // offer moves one kind of work. If memory strains again afterwards, the model step
            // comes out empty and recognition is offered.
            if (steps.patch().empty()) steps.recognition();
            break;
        case Task::interpreter:
            // The settings can already say cloud while the translator still resolves to "local",
            // so both are asked. The step may then add nothing, and no offer follows.
            if (!InterpreterModels::isCloud(steps.all()) || models.translator().interpreterProvider() == "local")
                steps.interpreter(steps.extra());
            break;
        case Task::recognition:
            steps.recognition();
            break;
        case Task::voice:
            // With speech on and extra quality off, the voice moves by switching the cloud
            // interpreter to extra quality. When that is already on, the patch stays empty.
            if (SettingsStore::flag(steps.all(), SettingsKeys::interpreterTtsEnabled) && !steps.extra())
                steps.interpreter(true);
            break;
        case Task::translation:
            steps.model();
            break;
    }
    return steps.patch();
}

std::optional<CapacityStrain> offer(const SettingsState& settings, const ModelsState& models, Clock& clock) {
    const auto& strain = models.capacityStrain();
    if (!strain) return std::nullopt;
    if (!settings.store().flag(SettingsKeys::capacityOffers)) return std::nullopt;
    // The comparison is strict: at the very second the snooze names, the offer is due again.
    if (const auto until = snoozedUntil(settings); until && *until > clock.date()) return std::nullopt;
    if (cloudPatch(settings, models, strain->task).empty()) return std::nullopt;
    return strain;
}

void accept(SettingsState& settings, ModelsState& models, WorkspaceRoute& workspace, ServiceLinks& links,
            AccountState& account) {
    // Held by value, so the steps below keep working on one strain even if the stored one changes
    // meanwhile.
    const std::optional<CapacityStrain> strain = models.capacityStrain();
    if (!strain) return;
    // Moved without an account the work could only fail: the sign-in comes first, and the offer stays until then.
    if (!CloudAccess::isReady()) {
        CloudSignIn::start(workspace, links, account);
        return;
    }
    // An empty patch saves nothing, yet the strain is still cleared below, so the offer goes away
    // either way.
    if (const auto patch = cloudPatch(settings, models, strain->task); !patch.empty()) settings.save(patch);
    LocalCapacity::shared().reset(strain->task);
    models.capacityStrain.set(std::nullopt);
}

void snooze(SettingsState& settings, Clock& clock) {
    // Written in whole seconds, the form snoozedUntil tries first: a snooze at
    // 2026-03-01T14:05:09Z stores 2026-03-08T14:05:09Z.
    settings.save({{std::string(snoozedKey), InternetDate::format(clock.date() + snoozeFor, false)}});
}

void never(SettingsState& settings) { settings.save({{std::string(offersKey), false}}); }

std::string figureText(const InterfaceState& ui, const CapacityStrain& strain) {
    switch (strain.task) {
        case Task::interpreter:
        case Task::recognition:
        case Task::voice:
            return ui.decimal(strain.figure, 1, 1);
        case Task::translation:
            // Halves round away from zero, so 2.5 shows as 3.
            return std::to_string(std::llround(strain.figure));
        case Task::memory:
            break;
    }
    return {};
}

Texts texts(const InterfaceState& ui, const CapacityStrain& strain) {
    const std::string task(rawValue(strain.task));
    // The task's raw name completes both text keys, so each task needs a title and a body text.
    // For memory the figure passed in is empty.
    return {.title = ui.t()("cap.title." + task),
            .figure = ui.t()("cap.body." + task, {{"figure", figureText(ui, strain)}})};
}

std::string line(const CapacityStrain& strain) {
    return "[capacity] " + std::string(rawValue(strain.task)) + " strains: " + text::fixedDecimal(strain.figure, 2) +
           "\n";
}

}  // namespace tolvex::CapacityOffer
