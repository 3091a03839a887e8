#include "State/CloudSignIn.hpp"

#include "LanguageModels/ProviderChoice.hpp"
#include "State/AppState.hpp"

namespace tolvex::CloudSignIn {

std::string sourceName(const AppState& state, std::string_view resolved) {
    if (needsCloudSignIn(resolved)) return state.ui().t()("ws.signInToUse");
    return std::string(resolved == "local" ? ModelSourceName::local : ModelSourceName::cloud);
}

void start(AppState& state) {
    state.workspace().openSettings(SettingsSection::account, std::nullopt);
    state.links().mainWindowOpener();
    if (state.accountOperations.signInWithAccount) state.accountOperations.signInWithAccount();
}

}  // namespace tolvex::CloudSignIn
