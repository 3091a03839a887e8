/*
 * Builds an InterfaceState directly over a small shared data set, a settings store and the
 * fixture's recorded services, then checks what it reads at construction and what it tells
 * observers afterwards. A language change takes two steps here: save the setting, then call
 * `reloadLocale`.
 */
#include <QObject>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Localization/InstalledLocalizer.hpp"
#include "Settings/MemorySecrets.hpp"
#include "Settings/SettingsStore.hpp"
#include "State/AppEnvironment.hpp"
#include "State/InterfaceState.hpp"
#include "Tolvex/State/AppStateFixture.hpp"

namespace tolvex {
namespace {

using test::AppStateFixture;

// The interface state over its own settings store and services, without the rest of the app's state.
class InterfaceAlone : public AppStateFixture {
protected:
    // The file has to be written before the store is constructed on it; the map supplies English
    // where the file names no language.
    std::unique_ptr<SettingsStore> storeWith(const nlohmann::json& config) {
        writeConfig(config);
        return std::make_unique<SettingsStore>(support() / "config.json", SettingsMap{{"uiLanguage", "en"}},
                                               std::make_shared<MemorySecrets>(), std::make_shared<MemorySecrets>());
    }

    SharedData shared = sharedOf({{"i18n",
                                   {{"en", {{"ws.search", "Search"}, {"hello", "Hello"}}},
                                    {"de", {{"ws.search", "Suchen"}, {"hello", "Hallo"}}}}},
                                  {"presets", {{"SUPPORTED_LANGUAGES", {{{"code", "de"}, {"name", "German"}}}}}}});
};

TEST_F(InterfaceAlone, TakesTheLanguageOfItsSettingsAtOnceAndOpensThroughTheServices) {
    switches({});
    // Declared before `ui`, and so destroyed after it, because `ui` is built on the store itself.
    const auto settings = storeWith({{"uiLanguage", "de"}});
    const auto services = environment().services;
    InterfaceState ui(shared, *settings, services);
    EXPECT_EQ(ui.t().locale(), UILanguage::de);
    EXPECT_EQ(ui.t()("hello"), "Hallo");
    // The list comes from the presets, not from the translated texts: English has texts above but
    // is not listed.
    ASSERT_EQ(ui.languages().size(), 1u);
    EXPECT_EQ(ui.languages()[0].code, "de");

    int told = 0;
    QObject::connect(&ui.texts.changes(), &ObservedSignal::changed, [&] { ++told; });
    settings->save({{"uiLanguage", "en"}});
    ui.reloadLocale();
    EXPECT_EQ(ui.t()("hello"), "Hello");
    EXPECT_EQ(told, 1);
    // Only the reload reached the service; the German taken at construction was not passed on.
    EXPECT_EQ(calls.uiLanguages, (std::vector<std::optional<std::string>>{"en"}));

    ui.openURL("https://tolvex.app/help");
    EXPECT_EQ(calls.opened, std::vector<std::string>{"https://tolvex.app/help"});
    InstalledLocalizer::set(std::nullopt);
}

TEST_F(InterfaceAlone, TheSkinTellsOnlyARealChange) {
    switches({});
    const auto settings = storeWith(nlohmann::json::object());
    const auto services = environment().services;
    InterfaceState ui(shared, *settings, services);
    int told = 0;
    QObject::connect(&ui.skin.changes(), &ObservedSignal::changed, [&] { ++told; });
    ui.skin.set(Skin::indigo);
    ui.skin.set(Skin::indigo);
    ui.skin.set(Skin::aurora);
    // The first indigo and the aurora count, the repeated indigo does not.
    EXPECT_EQ(told, 2);
}

}  // namespace
}  // namespace tolvex
