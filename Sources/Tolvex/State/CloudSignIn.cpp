/*
 * Names a resolved provider for display, and starts the account sign-in by opening the account
 * page, bringing up the main window and then running the sign-in operation.
 */
#include "State/CloudSignIn.hpp"

#include "Kit/Base/KitContext.hpp"
#include "LanguageModels/ProviderChoice.hpp"
#include "State/AccountState.hpp"
#include "State/ServiceLinks.hpp"
#include "State/WorkspaceRoute.hpp"

namespace tolvex::CloudSignIn {

std::string sourceName(const KitContext& ui, std::string_view resolved) {
    if (needsCloudSignIn(resolved)) return ui.t()("ws.signInToUse");
    return std::string(resolved == "local" ? ModelSourceName::local : ModelSourceName::cloud);
}

void start(WorkspaceRoute& workspace, ServiceLinks& links, AccountState& account) {
    workspace.openSettings(SettingsSection::account, std::nullopt);
    links.mainWindowOpener();
    // An unset operation is skipped; the page is open by then either way.
    if (account.operations.signInWithAccount) account.operations.signInWithAccount();
}

}  // namespace tolvex::CloudSignIn
