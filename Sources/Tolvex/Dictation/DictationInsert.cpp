/*
 * Carries recognised text from a worker to the main thread, where it is inserted if the main
 * window is the target, and hands out a pending notice once.
 */
#include "Dictation/DictationService.hpp"

#include <utility>

#include "Dictation/OnMain.hpp"

namespace tolvex {

void DictationService::insert(const std::string& text, std::stop_token stop) {
    DictationWork::onMain(weakLife_, stop, [text](DictationService& service) {
        if (service.target_.mainWindow) service.insertIntoMainWindow(text);
        return true;
    });
}

std::optional<std::string> DictationService::takeInsertNotice() { return std::exchange(insertNotice_, std::nullopt); }

}  // namespace tolvex
