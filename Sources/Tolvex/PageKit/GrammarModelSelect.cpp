/*
 * Resolves one provider setting to the row its picker shows and to whether that row can run. Each
 * call builds a LocalModelChoice anew from the held references, so no answer is cached here.
 * unfitReason starts from shownValue, so both judge the same row.
 */
#include "PageKit/GrammarModelSelect.hpp"

#include "Cloud/CloudAccess.hpp"
#include "LanguageModels/ProviderChoice.hpp"
#include "PageKit/LocalModelChoice.hpp"
#include "PageKit/SChoices.hpp"
#include "State/AppState.hpp"

namespace tolvex {

GrammarModelSelect::GrammarModelSelect(const AppState& state, const SettingsMap& values,
                                       const SettingsKeys::TextSetting& setting)
    : state_(state), values_(values), setting_(setting) {}

bool GrammarModelSelect::needsInstruct() const { return setting_.key != SettingsKeys::interpreterProvider.key; }

std::string GrammarModelSelect::shownValue() const {
    const LocalModelChoice local(state_, values_);
    const bool usable = !needsInstruct() || local.instruct();
    // Any answer other than "local" is shown as the single cloud row, whichever provider the
    // stored value names.
    const auto resolved = resolveProvider(SChoices::provider(values_, setting_), values_, local.ready(), usable, true);
    if (resolved == "local") return "local";
    return std::string(cloudPresetPrefix) + std::string(CloudAccess::presetId);
}

std::vector<DSOption<std::string>> GrammarModelSelect::options() const {
    const LocalModelChoice local(state_, values_);
    std::optional<std::string> note;
    // The download comes first: a model that is neither downloaded nor an instruct model gets the
    // download note. Any note also disables the row.
    if (!local.ready())
        note = state_.ui().t()("textTr.notDownloaded");
    else if (needsInstruct() && !local.instruct())
        note = state_.ui().t()("settings.assistNoGrammar");
    return {localRow("local", note, !note),
            DSOption<std::string>::item(std::string(cloudPresetPrefix) + std::string(CloudAccess::presetId),
                                        std::string(ModelSourceName::cloud))};
}

bool GrammarModelSelect::fits() const { return !unfitReason(); }

std::optional<std::string> GrammarModelSelect::unfitReason() const {
    if (shownValue() != "local")
        return CloudAccess::isReady() ? std::nullopt : std::optional<std::string>("s.as.offCloud");
    // The same two checks in the same order as in options, so this reason agrees with the note on
    // the local row.
    const LocalModelChoice local(state_, values_);
    if (!local.ready()) return "s.as.offDownload";
    if (needsInstruct() && !local.instruct()) return "s.as.offModel";
    return std::nullopt;
}

}  // namespace tolvex
