#include "PageKit/SModelLine.hpp"

#include "Localization/DateText.hpp"
#include "Localization/NumberFormatter.hpp"
#include "ModelFiles/DeviceNames.hpp"
#include "ModelFiles/ModelDevicePolicy.hpp"
#include "State/AppState.hpp"

namespace tolvex::SModelLine {

namespace {

std::string modelId(const AppState& state, ModelEngine engine) {
    switch (engine) {
        case ModelEngine::translation:
            return state.models()
                .localModels()
                .catalog()
                .model(state.settings().store().text(SettingsKeys::localLlmModel))
                .id;
        case ModelEngine::recognition:
            return state.models().whisperModels().modelId();
        case ModelEngine::voice:
            return std::string(Supertonic::modelId);
    }
    return "";
}

// The app state's status of the current local language model; none when it has none.
const LocalLlmStatus* currentLocalStatus(const AppState& state) {
    const auto entry = state.models().localStatus().find(modelId(state, ModelEngine::translation));
    return entry == state.models().localStatus().end() ? nullptr : &entry->second;
}

// The number with exactly `digits` fraction digits in the interface language; empty when it cannot be written.
std::string fixed(const KitContext& ui, double value, int digits) {
    NumberFormatter formatter(tag(ui.t().locale()), NumberFormatter::Style::plain);
    formatter.fractionDigits(digits, digits);
    return formatter.format(value).value_or("");
}

}  // namespace

ModelDiagnostics::Model model(const AppState& state, ModelEngine engine) {
    return {engine, modelId(state, engine), ModelDiagnostics::name(engine, state.ui().t()),
            state.models().modelDevices().options()};
}

std::int64_t bytes(const AppState& state, ModelEngine engine) {
    switch (engine) {
        case ModelEngine::translation: {
            const auto* status = currentLocalStatus(state);
            if (status != nullptr && status->installed) return status->sizeOnDisk;
            return state.models().localModels().catalog().model(modelId(state, engine)).approxBytes;
        }
        case ModelEngine::recognition: {
            const auto& status = state.models().whisperStatus();
            return status.installed ? status.sizeOnDisk : status.total;
        }
        case ModelEngine::voice: {
            const auto& status = state.models().supertonicStatus();
            return status.installed ? status.sizeOnDisk : status.total;
        }
    }
    return 0;
}

bool installed(const AppState& state, ModelEngine engine) {
    switch (engine) {
        case ModelEngine::translation: {
            const auto* status = currentLocalStatus(state);
            return status != nullptr && status->installed;
        }
        case ModelEngine::recognition:
            return state.models().whisperStatus().installed;
        case ModelEngine::voice:
            return state.models().supertonicStatus().installed;
    }
    return false;
}

std::optional<std::int64_t> paused(const AppState& state, ModelEngine engine) {
    const auto unfinished = [](const auto& status) {
        return status.installed || status.downloading ? std::nullopt : status.paused;
    };
    switch (engine) {
        case ModelEngine::translation: {
            const auto* status = currentLocalStatus(state);
            return status != nullptr ? unfinished(*status) : std::nullopt;
        }
        case ModelEngine::recognition:
            return unfinished(state.models().whisperStatus());
        case ModelEngine::voice:
            return unfinished(state.models().supertonicStatus());
    }
    return std::nullopt;
}

std::string gb(const KitContext& ui, std::int64_t bytes) {
    return ui.t()("local.gb", {{"n", fixed(ui, static_cast<double>(bytes) / 1e9, 1)}});
}

std::optional<DeviceSpeed> speed(const AppState& state, ModelEngine engine) {
    const auto id = modelId(state, engine);
    const auto choice = state.models().modelDevices().choice(engine, id);
    return state.models().deviceSpeeds().of(engine, id, choice.device);
}

std::string seconds(const KitContext& ui, double figure) {
    return fixed(ui, DeviceFigures::rounded(figure), DeviceFigures::decimals(figure));
}

std::string meta(const AppState& state, ModelEngine engine, bool speedOnly) {
    auto line = gb(state.ui(), bytes(state, engine));
    const auto measured = speed(state, engine);
    if (!measured || measured->failed) return line;
    const auto& t = state.ui().t();
    line += " · " + t("s.mo.speed." + std::string(rawValue(engine)), {{"sec", seconds(state.ui(), measured->figure)}});
    if (!speedOnly) {
        line += " · " + t("s.mo.measured", {{"date", DateText::dayMonth(measured->at, tag(t.locale()))}});
    }
    return line;
}

}  // namespace tolvex::SModelLine
