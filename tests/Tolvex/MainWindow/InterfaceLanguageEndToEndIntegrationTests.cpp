// The interface language chosen in the appearance section, in the app as it starts: the real shell's start-up over
// a test environment and the real main window offscreen, with the tray's panel open beside it.
#include <gtest/gtest.h>

#include <string>

#include "Kit/A/ADropdown.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "MainWindow/SettingsNav.hpp"
#include "MainWindow/SettingsPage.hpp"
#include "MainWindowAppFixture.hpp"
#include "SettingsSection/SAppearance.hpp"
#include "Tolvex/InterpreterPage/PopupEntries.hpp"
#include "Tray/TrayIconController.hpp"

namespace tolvex::test {
namespace {

class InterfaceLanguageEndToEnd : public MainWindowAppFixture {
protected:
    SettingsPage* settingsPage() const { return view() ? qobject_cast<SettingsPage*>(view()->content()) : nullptr; }

    // What the open windows read, each as one text: the section's header, the sidebar's entry of the section and the
    // tray panel's row that opens the main window.
    std::string header() const {
        for (auto* label : settingsPage()->findChildren<KitLabel*>())
            if (label->isVisible() && label->isHeading()) return label->text();
        return "<no header>";
    }
    std::string sidebar() const {
        for (auto* item : settingsPage()->findChildren<SettingsNavItem*>())
            if (item->isVisible() && item->objectName() == "settings.nav.appearance") return item->look().title;
        return "<no entry>";
    }
    // Opens the tray's panel (a pick in another window closes it) and reads its row.
    std::string tray() {
        TrayIconController& icon = *shell->trayIcon();
        if (!icon.panel().isShown()) icon.showPanel(QRect(600, 0, 24, 24));
        settle();
        QWidget* card = icon.panel().menuCard();
        auto* row = card ? card->findChild<QAbstractButton*>("tray.open") : nullptr;
        return row ? row->accessibleName().toStdString() : "<no panel>";
    }
    // Picks the interface language of that title in the appearance section.
    void choose(const std::string& title) {
        ADropdownBase* language = nullptr;
        for (auto* page : settingsPage()->findChildren<SAppearance*>())
            if (page->isVisible() && !page->findChildren<ADropdownBase*>().isEmpty())
                language = page->findChildren<ADropdownBase*>().front();
        ASSERT_TRUE(language);
        ASSERT_TRUE(pickInPopup(*language, title)) << title;
        ASSERT_TRUE(until([&] { return settingsPage() && settingsPage()->isVisible(); }));
    }
};

TEST_F(InterfaceLanguageEndToEnd, RussianChosenTurnsTheOpenWindowsRussianAndTheSystemsEnglishTurnsThemBack) {
    const SharedData shared(SharedData::resourceFile());
    if (!shared.texts().contains("ru")) GTEST_SKIP() << "the shared data has no Russian texts yet";
    const Localizer english(shared.texts(), UILanguage::en);
    const Localizer russian(shared.texts(), UILanguage::ru);
    ASSERT_NE(russian("ws.set.appearance"), english("ws.set.appearance"));
    const ScopedDebugEnvironment system{
        {"LANGUAGE", std::nullopt}, {"LC_ALL", std::nullopt}, {"LC_MESSAGES", std::nullopt}, {"LANG", "en_US.UTF-8"}};

    launchApp();
    app().workspace().openSettings(SettingsSection::appearance, std::nullopt);
    app().links().mainWindowOpener();
    ASSERT_TRUE(until([&] { return settingsPage() && settingsPage()->section() == SettingsSection::appearance; }));
    EXPECT_EQ(header(), english("ws.set.appearance"));
    EXPECT_EQ(tray(), english("ws.menuOpen"));

    choose("Русский");
    EXPECT_TRUE(until([&] { return header() == russian("ws.set.appearance"); })) << header();
    EXPECT_EQ(sidebar(), russian("ws.set.appearance"));
    EXPECT_TRUE(until([&] { return tray() == russian("ws.menuOpen"); })) << tray();
    EXPECT_EQ(config()["uiLanguage"], "ru");
    // The next start reads Russian from the first text on.
    EXPECT_EQ(make()->ui().t()("ws.set.appearance"), russian("ws.set.appearance"));

    choose(app().ui().t()("s.ap.asSystem", {{"language", "English"}}));
    EXPECT_TRUE(until([&] { return header() == english("ws.set.appearance"); })) << header();
    EXPECT_EQ(sidebar(), english("ws.set.appearance"));
    EXPECT_TRUE(until([&] { return tray() == english("ws.menuOpen"); })) << tray();
    EXPECT_EQ(config()["uiLanguage"], "system");
}

}  // namespace
}  // namespace tolvex::test
