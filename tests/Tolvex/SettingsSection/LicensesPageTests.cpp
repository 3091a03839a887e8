/*
 * Drives the licenses page through its widgets: with the notices absent, copying them, searching
 * them, and opening the page from the settings. The page loads after it is shown and hands its
 * answer to the main queue, which the tests drain by hand in loadEnds(). So a check made between
 * open() and loadEnds() sees the page still loading, and document() may be used once that wait has
 * succeeded. Labels are compared with the state's own translations rather than with fixed words.
 */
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
#include <vector>

#include "Kit/A/AButton.hpp"
#include "Kit/A/AIconButton.hpp"
#include "Kit/A/Callout.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "MainWindow/MainWindowController.hpp"
#include "MainWindow/SettingsPage.hpp"
#include "Notices/Licenses.hpp"
#include "OtherApps/TextSystem.hpp"
#include "SettingsSection/LicenseDocumentView.hpp"
#include "SettingsSection/LicensesPage.hpp"
#include "State/AppState.hpp"
#include "Tolvex/SettingsSection/RowKitFixture.hpp"
#include "Tolvex/SettingsSection/SampleNotices.hpp"

namespace tolvex::test {
namespace {

class LicensesPageTest : public RowKitFixture {
protected:
    void writeNotices() { writeSampleNotices(notices.path()); }

    // The page belongs to the window that shown() makes, and the next open() replaces that window,
    // so a page pointer from an earlier call is dead by then.
    LicensesPage* open(std::optional<std::filesystem::path> folder) {
        return shown(new LicensesPage(state->ui(), state->records(), std::move(folder)), 680);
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
    // Three ways to have no notices: no folder given, a path that does not exist, and a folder
    // that exists but was not filled, as writeNotices() is not called here. All must end in the
    // same callout.
    for (const std::optional<std::filesystem::path>& folder :
         {std::optional<std::filesystem::path>(), std::optional(notices / "absent"), std::optional(notices.path())}) {
        LicensesPage* page = open(folder);
        ASSERT_TRUE(loadEnds(page));
        ASSERT_TRUE(page->missing());
        const auto* text = page->missing()->findChild<KitLabel*>();
        ASSERT_TRUE(text);
        EXPECT_EQ(text->text(), state->ui().t()("lic.missing"));
        EXPECT_FALSE(page->document());
        EXPECT_FALSE(page->copyButton()->isEnabled());
    }
}

TEST_F(LicensesPageTest, CopiesExactlyTheComposedNotices) {
    writeNotices();
    Clipboard& clipboard = TextSystem::system.clipboard();
    clipboard.clear();
    // A known text goes in first, so that a click on the disabled button that copied anything,
    // even an empty text, would show in the comparison below.
    clipboard.write({{{"text/plain", "before"}}});
    LicensesPage* page = open(notices.path());
    // Nothing to copy yet.
    EXPECT_FALSE(page->copyButton()->isEnabled());
    QTest::mouseClick(page->copyButton(), Qt::LeftButton);
    EXPECT_EQ(clipboard.data(0, "text/plain"), "before");

    ASSERT_TRUE(loadEnds(page));
    ASSERT_TRUE(page->document());
    // Composed by the same function with the language given outright, so this compares the page
    // and the clipboard with the composer, whatever the notices say.
    const std::optional<std::string> composed = Licenses::document(notices.path(), "en");
    ASSERT_TRUE(composed);
    EXPECT_EQ(page->text(), *composed);
    ASSERT_TRUE(page->copyButton()->isEnabled());
    QTest::mouseClick(page->copyButton(), Qt::LeftButton);
    EXPECT_EQ(clipboard.data(0, "text/plain"), *composed);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), *composed);
    EXPECT_EQ(page->copyButton()->label().title, state->ui().t()("common.copied"));
}

TEST_F(LicensesPageTest, FindsWhatTheFieldHolds) {
    writeNotices();
    LicensesPage* page = open(notices.path());
    // Typed before the notices are there: found once they are.
    QTest::keyClicks(page->findField(), "gnu gen");
    ASSERT_TRUE(loadEnds(page));
    EXPECT_EQ(page->document()->textCursor().selectedText().toStdString(), "GNU Gen");
    // Keys append to the field, which then holds "gnu general", and the selection grows from "GNU
    // Gen" to match. Case is ignored in matching, while the selected text keeps the case of the
    // notices.
    QTest::keyClicks(page->findField(), "eral");
    EXPECT_EQ(page->document()->textCursor().selectedText().toStdString(), "GNU General");
    page->findField()->setText("STENBERG");
    EXPECT_EQ(page->document()->textCursor().selectedText().toStdString(), "Stenberg");
}

// Every occurrence can be reached: the field counts them, Return and the arrows go forward, Shift+Return and the
// up arrow back, each end leading round to the other.
TEST_F(LicensesPageTest, MovesThroughEveryOccurrenceAndCountsThem) {
    for (const char* language : {"en", "ru"}) {
        SCOPED_TRACE(language);
        // The fixture has built a state before the test body runs, so the language is switched
        // first and a new state made under it.
        switches({{"TOLVEX_UI_LANGUAGE", language}});
        state = make();
        writeNotices();
        LicensesPage* page = open(notices.path());
        ASSERT_TRUE(loadEnds(page));
        const auto& t = state->ui().t();
        const auto counted = [&](int n, std::size_t total) {
            return t("s.li.count", {{"n", std::to_string(n)}, {"total", std::to_string(total)}});
        };
        // Where each occurrence starts in the shown text, as a reader would find them one by one.
        const QString shown = page->document()->document()->toPlainText();
        std::vector<int> starts;
        // Going on from at + 1 would also find overlapping matches, but "stenberg" cannot overlap
        // itself, so the list equals a search that skips whole matches.
        for (int at = shown.indexOf("stenberg", 0, Qt::CaseInsensitive); at >= 0;
             at = shown.indexOf("stenberg", at + 1, Qt::CaseInsensitive))
            starts.push_back(at);
        // With a single occurrence, starts[starts.size() - 2] below would be out of range, and
        // moving could not be told from staying.
        ASSERT_GE(starts.size(), 2u);
        const auto selectedAt = [&] { return page->document()->textCursor().selectionStart(); };

        EXPECT_EQ(page->hitCount()->text(), "");
        EXPECT_FALSE(page->nextHit()->isEnabled());
        // Shorter phrases are in the field while the keys arrive, and they may match elsewhere;
        // the whole phrase must still end at its own first occurrence, counted as 1.
        QTest::keyClicks(page->findField(), "STENBERG");
        EXPECT_EQ(page->hitCount()->text(), counted(1, starts.size()));
        EXPECT_EQ(selectedAt(), starts[0]);
        ASSERT_TRUE(page->nextHit()->isEnabled() && page->previousHit()->isEnabled());
        for (std::size_t i = 1; i < starts.size(); ++i) {
            QTest::keyClick(page->findField(), Qt::Key_Return);
            EXPECT_EQ(page->hitCount()->text(), counted(int(i + 1), starts.size()));
            EXPECT_EQ(selectedAt(), starts[i]);
        }
        // Past the last: the first again; before the first: the last.
        QTest::mouseClick(page->nextHit(), Qt::LeftButton);
        EXPECT_EQ(selectedAt(), starts[0]);
        QTest::keyClick(page->findField(), Qt::Key_Return, Qt::ShiftModifier);
        EXPECT_EQ(selectedAt(), starts.back());
        EXPECT_EQ(page->hitCount()->text(), counted(int(starts.size()), starts.size()));
        QTest::mouseClick(page->previousHit(), Qt::LeftButton);
        // The arrows are drawn in the kit's icon colour.
        QApplication::processEvents();
        for (AIconButton* arrow : {page->previousHit(), page->nextHit()})
            EXPECT_TRUE(strongestIn(*arrow, arrow->rect(), AIconButton::iconColour(arrow->buttonStyle())));
        // One step back from the last: with three occurrences, starts[1].
        EXPECT_EQ(selectedAt(), starts[starts.size() - 2]);

        // A phrase not in the notices says so and leaves the selection; one character says nothing.
        page->findField()->setText("nowhere at all");
        EXPECT_EQ(page->hitCount()->text(), t("s.li.none"));
        EXPECT_FALSE(page->nextHit()->isEnabled());
        EXPECT_EQ(selectedAt(), starts[starts.size() - 2]);
        page->findField()->setText("s");
        EXPECT_EQ(page->hitCount()->text(), "");
        EXPECT_EQ(nameOf(page->nextHit()).toStdString(), t("s.li.next"));
        EXPECT_EQ(nameOf(page->previousHit()).toStdString(), t("s.li.previous"));
    }
}

TEST_F(LicensesPageTest, OpensAsTheSettingsSubpage) {
    SettingsPage settings(state->ui(), state->settings(), state->links(), state->workspace(), state->account(),
                          MainWindowPages::ofSettings(*state), SettingsSection::privacy);
    // The page is only looked for as a child of the settings page; its load is not waited for.
    settings.openSubpage(SettingsSubpage::of(SettingsSubpage::Kind::licenses));
    EXPECT_TRUE(settings.findChild<LicensesPage*>());
}

}  // namespace
}  // namespace tolvex::test
