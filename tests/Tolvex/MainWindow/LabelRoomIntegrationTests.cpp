// Room for every label on a small laptop's screen: the real main window offscreen at the size it takes on a
// 1366 × 768 screen, over every page and settings section, in English and in Russian.
#include <QLineEdit>
#include <QStyle>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Kit/Text/KitLabel.hpp"
#include "MainWindow/MainWindowController.hpp"
#include "MainWindow/WorkspaceSidebar.hpp"
#include "MainWindowAppFixture.hpp"

namespace tolvex::test {
namespace {

std::string placeOf(const QWidget& widget) {
    std::string place = widget.metaObject()->className();
    for (const QWidget* up = widget.parentWidget(); up && place.size() < 200; up = up->parentWidget())
        if (!up->objectName().isEmpty()) return place + " in " + up->objectName().toStdString();
    return place;
}

// Whether a field's hint is cut: Qt elides it to the field's text room, its frame and margins taken off.
bool placeholderCut(const QLineEdit& field) {
    if (!field.text().isEmpty() || field.placeholderText().isEmpty()) return false;
    const int frame = field.hasFrame() ? field.style()->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
    const QMargins margins = field.textMargins() + field.contentsMargins();
    const int room = field.width() - 2 * frame - margins.left() - margins.right() - 4;
    return field.fontMetrics().horizontalAdvance(field.placeholderText()) > room;
}

// Every visible text of the window shown cut short at its tail.
std::vector<std::string> cutTexts(QWidget& window) {
    std::vector<std::string> cut;
    for (auto* label : window.findChildren<KitLabel*>())
        if (label->isVisible() && label->isElided()) cut.push_back("\"" + label->text() + "\" in " + placeOf(*label));
    for (auto* item : window.findChildren<SidebarItem*>())
        if (item->isVisible() && item->isTitleElided()) cut.push_back("\"" + item->look().title + "\" in the sidebar");
    for (auto* field : window.findChildren<QLineEdit*>())
        if (field->isVisible() && placeholderCut(*field))
            cut.push_back("\"" + field->placeholderText().toStdString() + "\" in " + placeOf(*field));
    return cut;
}

class LabelRoom : public MainWindowAppFixture, public testing::WithParamInterface<const char*> {};

TEST_P(LabelRoom, NoLabelIsCutOnTheMainPagesOrTheSettingsAt1366By768) {
    writeConfig(
        {{"historyEnabled", true}, {"apiProvider", "cloud"}, {"targetLanguage", "de"}, {"uiLanguage", GetParam()}});
    openOn(WorkspacePage::translate);
    ASSERT_EQ(rawValue(app().ui().t().locale()), std::string(GetParam()));
    QWidget* window = mainWindow->window();
    ASSERT_TRUE(window);
    const QRect screen(0, 0, 1366, 768);
    window->resize(MainWindowFrames::fitted(QRect(QPoint(), MainWindowFrames::preferred), screen).size());
    settle();

    const auto check = [&](const std::string& where) {
        window->grab();  // lays out and paints every page as shown
        settle();
        EXPECT_EQ(cutTexts(*window), std::vector<std::string>{})
            << where << " at " << window->width() << " × " << window->height();
    };
    for (WorkspacePage page : WorkspacePages::allCases) {
        openOn(page);
        check("the " + std::string(WorkspacePages::rawValue(page)) + " page");
    }
    for (SettingsSection section : SettingsSections::allCases) {
        app().workspace().openSettings(section, std::nullopt);
        app().links().mainWindowOpener();
        settle();
        check("the " + std::string(SettingsSections::rawValue(section)) + " settings");
    }
}

INSTANTIATE_TEST_SUITE_P(InEitherLanguage, LabelRoom, testing::Values("en", "ru"));

}  // namespace
}  // namespace tolvex::test
