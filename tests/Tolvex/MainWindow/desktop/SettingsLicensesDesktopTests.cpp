// The licences subpage of the settings area in the main window on the private 1366 × 768 desktop with a window
// manager (openbox), over the notices the build ships, with a phrase of Tolvex's own licence found; its picture is
// kept in the build's looks folder for a person to look at.
#include <QLineEdit>
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "Kit/A/AButton.hpp"
#include "SettingsSection/LicensesPage.hpp"
#include "Tolvex/MainWindow/desktop/SettingsDesktopFixture.hpp"

namespace tolvex::test {
namespace {

using namespace std::chrono_literals;

TEST_F(SettingsDesktop, TheShippedNoticesWithAPhraseOfTheGplFound) {
    openOn(SettingsSection::about);
    page()->openSubpage(SettingsSubpage::of(SettingsSubpage::Kind::licenses));
    LicensesPage* licenses = nullptr;
    ASSERT_TRUE(servedUntil(
        [&] {
            licenses = page()->findChild<LicensesPage*>();
            return licenses && licenses->document() && licenses->document()->isVisible();
        },
        20s));
    licenses->findField()->setFocus();
    licenses->findField()->setText("acceptance not required");
    serveFor(500ms);
    EXPECT_EQ(licenses->document()->textCursor().selectedText().toStdString(), "Acceptance Not Required");
    EXPECT_TRUE(licenses->copyButton()->isEnabled());
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    EXPECT_TRUE(shot.save(QString::fromStdString((looksDir() / "settings-licenses.png").string())));
}

}  // namespace
}  // namespace tolvex::test
