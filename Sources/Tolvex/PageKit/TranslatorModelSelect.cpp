#include "PageKit/TranslatorModelSelect.hpp"

#include <optional>

#include "Cloud/CloudAccess.hpp"
#include "LanguageModels/ProviderChoice.hpp"
#include "PageKit/LocalModelChoice.hpp"
#include "State/AppState.hpp"
#include "State/SettingsDraft.hpp"

namespace tolvex {

namespace {

std::string makerCloud() { return std::string(cloudPresetPrefix) + std::string(CloudAccess::presetId); }

}  // namespace

TranslatorModelSelect::TranslatorModelSelect(const AppState& state, const SettingsMap& values)
    : state_(state), values_(values) {}

std::vector<DSOption<std::string>> TranslatorModelSelect::options() const {
    const bool ready = LocalModelChoice(state_, values_).ready();
    const auto note = ready ? std::nullopt : std::optional<std::string>(state_.ui().t()("textTr.notDownloaded"));
    return {localRow("local", note, false),
            DSOption<std::string>::item(makerCloud(), std::string(ModelSourceName::cloud))};
}

std::string TranslatorModelSelect::shownValue() const {
    return makerCloudSelected(values_) ? makerCloud() : std::string("local");
}

void TranslatorModelSelect::choose(SettingsDraft& draft, const std::string& value) {
    if (value == "local") {
        draft.setText("apiProvider", "local");
        return;
    }
    draft.setText("apiProvider", "cloud");
    draft.setText("activeCloudPreset", std::string(CloudAccess::presetId));
}

}  // namespace tolvex
