#include "Dictation/DictationService.hpp"

#include "Dictation/OnMain.hpp"

namespace tolvex {

void DictationService::insert(const std::string& text, std::stop_token stop) {
    DictationWork::onMain(weakLife_, stop, [text](DictationService& service) {
        if (service.target_.mainWindow) service.insertIntoMainWindow(text);
        return true;
    });
}

}  // namespace tolvex
