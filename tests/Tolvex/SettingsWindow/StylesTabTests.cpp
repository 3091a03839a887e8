#include <QAbstractButton>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Kit/DS/DSSwitch.hpp"
#include "Kit/Style/Shapes.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "SettingsWindow/PromptEditor.hpp"
#include "SettingsWindow/StyleCard.hpp"
#include "SettingsWindow/StylesTab.hpp"
#include "SettingsWindow/ToggleRow.hpp"
#include "State/SettingsDraft.hpp"
#include "Tolvex/SettingsSection/RowKitFixture.hpp"

namespace tolvex::test {
namespace {

using nlohmann::json;

// The styles tab over a draft that waits for Save, as the settings window's does.
class StylesTabTest : public RowKitFixture {
protected:
    StylesTab* open(const json& stored) {
        writeConfig(stored);
        state = make();
        draft = std::make_unique<SettingsDraft>(state->settings());
        before = config();
        return shown(new StylesTab(state->ui(), state->models(), state->shared(), *draft), 640);
    }
    void TearDown() override {
        window.reset();
        draft.reset();
    }
    StyleCard* card(StylesTab& tab, const std::string& style) const {
        for (StyleCard* found : tab.cards())
            if (found->head()->objectName().toStdString() == "style:" + style) return found;
        ADD_FAILURE() << "no card " << style;
        return nullptr;
    }
    // The styles whose card is active, in the tab's order, and the badge each card shows.
    static std::vector<std::string> activeCards(StylesTab& tab) {
        std::vector<std::string> active;
        for (StyleCard* card : tab.cards())
            if (card->active()) active.push_back(card->head()->objectName().toStdString().substr(6));
        return active;
    }
    std::vector<std::string> badges(StylesTab& tab) const {
        std::vector<std::string> shown;
        for (StyleCard* card : tab.cards()) shown.push_back(card->badge()->text());
        return shown;
    }
    // What the card paints over a transparent ground.
    static QImage cardLook(StyleCard& card) {
        QImage image(card.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        card.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        return image;
    }

    std::unique_ptr<SettingsDraft> draft;
    json before;
};

TEST_F(StylesTabTest, TheActiveCardFollowsTheStoredStyleAndItsTextFallsBackToFormal) {
    struct Row {
        const char* name;
        json stored;
        std::vector<std::string> active;
    };
    const std::vector<Row> rows{
        {"missing", json::object(), {"formal"}},
        {"a style", {{"activeStyle", "casual"}}, {"casual"}},
        {"no style's name", {{"activeStyle", "poetic"}}, {}},
        {"another case", {{"activeStyle", "Casual"}}, {}},
        {"not a text", {{"activeStyle", 3}}, {"formal"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        StylesTab* tab = open(row.stored);
        ASSERT_EQ(tab->cards().size(), 5U);
        EXPECT_EQ(activeCards(*tab), row.active);
        const std::string order[] = {"direct", "strict", "formal", "scientific", "casual"};
        for (std::size_t i = 0; i < 5; ++i) {
            StyleCard* shown = tab->cards()[i];
            EXPECT_EQ(shown->head()->objectName().toStdString(), "style:" + order[i]);
            EXPECT_EQ(shown->badge()->text(),
                      state->ui().t()(shown->active() ? "settings.active" : "settings.useStyle"));
            EXPECT_EQ(shown->head()->accessibleName().toStdString(), state->ui().t()("style." + order[i] + ".name"));
        }
    }
}

TEST_F(StylesTabTest, AClickChangesOnlyTheActiveStyleInTheDraftAndNeverTheFile) {
    struct Row {
        const char* name;
        json stored;
        const char* clicked;
        bool changed;  // whether the draft then counts "activeStyle" as an edit
    };
    const json prompts = {{"casual", "Write like a pirate."}};
    const std::vector<Row> rows{
        {"another style", {{"activeStyle", "formal"}, {"stylePrompts", prompts}}, "casual", true},
        {"from no style", {{"activeStyle", "poetic"}, {"stylePrompts", prompts}}, "direct", true},
        {"the active one again", {{"activeStyle", "casual"}, {"stylePrompts", prompts}}, "casual", false},
        {"the default one", {{"stylePrompts", prompts}}, "formal", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        StylesTab* tab = open(row.stored);
        StyleCard* clicked = card(*tab, row.clicked);
        const std::string prompt = clicked->editor()->text();
        clickAt(clicked->head(), QPoint(4, 4));
        QApplication::processEvents();
        EXPECT_EQ(draft->value("activeStyle"), json(row.clicked));
        EXPECT_EQ(activeCards(*tab), std::vector<std::string>{row.clicked});
        EXPECT_EQ(clicked->badge()->text(), state->ui().t()("settings.active"));
        EXPECT_EQ(draft->changes().contains("activeStyle"), row.changed);
        EXPECT_FALSE(draft->changes().contains("stylePrompts"));
        EXPECT_EQ(draft->value("stylePrompts"), prompts);
        EXPECT_EQ(clicked->editor()->text(), prompt);
        EXPECT_EQ(config(), before);
    }
}

TEST_F(StylesTabTest, TheRecentLanguagesSwitchReadsOnlyABooleanAndWritesTrue) {
    struct Row {
        const char* name;
        json stored;
        bool shown;
    };
    const std::vector<Row> rows{
        {"missing", json::object(), false},
        {"a text", {{"recentLanguages", "true"}}, false},
        {"off", {{"recentLanguages", false}}, false},
        {"on", {{"recentLanguages", true}}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        StylesTab* tab = open(row.stored);
        auto* recent = tab->findChild<ToggleRow*>("styles:recent");
        ASSERT_NE(recent, nullptr);
        EXPECT_EQ(recent->toggle()->isOn(), row.shown);
        if (row.shown) continue;
        QTest::mouseClick(recent->toggle(), Qt::LeftButton);
        EXPECT_EQ(draft->value("recentLanguages"), json(true));
        EXPECT_EQ(config(), before);
    }
}

TEST_F(StylesTabTest, ThePromptOfACardGoesIntoTheDraftUnderItsStyle) {
    StylesTab* tab = open({{"activeStyle", "formal"}});
    PromptEditor* editor = card(*tab, "scientific")->editor();
    editor->field()->selectAll();
    editor->field()->insertPlainText("Use SI units throughout.");
    QApplication::processEvents();
    EXPECT_EQ(draft->value("stylePrompts"), json({{"scientific", "Use SI units throughout."}}));
    EXPECT_EQ(draft->value("activeStyle"), json("formal"));
    EXPECT_EQ(config(), before);
}

TEST_F(StylesTabTest, TheCardsAreTintedWhileActiveAndTakeTheCurrentSkinsCorners) {
    for (const Skin skin : Skins::allCases) {
        SCOPED_TRACE(std::string(rawValue(skin)));
        writeConfig({{"uiSkin", std::string(rawValue(skin))}, {"activeStyle", "strict"}});
        state = make();
        state->ui().applyTheme();
        draft = std::make_unique<SettingsDraft>(state->settings());
        StylesTab* tab = shown(new StylesTab(state->ui(), state->models(), state->shared(), *draft), 640);
        const SkinColors& colours = SkinColors::of(skin);
        const QImage active = cardLook(*card(*tab, "strict"));
        const QImage plain = cardLook(*card(*tab, "direct"));
        const QPoint edge(active.width() / 2, 0);
        const QPoint inside(active.width() / 2, 6);
        // The active card: an accent line at 0.6 over an accent tint at 0.04.
        QColor line = active.pixelColor(edge);
        EXPECT_NEAR(line.alpha(), 0.62 * 255, 8);
        line.setAlpha(255);
        EXPECT_TRUE(near(line, resolve(colours.accent, Appearance::light, skin), 6)) << line.name().toStdString();
        const QColor tint = active.pixelColor(inside);
        EXPECT_NEAR(tint.alpha(), 0.04 * 255, 3);
        // The others: the skin's line around its surface.
        EXPECT_TRUE(near(plain.pixelColor(inside), resolve(colours.surface, Appearance::light, skin), 3));
        EXPECT_FALSE(near(plain.pixelColor(edge), plain.pixelColor(inside), 3));
        QColor plainLine = plain.pixelColor(edge);
        plainLine.setAlpha(255);
        EXPECT_FALSE(near(plainLine, resolve(colours.accent, Appearance::light, skin), 20));
        // The corner: a point that a 16-point curve leaves out and an 8-point one covers.
        const double radius = kit::cardCornerRadius(skin);
        EXPECT_EQ(radius, skin == Skin::aurora ? 16 : skin == Skin::indigo ? 14 : 8);
        EXPECT_EQ(plain.pixelColor(3, 3).alpha() > 0, skin == Skin::graphite);
        window.reset();
    }
}

}  // namespace
}  // namespace tolvex::test
