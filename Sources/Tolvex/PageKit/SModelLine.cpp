/*
 * Answers questions about an engine's current local model: which one it is, its size, its state
 * and its speed, and joins some of that into one line of text. The functions keep no state and
 * read the models and settings on each call. modelId() decides which model is meant, and the
 * status, speed and catalogue lookups for translation go through it, so they speak of the same
 * model. meta() is the last step and builds on bytes(), speed() and seconds().
 */
#include "PageKit/SModelLine.hpp"

#include "Kit/Base/KitContext.hpp"
#include "Localization/DateText.hpp"
#include "Localization/NumberFormatter.hpp"
#include "ModelFiles/DeviceNames.hpp"
#include "ModelFiles/ModelDevicePolicy.hpp"
#include "State/ModelsState.hpp"
#include "State/SettingsState.hpp"

namespace tolvex::SModelLine {

namespace {

std::string modelId(const ModelsState& models, const SettingsState& settings, ModelEngine engine) {
    switch (engine) {
        case ModelEngine::translation:
            // The stored id goes through the catalogue and the id of the model it returns is used,
            // so lookups by this key work with a catalogue id instead of the raw setting.
            return models.localModels().catalog().model(settings.store().text(SettingsKeys::localLlmModel)).id;
        case ModelEngine::recognition:
            return models.whisperModels().modelId();
        case ModelEngine::voice:
            return std::string(Supertonic::modelId);
    }
    return "";
}

// The models' status of the current local language model; none when it has none.
const LocalLlmStatus* currentLocalStatus(const ModelsState& models, const SettingsState& settings) {
    // The pointer leads into the models' own status map. Callers here use it at once and do not
    // keep it.
    const auto entry = models.localStatus().find(modelId(models, settings, ModelEngine::translation));
    return entry == models.localStatus().end() ? nullptr : &entry->second;
}

// The number with exactly `digits` fraction digits in the interface language; empty when it cannot be written.
std::string fixed(const KitContext& ui, double value, int digits) {
    NumberFormatter formatter(tag(ui.t().locale()), NumberFormatter::Style::plain);
    // The same number as minimum and maximum keeps trailing zeros: 3 with one digit is written
    // with a zero after the separator.
    formatter.fractionDigits(digits, digits);
    return formatter.format(value).value_or("");
}

}  // namespace

ModelDiagnostics::Model model(const KitContext& ui, const ModelsState& models, const SettingsState& settings,
                              ModelEngine engine) {
    return {engine, modelId(models, settings, engine), ModelDiagnostics::name(engine, ui.t()),
            models.modelDevices().options()};
}

std::int64_t bytes(const ModelsState& models, const SettingsState& settings, ModelEngine engine) {
    switch (engine) {
        case ModelEngine::translation: {
            const auto* status = currentLocalStatus(models, settings);
            // A translation model that is not installed, or has no status yet, falls back to the
            // catalogue's approximate size; the other two engines take the total from their
            // status.
            if (status != nullptr && status->installed) return status->sizeOnDisk;
            return models.localModels().catalog().model(modelId(models, settings, engine)).approxBytes;
        }
        case ModelEngine::recognition: {
            const auto& status = models.whisperStatus();
            return status.installed ? status.sizeOnDisk : status.total;
        }
        case ModelEngine::voice: {
            const auto& status = models.supertonicStatus();
            return status.installed ? status.sizeOnDisk : status.total;
        }
    }
    return 0;
}

bool installed(const ModelsState& models, const SettingsState& settings, ModelEngine engine) {
    switch (engine) {
        case ModelEngine::translation: {
            const auto* status = currentLocalStatus(models, settings);
            return status != nullptr && status->installed;
        }
        case ModelEngine::recognition:
            return models.whisperStatus().installed;
        case ModelEngine::voice:
            return models.supertonicStatus().installed;
    }
    return false;
}

std::optional<std::int64_t> paused(const ModelsState& models, const SettingsState& settings, ModelEngine engine) {
    // Generic because the engines' status types differ; it needs just `installed`, `downloading`
    // and `paused`. Leftover bytes are withheld while either flag is set, so a running download is
    // not taken for a stopped one.
    const auto unfinished = [](const auto& status) {
        return status.installed || status.downloading ? std::nullopt : status.paused;
    };
    switch (engine) {
        case ModelEngine::translation: {
            const auto* status = currentLocalStatus(models, settings);
            return status != nullptr ? unfinished(*status) : std::nullopt;
        }
        case ModelEngine::recognition:
            return unfinished(models.whisperStatus());
        case ModelEngine::voice:
            return unfinished(models.supertonicStatus());
    }
    return std::nullopt;
}

std::string gb(const KitContext& ui, std::int64_t bytes) {
    // Decimal gigabytes, not 1024-based: 2,500,000,000 bytes are 2.5. The cast comes before the
    // division so that the fraction is kept.
    return ui.t()("local.gb", {{"n", fixed(ui, static_cast<double>(bytes) / 1e9, 1)}});
}

std::optional<DeviceSpeed> speed(const ModelsState& models, const SettingsState& settings, ModelEngine engine) {
    const auto id = modelId(models, settings, engine);
    // Speeds are stored per device, so the device has to be settled before the record can be
    // looked up.
    const auto choice = models.modelDevices().choice(engine, id);
    return models.deviceSpeeds().of(engine, id, choice.device);
}

std::string seconds(const KitContext& ui, double figure) {
    // The size of the figure sets its precision: 0.456 is written with two digits as 0.46, 4.56
    // with one as 4.6, and 45.6 with none as 46, each in the interface language's form.
    return fixed(ui, DeviceFigures::rounded(figure), DeviceFigures::decimals(figure));
}

std::string meta(const KitContext& ui, const ModelsState& models, const SettingsState& settings, ModelEngine engine,
                 bool speedOnly) {
    auto line = gb(ui, bytes(models, settings, engine));
    const auto measured = speed(models, settings, engine);
    // speed() also returns failed measurements, whose figure must not be shown; the line then ends
    // after the size.
    if (!measured || measured->failed) return line;
    const auto& t = ui.t();
    line += " · " + t("s.mo.speed." + std::string(rawValue(engine)), {{"sec", seconds(ui, measured->figure)}});
    if (!speedOnly) {
        line += " · " + t("s.mo.measured", {{"date", DateText::dayMonth(measured->at, tag(t.locale()))}});
    }
    return line;
}

}  // namespace tolvex::SModelLine
