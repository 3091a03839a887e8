#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "App/Skin.hpp"
#include "Kit/Base/KitContext.hpp"
#include "Kit/Base/Observed.hpp"
#include "Localization/Language.hpp"
#include "Localization/Localizer.hpp"

namespace tolvex {

class SettingsStore;
class SharedData;
struct AppServices;

// What the views show their texts and looks with: the interface language and its texts, the languages on offer,
// the skin, and the product site. Built by the app's state once its settings are read, and kept as long; main
// thread only. A view that only shows texts is handed it as `const KitContext&`, one that follows a language
// switch or the skin as `const InterfaceState&`.
class InterfaceState : public KitContext {
public:
    // Takes the interface language from `settings` at once; `shared`, `settings` and `services` outlive it.
    InterfaceState(const SharedData& shared, const SettingsStore& settings, const AppServices& services);
    ~InterfaceState() override;
    InterfaceState(const InterfaceState&) = delete;
    InterfaceState& operator=(const InterfaceState&) = delete;

    // The UI texts in the interface language; every reloadLocale() tells them, even without a change.
    Observed<Localizer> texts;
    Observed<Skin> skin{Skin::aurora};

    const Localizer& t() const override { return texts(); }
    const std::vector<Language>& languages() const override { return languages_; }
    std::string site() const override;
    // Through the services' open.
    void openURL(const std::string& url) override;

    // TOLVEX_UI_LANGUAGE as it is, else the text of "uiLanguage".
    static std::optional<std::string> uiLanguageSetting(const SettingsStore& settings);
    // Takes the interface language from the settings anew and tells everyone who shows texts.
    void reloadLocale();
    // Applies "theme" and "uiSkin".
    void applyTheme();
    // The number in the interface language with min ... max fraction digits.
    std::string decimal(double value, int minimumFractionDigits, int maximumFractionDigits) const;
    // "tray.gb" from 1,000,000,000 bytes up, else "voice.mb" in whole megabytes.
    std::string format(std::uint64_t bytes) const;

private:
    const SettingsStore& settings_;
    const AppServices& services_;
    std::vector<Language> languages_;
};

}  // namespace tolvex
