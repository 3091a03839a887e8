/*
 * Holds the interface texts, the skin and the languages on offer, and passes changes on to popups,
 * text caps, book texts and windows. Nothing here watches the settings store: reloadLocale() and
 * applyTheme() read it anew when called, so they have to follow a change of a setting. Both update
 * the shared values before they tell listeners. The number helpers use the locale current at the
 * call.
 */
#include "State/InterfaceState.hpp"

#include <cmath>

#include "App/DebugEnvironment.hpp"
#include "Books/BookTexts.hpp"
#include "Kit/Popups/APopupList.hpp"
#include "Kit/Style/SkinWindows.hpp"
#include "Kit/Style/ThemeHub.hpp"
#include "Kit/Text/TextCap.hpp"
#include "Localization/InstalledLocalizer.hpp"
#include "Localization/NumberFormatter.hpp"
#include "Localization/UILanguage.hpp"
#include "Settings/SettingsStore.hpp"
#include "Settings/SharedData.hpp"
#include "State/AppEnvironment.hpp"
#include "State/BuildIdentity.hpp"

namespace tolvex {

namespace {

// An absent or malformed list gives no languages rather than some of them: a single entry that is
// not an object, or a single field that is not a string, empties the answer. A missing key leaves
// its field at the default.
std::vector<Language> interfaceLanguagesOf(const SharedData& shared) {
    const auto presets = shared.presets();
    const auto list = presets.find("SUPPORTED_LANGUAGES");
    if (list == presets.end() || !list->is_array()) return {};
    std::vector<Language> languages;
    for (const auto& entry : *list) {
        if (!entry.is_object()) return {};
        Language language;
        for (auto [key, field] :
             {std::pair{"code", &language.code}, {"name", &language.name}, {"flag", &language.flag}}) {
            const auto value = entry.find(key);
            if (value == entry.end()) continue;
            if (!value->is_string()) return {};
            *field = value->get<std::string>();
        }
        languages.push_back(std::move(language));
    }
    return languages;
}

}  // namespace

// texts is declared before settings_ and so is built first, which is why it reads the parameter
// and not the member.
InterfaceState::InterfaceState(const SharedData& shared, const SettingsStore& settings, const AppServices& services)
    : texts(Localizer(shared.textTables(),
                      UILanguages::resolve(uiLanguageSetting(settings), UILanguages::systemPreferred()))),
      settings_(settings),
      services_(services),
      languages_(interfaceLanguagesOf(shared)) {
    APopupList::setSearchPrompt(t()("ws.search"));
    TextCap::setTexts(&t());
}

// TextCap holds a pointer to the localizer inside texts; it is withdrawn here because members are
// destroyed after this body.
InterfaceState::~InterfaceState() { TextCap::forgetTexts(&t()); }

std::string InterfaceState::site() const { return BuildIdentity::site(); }

void InterfaceState::openURL(const std::string& url) { services_.open(url); }

std::optional<std::string> InterfaceState::uiLanguageSetting(const SettingsStore& settings) {
    if (auto forced = DebugEnvironment::value("TOLVEX_UI_LANGUAGE")) return forced;
    return settings.text(SettingsKeys::uiLanguage);
}

void InterfaceState::reloadLocale() {
    texts.edit([&](Localizer& t) {
        t.setLocale(UILanguages::resolve(uiLanguageSetting(settings_), UILanguages::systemPreferred()));
    });
    InstalledLocalizer::set(t());
    // The lambda keeps its own copy of the localizer, so it would go on answering in the old
    // language if it were not replaced at each reload.
    BookTexts::setInterfaceWords(
        [t = t()](std::string_view key, const TextParams& params) -> std::optional<std::string> {
            if (!t.has(key)) return std::nullopt;
            return t(key, params);
        });
    APopupList::setSearchPrompt(t()("ws.search"));
    // Comes after the texts, book words and prompt, so that listeners that redraw find them in the
    // new language.
    Q_EMIT ThemeHub::shared().localeChanged();
    if (!DebugEnvironment::value("TOLVEX_UI_LANGUAGE").has_value())
        services_.applyUILanguage(settings_.text(SettingsKeys::uiLanguage));
}

void InterfaceState::applyTheme() {
    const std::string theme = settings_.text(SettingsKeys::theme);
    services_.setAppearance(theme == "light"  ? std::optional(Appearance::light)
                            : theme == "dark" ? std::optional(Appearance::dark)
                                              : std::nullopt);
    const Skin chosen = Skins::from(settings_.text(SettingsKeys::uiSkin));
    // Both the process-wide skin and the observed one must match before the restyling of windows
    // is skipped.
    if (Skins::current() == chosen && skin() == chosen) return;
    Skins::setCurrent(chosen);
    skin.set(chosen);
    SkinWindows::restyleAll();
}

std::string InterfaceState::decimal(double value, int minimumFractionDigits, int maximumFractionDigits) const {
    NumberFormatter formatter(tag(t().locale()), NumberFormatter::Style::plain);
    formatter.fractionDigits(minimumFractionDigits, maximumFractionDigits);
    if (auto formatted = formatter.format(value)) return *formatted;
    return nlohmann::json(value).dump();
}

// 1,500,000,000 bytes give 1.5 for "tray.gb". Below the limit the megabytes are rounded, so
// 400,000 gives 0 and 999,999,999 still gives 1000 for "voice.mb".
std::string InterfaceState::format(std::uint64_t bytes) const {
    if (bytes > 999'999'999) {
        NumberFormatter formatter(tag(t().locale()), NumberFormatter::Style::plain);
        formatter.fractionDigits(0, 1);
        return t()("tray.gb", {{"n", formatter.format(static_cast<double>(bytes) / 1e9).value_or("")}});
    }
    return t()("voice.mb", {{"n", std::to_string(std::llround(static_cast<double>(bytes) / 1e6))}});
}

}  // namespace tolvex
