#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

#include "App/DebugEnvironment.hpp"
#include "Desktop/Hotkey.hpp"
#include "Kit/A/ABackground.hpp"
#include "Kit/A/AButton.hpp"
#include "Kit/A/AChip.hpp"
#include "Kit/A/ADropdown.hpp"
#include "Kit/A/AIcon.hpp"
#include "Kit/A/AKeys.hpp"
#include "Kit/Base/FlowLayout.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Popups/AMenu.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/RoundedGround.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Kit/Text/LanguageNames.hpp"
#include "ModelFiles/DeviceNames.hpp"
#include "ModelFiles/ModelDevicePolicy.hpp"
#include "Onboarding/WelcomeParts.hpp"
#include "Onboarding/WelcomeView.hpp"
#include "SettingsWindow/SModelLine.hpp"
#include "State/AppState.hpp"

namespace tolvex {

namespace {

using namespace WelcomeParts;

}  // namespace

std::string WelcomeView::mainLanguage() const { return state_.settings().string("dictationLanguage").value_or("auto"); }

std::vector<std::string> WelcomeView::extraLanguages() const {
    const auto all = state_.settings().all();
    const auto stored = all.find("dictationExtraLanguages");
    std::vector<std::string> extras;
    if (stored == all.end() || !stored->second.is_array()) return extras;
    const auto main = mainLanguage();
    for (const auto& entry : stored->second) {
        if (entry.is_string() && entry.get<std::string>() != main) extras.push_back(entry.get<std::string>());
    }
    return extras;
}

std::vector<std::string> WelcomeView::spoken() const {
    auto extras = extraLanguages();
    const auto main = mainLanguage();
    if (main != "auto") extras.insert(extras.begin(), main);
    return extras;
}

std::string WelcomeView::target() const { return state_.targetLanguage(); }

void WelcomeView::addSpoken(const std::string& code) {
    if (mainLanguage() == "auto") {
        state_.save({{"dictationLanguage", code}});
        return;
    }
    auto extras = extraLanguages();
    extras.push_back(code);
    state_.save({{"dictationExtraLanguages", extras}});
}

void WelcomeView::removeSpoken(const std::string& code, const std::string& main,
                               const std::vector<std::string>& extras) {
    if (code != main) {
        auto kept = extras;
        std::erase(kept, code);
        state_.save({{"dictationExtraLanguages", kept}});
        return;
    }
    const std::string next = extras.empty() ? "auto" : extras.front();
    const std::vector<std::string> rest = extras.empty() ? extras : std::vector(extras.begin() + 1, extras.end());
    state_.save({{"dictationLanguage", next}, {"dictationExtraLanguages", rest}});
}

std::vector<AMenuEntry> WelcomeView::addMenuEntries() {
    const auto languages = spoken();
    const std::set<std::string> taken(languages.begin(), languages.end());
    std::vector<AMenuEntry> entries;
    int id = 0;
    for (const auto& item : languageItems(state_, taken)) {
        AMenuEntry entry;
        entry.id = id++;
        entry.title = item.name;
        entry.flag = item.flag;
        entry.action = [this, code = item.code] { addSpoken(code); };
        entries.push_back(std::move(entry));
    }
    return entries;
}

void WelcomeView::setTarget(const std::string& code) { state_.save({{"targetLanguage", code}}); }

}  // namespace tolvex
