#include "SettingsSection/DataErase.hpp"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "App/AppData.hpp"
#include "App/AppPaths.hpp"
#include "Concurrency/DroppedTasks.hpp"
#include "Concurrency/MainQueue.hpp"
#include "Concurrency/Task.hpp"
#include "Dictation/DictationService.hpp"
#include "InlineAssist/InlineAssistService.hpp"
#include "InterpreterService/InterpreterService.hpp"
#include "Kit/A/AAlert.hpp"
#include "Kit/Base/KitContext.hpp"
#include "ModelFiles/LocalLlmModelManager.hpp"
#include "Processes/Subprocess.hpp"
#include "Settings/KeychainSecrets.hpp"
#include "SettingsSection/DataCard.hpp"
#include "State/AccountSession.hpp"
#include "State/AccountState.hpp"
#include "State/ServiceLinks.hpp"

namespace tolvex::DataErase {

namespace {

bool confirmed(const KitContext& ui) {
    const auto& t = ui.t();
    AAlert alert;
    alert.alertStyle = AAlert::Style::critical;
    alert.messageText = t("settings.data.confirmTitle");
    alert.informativeText = t("settings.data.confirmText");
    alert.buttons = {{t("settings.data.confirmButton"), true}, {t("common.cancel")}};
    alert.cancelTitle = t("common.cancel");
    return alert.runModal() == AAlert::firstButtonReturn;
}

void stopWork(ServiceLinks& links) {
    if (links.interpreter()) links.interpreter()->stop();
    if (links.dictation()) links.dictation()->cancel();
    if (links.inlineAssist()) links.inlineAssist()->stop();
    Subprocess::terminateAll();
}

// The keyring items, the folders and the partial files of stopped downloads (`parts`, which a development build's
// models folder may keep outside the folders), on any thread: every failure on the way is passed over, whatever can
// go goes. A sign-out the service has not heard of yet stays in the outbox, so that a later start still ends that
// session there. Answers the places that stayed.
std::vector<std::string> removeEverything(PendingReleases& releases, const std::vector<std::filesystem::path>& parts) {
    for (const auto service :
         {KeychainSecrets::apiKeysService, KeychainSecrets::settingsService, KeychainSecrets::accountService})
        KeychainSecrets(service).removeAll();
    if (releases.all().empty()) KeychainSecrets(KeychainSecrets::releaseService).removeAll();
    RetiredEngine::remove(ModelPaths::models(), AppPaths::support() / "models", false);
    auto failed = AppData::deleteAll(DataCard::locations(), std::string(DataCard::defaultsDomain));
    // The entry itself goes, a link and never what it points to.
    for (const auto& part : parts) {
        std::error_code ignored;
        std::filesystem::remove(part, ignored);
    }
    return failed;
}

// Lists what stayed, then ends the app; not the ordinary quit, which would write the settings and window states that
// were just removed.
void endAfterErasing(const std::string& failedTitle, const std::vector<std::string>& failed) {
    if (!failed.empty()) {
        std::string paths;
        for (const auto& path : failed) paths += (paths.empty() ? "" : "\n") + path;
        AAlert alert;
        alert.alertStyle = AAlert::Style::warning;
        alert.messageText = failedTitle;
        alert.informativeText = paths;
        alert.runModal();
    }
    std::fflush(nullptr);
    ::_exit(0);
}

// Off the main thread: thousands of session files or a locked keyring must not freeze the erasing page. Nothing
// waits for the work; the app ends once it is done.
void eraseAfterSigningOut(const KitContext& ui, const ModelsState& models, AccountState& account) {
    droppedTasks::keep(
        Task<void>::spawn([main = MainQueue::shared(), title = ui.t()("settings.data.failed"),
                           releases = &account.pendingReleases(), parts = DataCard::partialFiles(models)] {
            auto failed = removeEverything(*releases, parts);
            main->post([title, failed = std::move(failed)] { endAfterErasing(title, failed); });
        }));
}

}  // namespace

void confirmAndDelete(const KitContext& ui, const ModelsState& models, ServiceLinks& links, AccountState& account,
                      std::function<void(bool)> deleting) {
    if (!confirmed(ui)) return;
    stopWork(links);
    deleting(true);
    // The session ends on the service first, else it would stay valid there and this computer linked; a logout that
    // cannot reach the service waits in the outbox, as any sign-out's does.
    account.session().signOutOfAccount([&ui, &models, &account] { eraseAfterSigningOut(ui, models, account); });
}

}  // namespace tolvex::DataErase
