#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "Kit/A/AButton.hpp"
#include "Kit/A/Callout.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "MainWindow/SettingsPage.hpp"
#include "Notices/Licenses.hpp"
#include "OtherApps/TextSystem.hpp"
#include "SettingsSection/LicensesPage.hpp"
#include "State/AppState.hpp"
#include "Tolvex/SettingsSection/RowKitFixture.hpp"
#include "Tolvex/SettingsSection/SampleNotices.hpp"

namespace tolvex::test {
namespace {

class LicensesPageTest : public RowKitFixture {
protected:
    void writeNotices() { writeSampleNotices(notices.path()); }

    LicensesPage* open(std::optional<std::filesystem::path> folder) {
        return shown(new LicensesPage(*state, std::move(folder)), 680);
    }

    // Serves the main queue, where the load's answer comes, until the page shows it.
    bool loadEnds(LicensesPage* page) {
        return QTest::qWaitFor(
            [&] {
                main->drain();
                return page->document() || page->missing();
            },
            20000);
    }

    TempDir notices;
};

TEST_F(LicensesPageTest, ShowsTheMissingCalloutWithoutNotices) {
    for (const std::optional<std::filesystem::path>& folder :
         {std::optional<std::filesystem::path>(), std::optional(notices / "absent"), std::optional(notices.path())}) {
        LicensesPage* page = open(folder);
        ASSERT_TRUE(loadEnds(page));
        ASSERT_TRUE(page->missing());
        const auto* text = page->missing()->findChild<KitLabel*>();
        ASSERT_TRUE(text);
        EXPECT_EQ(text->text(), state->t()("lic.missing"));
        EXPECT_FALSE(page->document());
        EXPECT_FALSE(page->copyButton()->isEnabled());
    }
}

TEST_F(LicensesPageTest, CopiesExactlyTheComposedNotices) {
    writeNotices();
    Clipboard& clipboard = TextSystem::system.clipboard();
    clipboard.clear();
    clipboard.write({{{"text/plain", "before"}}});
    LicensesPage* page = open(notices.path());
    // Nothing to copy yet.
    EXPECT_FALSE(page->copyButton()->isEnabled());
    QTest::mouseClick(page->copyButton(), Qt::LeftButton);
    EXPECT_EQ(clipboard.data(0, "text/plain"), "before");

    ASSERT_TRUE(loadEnds(page));
    ASSERT_TRUE(page->document());
    const std::optional<std::string> composed = Licenses::document(notices.path(), "en");
    ASSERT_TRUE(composed);
    EXPECT_EQ(page->text(), *composed);
    ASSERT_TRUE(page->copyButton()->isEnabled());
    QTest::mouseClick(page->copyButton(), Qt::LeftButton);
    EXPECT_EQ(clipboard.data(0, "text/plain"), *composed);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), *composed);
    EXPECT_EQ(page->copyButton()->label().title, state->t()("common.copied"));
}

TEST_F(LicensesPageTest, FindsWhatTheFieldHolds) {
    writeNotices();
    LicensesPage* page = open(notices.path());
    // Typed before the notices are there: found once they are.
    QTest::keyClicks(page->findField(), "gnu gen");
    ASSERT_TRUE(loadEnds(page));
    EXPECT_EQ(page->document()->textCursor().selectedText().toStdString(), "GNU Gen");
    QTest::keyClicks(page->findField(), "eral");
    EXPECT_EQ(page->document()->textCursor().selectedText().toStdString(), "GNU General");
    page->findField()->setText("STENBERG");
    EXPECT_EQ(page->document()->textCursor().selectedText().toStdString(), "Stenberg");
}

TEST_F(LicensesPageTest, OpensAsTheSettingsSubpage) {
    SettingsPage settings(*state, SettingsSection::privacy);
    settings.openSubpage(SettingsSubpage::of(SettingsSubpage::Kind::licenses));
    EXPECT_TRUE(settings.findChild<LicensesPage*>());
}

}  // namespace
}  // namespace tolvex::test
