// The interpreter and privacy sections of the settings area in the main window on the private 1366 × 768 desktop
// with a window manager (openbox), their pictures kept in the build's looks folder for a person to look at.
#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>

#include "Tolvex/MainWindow/desktop/SettingsDesktopFixture.hpp"

namespace tolvex::test {
namespace {

TEST_F(SettingsDesktop, TheInterpreterAndPrivacySectionsAsTheWindowOpensThere) {
    openOn(SettingsSection::interpreter);
    looksAt(SettingsSection::interpreter, "settings-interpreter.png");
    // The voice's rows, further down.
    auto* scroll = page()->findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    looksAt(SettingsSection::interpreter, "settings-interpreter-voice.png");
    looksAt(SettingsSection::privacy, "settings-privacy.png");
}

}  // namespace
}  // namespace tolvex::test
