#pragma once

#include <functional>

namespace tolvex {

class AccountState;
class KitContext;
class ModelsState;
class ServiceLinks;

// Erasing everything the app keeps on this machine, after the user confirms: the live work is stopped, the account
// is signed out on the service (its logout queued in the sign-out outbox when the service cannot be reached), then
// the app's keyring items and the account go, the outbox too unless it still holds a logout to send, then its data,
// log and cache folders, its window states and the partial files of stopped model downloads wherever the models
// folder lies; a place that stays is named in an alert, and the process ends with status 0 whatever failed. What
// other programs keep, in the keyring too, is left alone. There is no undo.
namespace DataErase {

// Asks first; a cancel leaves everything as it was and never calls `deleting`. Once confirmed, `deleting(true)` is
// called before the removal starts (a turn later, on the main thread) and the app never returns to its work.
void confirmAndDelete(const KitContext& ui, const ModelsState& models, ServiceLinks& links, AccountState& account,
                      std::function<void(bool)> deleting);

}  // namespace DataErase

}  // namespace tolvex
