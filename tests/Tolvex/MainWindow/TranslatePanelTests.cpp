/*
 * Drives the translate page through its widgets and the application state, then compares what the
 * right panel, the result pane and the header's badge show with what the state holds. Parts of the
 * page are rebuilt after a change, so the tests run the posted events and look the widgets up
 * again instead of trusting earlier pointers. The badge is covered from two sides: its tooltip as
 * a function of status and clock, and its visibility with an assistant service that a scripted
 * model client refuses.
 */
#include <QTest>
#include <gtest/gtest.h>

#include "InlineAssist/InlineAssistService.hpp"
#include "Kit/A/AIcon.hpp"
#include "Kit/Base/FocusRing.hpp"
#include "Kit/Text/KeysText.hpp"
#include "Localization/ModelError.hpp"
#include "MainWindow/ResultPane.hpp"
#include "PageKit/AssistBadge.hpp"
#include "PageKit/PageHeader.hpp"
#include "PageKit/RightPanel.hpp"
#include "TranslatePageFixture.hpp"
#include "support/ScopedTimeZone.hpp"
#include "support/qt/PlainText.hpp"

namespace tolvex::test {
namespace {

using namespace std::chrono_literals;

// The translate page's right panel and the header's assistant badge.
class TranslatePanelTest : public TranslatePageFixture {};

TEST_F(TranslatePanelTest, TheStylePickerChecksThePagesStyleAndSavesAPick) {
    show();
    ASSERT_TRUE(page->panel());
    const auto checked = [this] {
        // Qt leaves objects passed to deleteLater alive when processEvents is called without a
        // running event loop. Without this flush, rows of a replaced picker would be counted
        // beside the new ones.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::vector<std::string> names;
        // A row counts as checked when it holds an icon. All such rows are collected, so two marks
        // at once would fail the comparison too.
        for (PanelOption* option : page->panel()->findChildren<PanelOption*>())
            if (option->findChild<AIcon*>()) names.push_back(option->objectName().toStdString());
        return names;
    };
    std::vector<std::string> order;
    for (PanelOption* option : page->panel()->findChildren<PanelOption*>())
        order.push_back(option->objectName().toStdString());
    EXPECT_EQ(order, (std::vector<std::string>{"ws.style.direct", "ws.style.formal", "ws.style.casual",
                                               "ws.style.strict", "ws.style.scientific"}));
    EXPECT_EQ(checked(), std::vector<std::string>{"ws.style.formal"});
    page->panel()->findChild<PanelOption*>("ws.style.casual")->click();
    QApplication::processEvents();
    // The pick has to reach both the page's desk and the saved settings. The one-element list
    // below also shows that formal lost its mark.
    EXPECT_EQ(desk->style(), TranslationStyle::casual);
    EXPECT_EQ(state->settings().activeStyle(), TranslationStyle::casual);
    EXPECT_EQ(checked(), std::vector<std::string>{"ws.style.casual"});
    // The panel goes with the header's toggle.
    state->workspace().togglePanel(WorkspacePage::translate);
    QApplication::processEvents();
    EXPECT_FALSE(page->panel());
}

// Space on a style picks it and the keyboard stays on that row of the picker drawn anew, with its ring.
TEST_F(TranslatePanelTest, AStylePickedFromTheKeyboardKeepsTheKeyboard) {
    show();
    // Qt reports a focus widget only within the active window, so the page has to be active before
    // a row takes the focus.
    QApplication::setActiveWindow(page.get());
    auto* casual = page->panel()->findChild<PanelOption*>("ws.style.casual");
    ASSERT_TRUE(casual);
    casual->setFocus(Qt::TabFocusReason);
    QTest::keyClick(casual, Qt::Key_Space);
    QApplication::processEvents();
    EXPECT_EQ(desk->style(), TranslationStyle::casual);
    // The row is looked up again through the focus and compared by name, because the pick may have
    // replaced the widget that casual points to.
    auto* focused = QApplication::focusWidget();
    ASSERT_TRUE(focused);
    EXPECT_EQ(focused->objectName(), "ws.style.casual");
    EXPECT_TRUE(page->panel()->isAncestorOf(focused));
    EXPECT_TRUE(kit::showsFocusRing(focused));
}

TEST_F(TranslatePanelTest, TheBadgesTooltipSaysWhenTheAssistantMayAskAgain) {
    // The expected time is a local one, so the zone is pinned and the result doesn't depend on the
    // machine's own setting.
    ScopedTimeZone berlin("Europe/Berlin");
    // 14:05:09 in Berlin on a winter day is 13:05:09 UTC.
    ManualClock clock{std::chrono::sys_days{std::chrono::year{2026} / 12 / 18} + 13h + 5min + 9s};
    // The wait ends at the clock's present moment, so the tooltip has to name exactly the time set
    // above.
    const auto limited = AssistStatus::rateLimited(clock.now() + 0s);
    const std::string tip = AssistBadge::helpText(limited, state->ui(), clock);
    EXPECT_TRUE(tip.starts_with("Too many requests: the assistant waits until ")) << tip;
    // This is the 12-hour form: 14:05:09 reads 2:05:09. A tooltip that kept UTC would read 1:05:09
    // and not match.
    EXPECT_NE(tip.find("2:05:09"), std::string::npos) << tip;
    EXPECT_EQ(AssistBadge::helpText(AssistStatus::error("Quota spent"), state->ui(), clock), "Quota spent");
    EXPECT_EQ(AssistBadge::helpText(AssistStatus::error(""), state->ui(), clock), "");
    EXPECT_EQ(AssistBadge::helpText(AssistStatus::ok(), state->ui(), clock), "");
}

TEST_F(TranslatePanelTest, AChangedHotkeyShowsInBothHints) {
    // Saved before the page is shown, so the first pair of checks covers hints built with the
    // hotkey, and the later save covers hints that are already on screen.
    state->settings().save({{"hotkey", "Ctrl+Alt+T"}});
    show();
    const auto hintKeys = [](QWidget* in) {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::vector<std::string> keys;
        // Only the key caps are gathered, not the other items of the text. The caps of every
        // KeysText in the widget run into one list, so a second hint there would make the list
        // longer and fail the comparison.
        for (KeysText* text : in->findChildren<KeysText*>())
            for (const KeysTextItem& item : text->items())
                if (item.kind == KeysTextItem::Kind::caps) keys.insert(keys.end(), item.keys.begin(), item.keys.end());
        return keys;
    };
    EXPECT_EQ(hintKeys(page->resultPane()->emptyState()), (std::vector<std::string>{"Ctrl", "Alt", "T"}));
    EXPECT_EQ(hintKeys(page->panel()), (std::vector<std::string>{"Ctrl", "Alt", "T"}));
    state->settings().save({{"hotkey", "Ctrl+Shift+Y"}});
    QApplication::processEvents();
    EXPECT_EQ(hintKeys(page->resultPane()->emptyState()), (std::vector<std::string>{"Ctrl", "Shift", "Y"}));
    EXPECT_EQ(hintKeys(page->panel()), (std::vector<std::string>{"Ctrl", "Shift", "Y"}));
    state->settings().save({{"hotkey", 5}});  // not text: no caps
    QApplication::processEvents();
    EXPECT_TRUE(hintKeys(page->resultPane()->emptyState()).empty());
}

TEST_F(TranslatePanelTest, TheBadgeShowsWhileTheAssistantIsHeldBackAndOpensTheModels) {
    show();
    const auto badge = [this]() -> QAbstractButton* {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto* found = page->header()->findChild<QAbstractButton*>("main.assistBadge");
        // A hidden badge counts as none. isVisibleTo asks about the widgets between the badge and
        // the page, so the answer doesn't depend on the page itself being on screen.
        return found && found->isVisibleTo(page.get()) ? found : nullptr;
    };
    EXPECT_FALSE(badge()) << "no assistant";
    InlineAssistService assist(state->ui(), state->settings(), state->models());
    state->links().inlineAssist.assign(&assist);
    QApplication::processEvents();
    EXPECT_FALSE(badge()) << "the assistant is fine";

    // A refused request of the assistant's own.
    client.enqueue({ScriptedModelClient::Reply::failure(ModelError("429 Too Many Requests: rate limit"))});
    // The request goes through the models and not through assist, so the wait below also shows
    // that the service learns of the refusal by itself.
    state->models().assist().proofread("Ths is a sentense with typos.", "", RequestPriority::user, true, std::nullopt,
                                       {});
    ASSERT_TRUE(main->runUntil([&] { return assist.status().isRateLimited(); }));
    QApplication::processEvents();
    QAbstractButton* shown = badge();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->accessibleName(), "Assistant paused");
    EXPECT_TRUE(plainText(shown->toolTip()).starts_with("Too many requests: the assistant waits until "))
        << plainText(shown->toolTip());
    shown->click();
    EXPECT_EQ(state->workspace().settings(), SettingsSection::models);
    // Besides hiding the badge, this drops the pointer to assist, a local that is destroyed before
    // the fixture's page and state.
    state->links().inlineAssist.assign(nullptr);
    QApplication::processEvents();
    EXPECT_FALSE(badge());
}

}  // namespace
}  // namespace tolvex::test
