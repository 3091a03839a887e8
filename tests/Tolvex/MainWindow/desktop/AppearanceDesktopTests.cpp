// The appearance section and the editor of the formal style's instruction as the main window shows them on the
// private 1366 × 768 desktop with a window manager (openbox), their pictures kept in the build's looks folder for a
// person to look at; the section again in Russian once the Russian texts are there.
#include <gtest/gtest.h>

#include "Kit/A/AContainers.hpp"
#include "SettingsSection/InstructionPage.hpp"
#include "SettingsSection/SEditor.hpp"
#include "State/SettingsDraft.hpp"
#include "Tolvex/MainWindow/desktop/SettingsDesktopFixture.hpp"

namespace tolvex::test {
namespace {

TEST_F(SettingsDesktop, TheAppearanceSectionAndTheFormalStylesInstruction) {
    openOn(SettingsSection::appearance);
    looksAt(SettingsSection::appearance, "settings-appearance.png");

    const auto formal = EditablePrompt::forStyle(TranslationStyle::formal);
    page()->openSubpage(SettingsSubpage::instruction(formal));
    InstructionPage* shown = nullptr;
    ASSERT_TRUE(servedUntil([&] {
        for (auto* found : page()->findChildren<InstructionPage*>())
            if (found->isVisible()) shown = found;
        return shown != nullptr;
    }));
    serveFor(std::chrono::milliseconds(500));
    const QWidget* window = controller->window();
    EXPECT_GE(shown->mapTo(window, QPoint()).x(), SettingsNav::fixedWidth);
    EXPECT_LE(shown->mapTo(window, QPoint(shown->width(), shown->height())).x(), window->width());
    EXPECT_LE(shown->mapTo(window, QPoint(0, shown->height())).y(), window->height());
    EXPECT_EQ(shown->editor()->text(), PromptSettings::builtIn(formal, state->shared()));
    // The parts keep their own heights, 16 apart, at the top of the column.
    const auto* strip = shown->findChild<AStrip*>();
    ASSERT_TRUE(strip);
    const QWidget* footer = shown->counter()->parentWidget();
    for (const QWidget* part : {static_cast<const QWidget*>(strip), footer}) {
        const int own = part->hasHeightForWidth() ? part->heightForWidth(part->width()) : part->sizeHint().height();
        EXPECT_LE(part->height(), own + 1);
    }
    EXPECT_EQ(shown->editor()->y() - strip->geometry().bottom() - 1, 16);
    EXPECT_EQ(footer->y() - shown->editor()->geometry().bottom() - 1, 16);
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    EXPECT_TRUE(shot.save(QString::fromStdString((looksDir() / "settings-instruction-formal.png").string())));
}

TEST_F(SettingsDesktop, TheAppearanceSectionInRussian) {
    if (!state->ui().t().texts().contains("ru")) GTEST_SKIP() << "the shared data has no Russian texts yet";
    openOn(SettingsSection::appearance);
    page()->draft().setText("uiLanguage", "ru");
    state->ui().reloadLocale();
    ASSERT_EQ(state->ui().t().locale(), UILanguage::ru);
    looksAt(SettingsSection::appearance, "settings-appearance-ru.png");
    EXPECT_EQ(page()->title(), state->ui().t()("ws.set.appearance"));
}

}  // namespace
}  // namespace tolvex::test
