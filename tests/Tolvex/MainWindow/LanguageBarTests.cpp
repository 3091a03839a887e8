/*
 * Drives the language bar of a translate page through its desk, the settings and its own buttons,
 * and reads back which controls it shows. The bar builds its controls again after such changes, so
 * a test lets Qt's events run first and then looks the controls up by type and object name instead
 * of keeping pointers. A scripted client counts the model calls, which tells a mere change of
 * language from one that also translates.
 */
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

#include "Kit/A/AChip.hpp"
#include "Kit/A/ADropdown.hpp"
#include "Kit/A/AIconButton.hpp"
#include "Kit/Style/RoundedGround.hpp"
#include "MainWindow/LanguageBar.hpp"
#include "MainWindow/SourcePane.hpp"
#include "TranslatePageFixture.hpp"

namespace tolvex::test {
namespace {

using namespace std::chrono_literals;

class LanguageBarTest : public TranslatePageFixture {
protected:
    LanguageBar& bar() { return *page->languageBar(); }
    // The bar's controls now shown, with their texts: the chips' titles, "swap", "rule".
    template <class Widget>
    std::vector<Widget*> shown() {
        // processEvents() leaves deferred deletions waiting, so they are carried out here;
        // otherwise controls the bar has already let go of could still turn up among its children.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::vector<Widget*> widgets;
        for (Widget* widget : bar().findChildren<Widget*>())
            if (!widget->isHidden()) widgets.push_back(widget);
        return widgets;
    }
    std::string sourceChip() {
        for (AChipMenuBase* chip : shown<AChipMenuBase>())
            if (chip->objectName() == "main.sourceLang") return chip->title();
        return "(none)";
    }
    // Reads the codes off the object names: the prefix has 16 characters, so "main.recentLang.es"
    // gives "es".
    std::vector<std::string> recentChips() {
        std::vector<std::string> codes;
        for (AChip* chip : shown<AChip>())
            if (chip->objectName().startsWith("main.recentLang."))
                codes.push_back(chip->objectName().mid(16).toStdString());
        return codes;
    }
};

TEST_F(LanguageBarTest, TheSourceChipSaysWhatIsDetectedAndTheSwapFollowsIt) {
    struct Case {
        const char* name;
        std::string source;
        std::string sourceLang;
        std::string chip;
        bool swappable;
    };
    // The first and last rows share the same short text, so the chosen language alone is what
    // makes the swap possible in the last one.
    const Case cases[] = {
        {"two letters in spaces", "  hi  ", "auto", "Detect language", false},
        {"English sentences", "The weather is lovely today. We are going to the park after lunch.", "auto",
         "English (detected)", true},
        {"a chosen language", "  hi  ", "fr", "French", true},
    };
    show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        desk->setSource(c.source);
        desk->setSourceLang(c.sourceLang);
        QApplication::processEvents();
        EXPECT_EQ(sourceChip(), c.chip);
        EXPECT_EQ(bar().swapButton()->isEnabled(), c.swappable);
    }
    EXPECT_EQ(bar().swapButton()->accessibleName(), "Swap languages");
}

TEST_F(LanguageBarTest, SwappingThroughTheButtonTradesLanguagesAndTexts) {
    show({1000, 700}, "The weather is lovely today. We are going to the park after lunch.");
    // Puts a result straight into the session, so that the swap has two texts to trade without a
    // translation having run.
    desk->session().setResult("Das Wetter ist heute schön.");
    QApplication::processEvents();
    bar().swapButton()->click();
    QApplication::processEvents();
    EXPECT_EQ(desk->targetLang(), "en");
    EXPECT_EQ(desk->sourceLang(), "de");
    EXPECT_EQ(page->sourcePane()->editor()->toPlainText(), QString::fromUtf8("Das Wetter ist heute schön."));
    // German is now a chosen source, no longer a detected one, hence no "(detected)" after its
    // name.
    EXPECT_EQ(sourceChip(), "German");
    EXPECT_TRUE(client.calls().empty());
}

TEST_F(LanguageBarTest, RecentTargetsShowAsChipsBehindARule) {
    state->settings().save({{"recentLanguages", true}, {"recentTargets", {"de", "fr", "es", "it"}}});
    show();
    desk->setSourceLang("fr");
    QApplication::processEvents();
    // Of de, fr, es and it, two drop out: fr is the source just set and de is the current target.
    EXPECT_EQ(recentChips(), (std::vector<std::string>{"es", "it"}));
    EXPECT_EQ(shown<RoundedGround>().size(), 1u);  // the rule
    state->settings().save({{"recentLanguages", false}});
    QApplication::processEvents();
    EXPECT_TRUE(recentChips().empty());
    EXPECT_TRUE(shown<RoundedGround>().empty());
}

TEST_F(LanguageBarTest, ARecentChipChangesTheTargetAndTranslatesOnlyOverAResult) {
    for (const bool resultShown : {false, true}) {
        SCOPED_TRACE(resultShown);
        state->settings().save({{"recentLanguages", true}, {"recentTargets", {"es", "it"}}, {"targetLanguage", "de"}});
        // Page and desk are made anew in both rounds so that they start from the settings just
        // saved; the first round ends with es as the target.
        page.reset();
        desk.reset();
        show({1000, 700}, "Good morning");
        ASSERT_EQ(desk->targetLang(), "de");
        if (resultShown) desk->session().setResult("Guten Morgen");
        // The client's calls add up over both rounds, so the click is judged by the difference.
        const std::size_t before = client.calls().size();
        QApplication::processEvents();
        std::vector<AChip*> chips;
        for (AChip* chip : shown<AChip>())
            if (chip->objectName() == "main.recentLang.es") chips.push_back(chip);
        ASSERT_EQ(chips.size(), 1u);
        chips[0]->click();
        finish();
        EXPECT_EQ(desk->targetLang(), "es");
        EXPECT_EQ(*state->settings().store()["targetLanguage"], "es");
        EXPECT_EQ(client.calls().size() - before, resultShown ? 1u : 0u);
    }
}

TEST_F(LanguageBarTest, TheKeyboardKeepsItsPlaceWhenTheBarIsBuiltAgain) {
    show();
    // QApplication::focusWidget() gives null unless a window of the app is active.
    QApplication::setActiveWindow(page.get());
    desk->setSource("The weather is lovely today. We are going to the park after lunch.");  // built again
    QApplication::processEvents();
    bar().swapButton()->setFocus();
    std::vector<std::string> walked;
    for (int i = 0; i < 2; ++i) {
        // The key goes to whichever widget holds the focus at that moment, so the second Tab
        // starts from where the first one led.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        walked.push_back(QApplication::focusWidget()->objectName().toStdString());
    }
    // Past the target chip the next control is the source editor, then its tools.
    EXPECT_EQ(walked, (std::vector<std::string>{"main.targetLang", "main.source"}));
    // A press of the swap button from the keyboard rebuilds the bar and leaves the focus on the new swap button.
    desk->session().setResult("Das Wetter ist schön.");
    bar().swapButton()->setFocus();
    QTest::keyClick(bar().swapButton(), Qt::Key_Space);
    QApplication::processEvents();
    ASSERT_TRUE(QApplication::focusWidget());
    // Compared by name, since the button that was pressed is not the one now in the bar.
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "main.swap");
    EXPECT_EQ(desk->targetLang(), "en");
}

}  // namespace
}  // namespace tolvex::test
