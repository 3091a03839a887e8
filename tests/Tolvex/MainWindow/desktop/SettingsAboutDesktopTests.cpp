// The about section of the settings area in the main window on the private 1366 × 768 desktop with a window
// manager (openbox); its picture is kept in the build's looks folder for a person to look at.
#include <gtest/gtest.h>

#include "Kit/Text/KitLabel.hpp"
#include "SettingsSection/SRow.hpp"
#include "Tolvex/MainWindow/desktop/SettingsDesktopFixture.hpp"

namespace tolvex::test {
namespace {

class SettingsAboutDesktop : public SettingsDesktop {
protected:
    // The label of the data's total, once it is measured.
    bool measured() const {
        for (const auto* label : page()->findChildren<KitLabel*>())
            if (label->isVisible() && label->objectName() == "about.dataSize" && label->text() != "\u2026") return true;
        return false;
    }
};

TEST_F(SettingsAboutDesktop, TheSectionWithItsDataMeasured) {
    openOn(SettingsSection::about);
    ASSERT_TRUE(servedUntil([&] { return page() && measured(); }));
    looksAt(SettingsSection::about, "settings-about.png");
}

}  // namespace
}  // namespace tolvex::test
