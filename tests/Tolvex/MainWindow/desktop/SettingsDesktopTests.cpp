// The settings area in the main window as it opens on the private 1366 × 768 desktop with a window manager
// (openbox): the translation and assistant sections, their pictures kept in the build's looks folder for a person
// to look at.
#include <gtest/gtest.h>

#include <string>

#include "Tolvex/MainWindow/desktop/SettingsDesktopFixture.hpp"

namespace tolvex::test {
namespace {

TEST_F(SettingsDesktop, TheTranslationAndAssistantSectionsAsTheWindowOpensThere) {
    openOn(SettingsSection::translate);
    for (const SettingsSection section : {SettingsSection::translate, SettingsSection::assist}) {
        SCOPED_TRACE(SettingsSections::rawValue(section));
        looksAt(section, "settings-" + std::string(SettingsSections::rawValue(section)) + ".png");
    }
}

}  // namespace
}  // namespace tolvex::test
