#pragma once

#include <string>
#include <string_view>

namespace tolvex {
class AccountState;
class KitContext;
class ServiceLinks;
class WorkspaceRoute;
}  // namespace tolvex

// How a place that shows where the work runs names a resolved provider, and the one click that starts the sign-in
// the cloud waits for. Main thread only.
namespace tolvex::CloudSignIn {

// "Tolvex Offline" for "local"; for "cloud", "Tolvex Cloud" while signed in, else the words that ask for the sign-in.
std::string sourceName(const KitContext& ui, std::string_view resolved);
// Opens the account page and starts the sign-in there, so its progress and outcome show where they always do.
void start(WorkspaceRoute& workspace, ServiceLinks& links, AccountState& account);

}  // namespace tolvex::CloudSignIn
