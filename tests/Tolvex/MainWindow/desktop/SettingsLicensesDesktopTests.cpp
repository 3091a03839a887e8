// The licences subpage of the settings area in the main window on the private 1366 × 768 desktop with a window
// manager (openbox), over a small notices folder of the test's own, with a phrase found; its picture is kept in the
// build's looks folder for a person to look at.
#include <QLineEdit>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <string>

#include "Kit/A/AButton.hpp"
#include "Notices/Licenses.hpp"
#include "SettingsSection/LicensesPage.hpp"
#include "Tolvex/MainWindow/desktop/SettingsDesktopFixture.hpp"

namespace tolvex::test {
namespace {

using namespace std::chrono_literals;

class SettingsLicensesDesktop : public SettingsDesktop {
protected:
    SettingsLicensesDesktop() : shipped_(Licenses::folder()) {
        std::string gpl;
        for (int section = 0; section < 18; ++section)
            gpl += std::to_string(section) + ". Terms of section " + std::to_string(section) +
                   ".\n\n  Each licensee is addressed as \"you\". The work may be copied and passed on as long as\n"
                   "  this notice stays with it.\n\n";
        gpl.insert(gpl.find("9. Terms"), "9. Acceptance Not Required for Having Copies.\n\n");
        const std::map<std::string, std::string> files{
            {"index.json", R"({"app": "COPYING", "groups": [{"id": "engines", "items": [
                {"name": "libcurl", "by": "Daniel Stenberg", "version": "8.14", "license": "curl",
                 "url": "https://curl.se", "files": ["curl.txt"]},
                {"name": "nlohmann-json", "by": "Niels Lohmann", "version": "3.12", "license": "MIT",
                 "url": "https://github.com/nlohmann/json", "files": ["json.txt"]}]}]})"},
            {"COPYING",
             "                    GNU GENERAL PUBLIC LICENSE\n                       Version 3, 29 June "
             "2007\n\n" +
                 gpl},
            {"curl.txt", "COPYRIGHT AND PERMISSION NOTICE\n\nCopyright (c) 1996 - 2025, Daniel Stenberg.\n"},
            {"json.txt",
             "MIT License\n\nCopyright (c) 2013-2025 Niels Lohmann\n\nPermission is hereby granted, free "
             "of charge, to any person obtaining a copy of this software.\n"},
        };
        for (const auto& [name, text] : files) std::ofstream(notices / name, std::ios::binary) << text;
        Licenses::setFolderForTesting(notices.path());
    }
    ~SettingsLicensesDesktop() override { Licenses::setFolderForTesting(shipped_); }

    TempDir notices;

private:
    std::optional<std::filesystem::path> shipped_;
};

TEST_F(SettingsLicensesDesktop, TheNoticesWithAPhraseFound) {
    openOn(SettingsSection::about);
    page()->openSubpage(SettingsSubpage::of(SettingsSubpage::Kind::licenses));
    LicensesPage* licenses = nullptr;
    ASSERT_TRUE(servedUntil([&] {
        licenses = page()->findChild<LicensesPage*>();
        return licenses && licenses->document() && licenses->document()->isVisible();
    }));
    licenses->findField()->setFocus();
    licenses->findField()->setText("acceptance not");
    serveFor(500ms);
    EXPECT_EQ(licenses->document()->textCursor().selectedText().toStdString(), "Acceptance Not");
    EXPECT_TRUE(licenses->copyButton()->isEnabled());
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    EXPECT_TRUE(shot.save(QString::fromStdString((looksDir() / "settings-licenses.png").string())));
}

}  // namespace
}  // namespace tolvex::test
