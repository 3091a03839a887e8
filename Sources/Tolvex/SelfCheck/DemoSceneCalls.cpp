/*
 * Fills a struct of callbacks with lambdas that forward to the services of the running app. Each
 * lambda asks its service at the moment of the call, so windows and models made or dropped later
 * are seen as they then are.
 */
#include "SelfCheck/DemoSceneCalls.hpp"

#include "Dictation/DemoDictation.hpp"
#include "Dictation/DictationChecks.hpp"
#include "Dictation/DictationOverlay.hpp"
#include "Dictation/DictationService.hpp"
#include "InlineAssist/InlineAssistService.hpp"
#include "OtherApps/AccessibleText.hpp"
#include "OtherApps/TextSystem.hpp"
#include "Shell/AppShell.hpp"
#include "State/AppState.hpp"
#include "Tray/QuickPanelController.hpp"
#include "Tray/QuickPanelModel.hpp"
#include "Tray/QuickPanelWindow.hpp"

namespace tolvex {

// All four services are dereferenced at once and kept by reference. The shell must therefore
// already hold them, and they must outlive the returned calls.
DemoSceneCalls DemoSceneCalls::live(AppShell& shell) {
    DictationService& dictation = *shell.dictation();
    DictationOverlay& overlay = *shell.dictationOverlay();
    QuickPanelController& hud = *shell.quickPanel();
    InlineAssistService& assist = *shell.inlineAssist();
    return {
        .samples = [](const std::filesystem::path& file) -> std::optional<std::vector<float>> {
            // An exception while reading becomes "none", so a scene can stop in order instead of
            // throwing out of a timer callback.
            try {
                return DictationChecks::samples(file);
            } catch (const std::exception&) {
                return std::nullopt;
            }
        },
        .dictate =
            [&dictation](std::vector<float> samples, std::function<void(const std::string&)> insert,
                         std::function<void()> then) {
                DemoDictation::dictate(dictation, std::move(samples), std::nullopt, std::move(insert), std::move(then));
            },
        .selection = []() -> std::optional<std::string> { return AccessibleText::selectedTextViaAccessibility(); },
        .translate =
            [&hud](const std::string& text, const std::optional<std::string>& target) {
                hud.showTranslation(text, target);
                // Success is judged by whether the panel has a model after the call; the
                // translation itself is still to be waited for.
                return hud.model() != nullptr;
            },
        .retranslate =
            [&hud](const std::string& target) {
                // Without a model nothing starts. The caller learns of it through `translation`,
                // not from this call.
                if (!hud.model()) return;
                // The target is set before the run that is to use it.
                hud.model()->setTargetLang(target);
                hud.model()->run(false);
            },
        .translation = [&hud]() -> Translation {
            const QuickPanelModel* model = hud.model();
            // The empty value means not running, no result and no error, which the scene's polling
            // takes as "not ended yet", so it goes on asking until its limit.
            if (!model) return {};
            const auto& session = model->session();
            return {session.isRunning(), session.result(), session.error(), model->targetLang()};
        },
        .assistRunning = [&assist] { return assist.isRunning(); },
        .startWatcher = [&shell, &assist] { shell.launch().startWatcher(assist); },
        .requestOnDemand = [&assist](const std::string& kind) { return assist.requestOnDemand(kind); },
        .cardVisible = [&assist] { return assist.surface.cardVisible && assist.surface.cardVisible(); },
        .ghostVisible = [&assist] { return assist.surface.ghostVisible && assist.surface.ghostVisible(); },
        .applyFix = [&assist] { assist.applyFix(std::nullopt); },
        .acceptGhost = [&assist] { assist.acceptGhost(); },
        .pill = [&overlay] { return overlay.panel(); },
        .quickPanel = [&hud]() -> QWidget* { return hud.panel(); },
        .indicator = [&assist] { return assist.indicatorPanel(); },
        .ghost = [&assist] { return assist.ghostPanel(); },
        .card = [&assist] { return assist.cardPanel(); },
    };
}

}  // namespace tolvex
