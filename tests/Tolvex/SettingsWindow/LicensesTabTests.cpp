/*
 * Checks the licenses tab: its warning when there are no notices, its document with the copy
 * button, and the height of the document box. The tab loads its text in the background, so the
 * tests open it on a folder and wait with loadEnds() before they look at either result. Time comes
 * from a clock that the test moves by hand, which makes the copy confirmation exact to the
 * millisecond. The last test opens the whole settings window and switches between its pages.
 */
#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "Concurrency/ManualClock.hpp"
#include "Kit/A/Callout.hpp"
#include "Kit/DS/DSButton.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Notices/Licenses.hpp"
#include "OtherApps/TextSystem.hpp"
#include "SettingsSection/LicenseDocumentView.hpp"
#include "SettingsWindow/HotkeysTab.hpp"
#include "SettingsWindow/LicensesTab.hpp"
#include "SettingsWindow/PermissionsTab.hpp"
#include "SettingsWindow/SettingsView.hpp"
#include "SettingsWindow/SettingsWindowController.hpp"
#include "State/AppState.hpp"
#include "Tolvex/SettingsSection/RowKitFixture.hpp"
#include "Tolvex/SettingsSection/SampleNotices.hpp"

namespace tolvex::test {
namespace {

using namespace std::chrono_literals;

class LicensesTabTest : public RowKitFixture {
protected:
    // The manual clock is put in place before make(), so that the new state is built with it. With
    // the two lines swapped, advancing the clock would not reach the state.
    LicensesTabTest() {
        clock = &manual;
        state = make();
    }

    void writeNotices() { writeSampleNotices(notices.path()); }
    // An empty optional means that there is no notices folder at all, which is a different case
    // from a folder that does not exist.
    LicensesTab* open(std::optional<std::filesystem::path> folder) {
        return shown(new LicensesTab(state->ui(), state->records(), std::move(folder)), 680);
    }
    // Serves the main queue, where the load's answer comes, until the tab shows it.
    bool loadEnds(LicensesTab* tab) {
        // Polls for up to 20 seconds and gives false if neither result has come. The document and
        // the warning are both valid ends, so a caller still has to check which one it got.
        return QTest::qWaitFor(
            [&] {
                main->drain();
                return tab->document() || tab->missing();
            },
            20000);
    }
    std::vector<std::string> texts(QWidget* in) const {
        std::vector<std::string> found;
        for (auto* label : in->findChildren<KitLabel*>()) found.push_back(label->text());
        return found;
    }

    ManualClock manual;
    // Empty until writeNotices() is called, which lets one test use it as a folder without
    // notices.
    TempDir notices;
};

TEST_F(LicensesTabTest, WithoutNoticesTheIntroductionAndTheWarningShow) {
    // Three ways to have no notices: no folder given, a folder that does not exist, and an
    // existing but empty one. All must end in the same warning.
    for (const std::optional<std::filesystem::path>& folder :
         {std::optional<std::filesystem::path>(), std::optional(notices / "absent"), std::optional(notices.path())}) {
        LicensesTab* tab = open(folder);
        ASSERT_TRUE(loadEnds(tab));
        ASSERT_TRUE(tab->missing());
        QApplication::processEvents();  // a widget added to a shown one shows at the next turn
        EXPECT_TRUE(tab->missing()->isVisibleTo(tab));
        EXPECT_GT(tab->missing()->height(), 0);
        EXPECT_EQ(texts(tab->missing()), std::vector<std::string>{state->ui().t()("lic.missing")});
        EXPECT_EQ(tab->missing()->symbol(), Callout::defaultSymbol(Callout::Tone::warning));
        EXPECT_FALSE(tab->document());
        EXPECT_FALSE(tab->copyButton());
        EXPECT_EQ(texts(tab).front(), state->ui().t()("lic.intro"));
    }
}

TEST_F(LicensesTabTest, CopyPutsExactlyTheNoticesOnTheClipboardAndConfirmsForASecondAndAHalf) {
    writeNotices();
    Clipboard& clipboard = TextSystem::system.clipboard();
    clipboard.clear();
    // Known content goes in first, so a copy that did nothing would leave "before" and fail the
    // comparison.
    clipboard.write({{{"text/plain", "before"}}});
    LicensesTab* tab = open(notices.path());
    ASSERT_TRUE(loadEnds(tab));
    ASSERT_TRUE(tab->document());
    // The expected text is composed from the same folder, so the tab must neither shorten nor
    // reformat it.
    const std::optional<std::string> composed = Licenses::document(notices.path(), "en");
    ASSERT_TRUE(composed);
    EXPECT_EQ(tab->text(), *composed);
    DSButton* copy = tab->copyButton();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->title().toStdString(), state->ui().t()("common.copy"));
    EXPECT_EQ(copy->symbol(), "doc.on.doc");
    QTest::mouseClick(copy, Qt::LeftButton);
    EXPECT_EQ(clipboard.data(0, "text/plain"), *composed);
    // Read a second time through Qt, to show that the text reached the application's real
    // clipboard and not only the wrapper.
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), *composed);
    EXPECT_EQ(copy->title().toStdString(), state->ui().t()("common.copied"));
    EXPECT_EQ(copy->symbol(), "checkmark");
    // The clock may move only once the button's reset is sleeping on it. Time advanced earlier
    // would not count towards that sleep, and the reset would come late.
    manual.waitForSleepers(1);
    // One millisecond short of the limit, so the confirmation must still stand; the single
    // millisecond added below makes 1500.
    manual.advance(1499ms);
    main->drain();
    EXPECT_EQ(copy->title().toStdString(), state->ui().t()("common.copied"));
    manual.advance(1ms);
    // The wake-up still has to pass through the main queue, so the title is polled and not read at
    // once.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            main->drain();
            return copy->title().toStdString() == state->ui().t()("common.copy");
        },
        20000));
    EXPECT_EQ(copy->symbol(), "doc.on.doc");
}

TEST_F(LicensesTabTest, TheDocumentBoxTakesTheHeightLeft) {
    writeNotices();
    LicensesTab* tab = open(notices.path());
    ASSERT_TRUE(loadEnds(tab));
    tab->setFixedHeight(560);
    QApplication::processEvents();
    auto* box = tab->findChild<QWidget*>("licenses:box");
    ASSERT_TRUE(box);
    EXPECT_GE(box->height(), LicensesTab::minDocumentHeight);
    // The box has to end exactly at the tab's lower edge, so no space is left unused below it.
    EXPECT_EQ(box->geometry().bottom(), tab->rect().bottom());
    EXPECT_GT(box->height(), 400);
}

TEST_F(LicensesTabTest, TheWindowShowsItsTabsPages) {
    SettingsWindowController controller(*state);
    controller.show(SettingsTab::licenses, false, std::nullopt);
    ASSERT_TRUE(controller.window());
    auto* view = controller.window()->findChild<SettingsView*>();
    ASSERT_TRUE(view);
    EXPECT_TRUE(controller.window()->findChild<LicensesTab*>());
    view->select(SettingsTab::permissions);
    EXPECT_TRUE(controller.window()->findChild<PermissionsTab*>());
    view->select(SettingsTab::hotkeys);
    EXPECT_TRUE(controller.window()->findChild<HotkeysTab*>());
    controller.requestClose(nullptr);
    // Deferred deletions need an event loop, and none runs here. Sending them now destroys what
    // the close released while the controller and the state still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
}  // namespace tolvex::test
