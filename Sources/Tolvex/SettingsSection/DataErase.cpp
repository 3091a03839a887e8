#include "SettingsSection/DataErase.hpp"

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "App/AppData.hpp"
#include "App/AppPaths.hpp"
#include "Concurrency/MainQueue.hpp"
#include "Dictation/DictationService.hpp"
#include "InlineAssist/InlineAssistService.hpp"
#include "InterpreterService/InterpreterService.hpp"
#include "Kit/A/AAlert.hpp"
#include "ModelFiles/LocalLlmModelManager.hpp"
#include "Processes/Subprocess.hpp"
#include "Settings/KeychainSecrets.hpp"
#include "SettingsSection/DataCard.hpp"
#include "State/AppState.hpp"

namespace tolvex::DataErase {

namespace {

bool confirmed(const AppState& state) {
    const auto& t = state.t();
    AAlert alert;
    alert.alertStyle = AAlert::Style::critical;
    alert.messageText = t("settings.data.confirmTitle");
    alert.informativeText = t("settings.data.confirmText");
    alert.buttons = {{t("settings.data.confirmButton"), true}, {t("common.cancel")}};
    alert.cancelTitle = t("common.cancel");
    return alert.runModal() == AAlert::firstButtonReturn;
}

void stopWork(AppState& state) {
    if (state.interpreter()) state.interpreter()->stop();
    if (state.dictation()) state.dictation()->cancel();
    if (state.inlineAssist()) state.inlineAssist()->stop();
    Subprocess::terminateAll();
}

// Every failure on the way is passed over: whatever can go goes, and the app ends all the same.
void removeEverything(AppState& state) {
    for (const auto service : {KeychainSecrets::apiKeysService, KeychainSecrets::settingsService})
        KeychainSecrets(service).removeAll();
    RetiredMlx::remove(ModelPaths::models(), AppPaths::support() / "models", false);
    state.accountStore().forget();
    state.pendingReleases().removeAll();
    const std::vector<std::string> failed =
        AppData::deleteAll(DataCard::locations(), std::string(DataCard::defaultsDomain));
    if (!failed.empty()) {
        std::string paths;
        for (const auto& path : failed) paths += (paths.empty() ? "" : "\n") + path;
        AAlert alert;
        alert.alertStyle = AAlert::Style::warning;
        alert.messageText = state.t()("settings.data.failed");
        alert.informativeText = paths;
        alert.runModal();
    }
    // Not the ordinary quit: it would write the settings and window states that were just removed.
    std::fflush(nullptr);
    ::_exit(0);
}

}  // namespace

void confirmAndDelete(AppState& state, std::function<void(bool)> deleting) {
    if (!confirmed(state)) return;
    stopWork(state);
    deleting(true);
    // A turn later, so that the page shows that it is erasing before the removal begins.
    MainQueue::shared()->post([&state] { removeEverything(state); });
}

}  // namespace tolvex::DataErase
