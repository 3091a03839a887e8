/*
 * Checks the panel's model without a window: when a text is held back, how many requests it needs,
 * what a job sends and which changes are signalled. The fixture's show sets the mode and text,
 * calls showing, runs and waits for the end; tests that call setShown and run themselves skip
 * showing and so stay within the same show. What was sent is read from the scripted client's
 * recorded calls.
 */
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "QuickPanelFixture.hpp"
#include "Settings/SettingsStore.hpp"
#include "TextEngine/PromptSettings.hpp"

namespace tolvex::test {
namespace {

// "😀" is two UTF-16 units and one character.
std::string emoji(std::size_t count) {
    std::string text;
    // Each emoji is four bytes in UTF-8, so the string's size is four times the count.
    for (std::size_t i = 0; i < count; ++i) text += "\xF0\x9F\x98\x80";
    return text;
}

class QuickPanelModelTest : public QuickPanelFixture {};

TEST_F(QuickPanelModelTest, ALargeTextIsHeldUntilConfirmedAndTheConfirmationLastsUntilTheNextShow) {
    struct Row {
        std::string text;
        bool held;
        std::size_t length;
    };
    // The limit is 100000: exactly that many pass, one more is held. 60000 emoji are 120000 UTF-16
    // units, so they are held although the reported length counts 60000 characters. A text that is
    // not held reports a length of 0.
    const std::vector<Row> rows{
        {std::string(100000, 'a'), false, 0}, {std::string(100001, 'a'), true, 100001}, {emoji(60000), true, 60000}};
    for (const Row& row : rows) {
        // The client keeps its calls across the rows, so each row is measured against the count
        // before it.
        const auto before = client.calls().size();
        show(row.text);
        EXPECT_EQ(model->heldLarge(), row.held) << row.length;
        EXPECT_EQ(model->sourceIsLarge(), row.held);
        EXPECT_EQ(model->sourceLength(), row.length);
        EXPECT_EQ(client.calls().size(), before + (row.held ? 0 : 1));
        EXPECT_EQ(model->session().result().empty(), row.held);
    }

    // Confirmed, the same text runs in the other mode without asking again; a new show asks again.
    model->run(true);
    finish();
    EXPECT_FALSE(model->heldLarge());
    EXPECT_EQ(model->session().result(), "Hello there");
    model->setMode(QuickPanelMode::grammar);
    model->run(false);
    finish();
    EXPECT_FALSE(model->heldLarge());
    // A new show drops the confirmation, though the text is still the same. The hold is decided
    // within run itself, so nothing has to be awaited before the checks.
    model->showing();
    model->run(false);
    EXPECT_TRUE(model->heldLarge());
    EXPECT_EQ(model->session().result(), "") << "a held text empties the session";
}

TEST_F(QuickPanelModelTest, RequestsNeededFollowTheModeAndTheProvider) {
    EXPECT_EQ(model->requestsNeeded(), 1u) << "an empty text";
    // Setting the text sends nothing; the count is worked out from the text, mode and provider
    // alone.
    model->setShown({std::string(100001, 'a'), false});
    ASSERT_EQ(state->models().translator().mainProvider(), "cloud");
    EXPECT_EQ(model->requestsNeeded(), 11u);
    model->setMode(QuickPanelMode::grammar);
    EXPECT_EQ(model->requestsNeeded(), 27u);
    // Without the account's pass and without a local model the cloud's road waits for the sign-in; set to this
    // computer, the translation runs here, in smaller parts.
    CloudAccess::set("", std::nullopt);
    model->setMode(QuickPanelMode::translate);
    ASSERT_EQ(state->models().translator().mainProvider(), "cloud");
    // Losing the pass did not change the provider, as the check above shows; the stored setting
    // does. The same text then needs 27 requests instead of 11.
    ASSERT_TRUE(state->settings().save({{"apiProvider", "local"}}));
    ASSERT_EQ(state->models().translator().mainProvider(), "local");
    EXPECT_EQ(model->requestsNeeded(), 27u);
}

TEST_F(QuickPanelModelTest, ABlankTextStartsNothingAndKeepsTheResult) {
    show("Guten Tag");
    ASSERT_EQ(model->session().result(), "Hello there");
    const auto calls = client.calls().size();
    // Leaves out showing, so this is a second run within the same show, where a blank text must
    // not wipe the answer already there.
    model->setShown({" \n\t ", false});
    model->run(false);
    main->drain();
    EXPECT_EQ(client.calls().size(), calls);
    EXPECT_EQ(model->session().result(), "Hello there");
}

TEST_F(QuickPanelModelTest, TheJobFollowsTheModeTargetAndStyles) {
    // The fixture's show touches neither target nor styles, so these values hold for both jobs
    // below.
    model->setTargetLang("de");
    model->setStyle(TranslationStyle::casual);
    model->setGrammarStyle(TranslationStyle::scientific);
    show("  Привет  ");
    const auto translation = client.calls().back().translation;
    ASSERT_TRUE(translation);
    EXPECT_EQ(translation->text, "  Привет  ") << "sent as it stands";
    EXPECT_EQ(translation->targetLang, "de");
    EXPECT_EQ(translation->style, TranslationStyle::casual);
    EXPECT_EQ(translation->sourceLang, std::nullopt);
    show("Ich gehe gestern.", QuickPanelMode::grammar);
    EXPECT_EQ(model->session().error(), std::nullopt);
    // A correction goes out as a chat request: the text travels in the user message and the
    // grammar style's wording in the system message. Both are searched for, since other words may
    // surround them.
    EXPECT_EQ(client.calls().back().operation, ScriptedModelClient::Operation::chatAnswer);
    EXPECT_NE(client.calls().back().user.find("Ich gehe gestern."), std::string::npos);
    EXPECT_NE(
        client.calls().back().system.find(PromptSettings::grammarStyle(TranslationStyle::scientific, state->shared())),
        std::string::npos);
}

TEST_F(QuickPanelModelTest, ASetterGivenItsValueTellsNobody) {
    QSignalSpy changes(model.get(), &QuickPanelModel::changed);
    model->setTargetLang(model->targetLang());
    model->setMode(model->mode());
    model->setStyle(model->style());
    model->setShown(model->shown());
    EXPECT_EQ(changes.count(), 0);
    // Picks a language other than the current one, whatever that is, so the setter has a real
    // change to signal.
    model->setTargetLang(model->targetLang() == "de" ? "fr" : "de");
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(QuickPanelModelTest, ItStartsFromTheStoredTargetAndStyles) {
    EXPECT_EQ(model->targetLang(), "ru");
    EXPECT_EQ(model->style(), TranslationStyle::formal);
    EXPECT_EQ(model->grammarStyle(), TranslationStyle::direct);
    state->settings().save({{"targetLanguage", "ja"}, {"activeStyle", "casual"}, {"grammarStyle", "strict"}});
    // The fixture's model was built before this save, so a second one is made to read the new
    // values as it is constructed.
    QuickPanelModel stored(state->settings(), state->models(), main, manual);
    EXPECT_EQ(stored.targetLang(), "ja");
    EXPECT_EQ(stored.style(), TranslationStyle::casual);
    EXPECT_EQ(stored.grammarStyle(), TranslationStyle::strict);
}

}  // namespace
}  // namespace tolvex::test
