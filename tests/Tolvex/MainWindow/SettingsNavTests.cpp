#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Kit/A/AContainers.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "MainWindow/SettingsNav.hpp"
#include "Tolvex/InterpreterKit/ViewFixture.hpp"

namespace tolvex::test {
namespace {

using Status = InterpreterService::Status;

class SettingsNavTest : public ViewFixture {
protected:
    SettingsNavTest() {
        state->setInterpreter(service.get());
        state->workspace().openSettings(SettingsSection::assist, std::nullopt);
        nav = std::make_unique<SettingsNav>(*state, SettingsSection::assist);
        nav->resize(SettingsNav::fixedWidth, 760);
        nav->show();
        QApplication::processEvents();
    }
    ~SettingsNavTest() override {
        nav.reset();
        state->setInterpreter(nullptr);
    }

    std::vector<SettingsNavItem*> items() const {
        QApplication::processEvents();  // a rebuilt sidebar drops its old entries a turn later
        std::vector<SettingsNavItem*> found;
        for (auto* item : nav->findChildren<SettingsNavItem*>())
            if (item->isVisible()) found.push_back(item);
        return found;
    }
    SettingsNavItem* item(const std::string& anchor) const {
        for (auto* found : items())
            if (found->objectName().toStdString() == anchor) return found;
        return nullptr;
    }
    std::vector<std::string> order() const {
        std::vector<SettingsNavItem*> sorted = items();
        std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) {
            return a->mapTo(a->window(), QPoint()).y() < b->mapTo(b->window(), QPoint()).y();
        });
        std::vector<std::string> names;
        for (auto* found : sorted) names.push_back(found->objectName().toStdString());
        return names;
    }

    std::unique_ptr<SettingsNav> nav;
};

TEST_F(SettingsNavTest, ListsEverySectionOnceUnderItsGroupInOrder) {
    const std::vector<std::string> expected{"settings.back",
                                            "settings.nav.translate",
                                            "settings.nav.assist",
                                            "settings.nav.dictation",
                                            "settings.nav.interpreter",
                                            "settings.nav.models",
                                            "settings.nav.privacy",
                                            "settings.nav.appearance",
                                            "settings.nav.hotkeys",
                                            "settings.nav.permissions",
                                            "settings.nav.account",
                                            "settings.nav.about"};
    EXPECT_EQ(order(), expected);
    std::vector<std::string> headings;
    for (auto* cap : nav->findChildren<ACap*>())
        if (cap->isVisible()) headings.push_back(cap->text());
    EXPECT_EQ(headings, (std::vector<std::string>{text("ws.setGroup.features"), text("ws.setGroup.general"),
                                                  text("ws.setGroup.account")}));
    for (auto* found : items()) {
        if (found->look().kind != SettingsNavItem::Kind::section) continue;
        SCOPED_TRACE(found->objectName().toStdString());
        EXPECT_EQ(found->isChecked(), found->objectName() == "settings.nav.assist");
        EXPECT_EQ(found->look().selected, found->isChecked());
    }
}

TEST_F(SettingsNavTest, OnlyThePermissionsEntryCarriesTheDotAndOnlyWhileAttentionIsNeeded) {
    for (const bool attention : {false, true, false}) {
        SCOPED_TRACE(attention);
        nav->setNeedsAttention(attention);
        for (auto* found : items()) {
            const bool permissions = found->objectName() == "settings.nav.permissions";
            EXPECT_EQ(found->look().attention, attention && permissions) << found->objectName().toStdString();
            EXPECT_EQ(found->accessibleDescription().toStdString(),
                      attention && permissions ? text("ws.needsAttention") : "");
        }
    }
}

TEST_F(SettingsNavTest, TheWayBackToTheInterpreterShowsOnlyWhileItListens) {
    const auto listeningShown = [&] {
        for (auto* found : items())
            if (found->look().kind == SettingsNavItem::Kind::listening) return true;
        return false;
    };
    for (const Status status : {Status::idle, Status::starting, Status::listening, Status::finishing, Status::error}) {
        service->setStatus(status);
        EXPECT_EQ(listeningShown(), status == Status::listening) << static_cast<int>(status);
    }
    service->setStatus(Status::listening);
    for (auto* found : items())
        if (found->look().kind == SettingsNavItem::Kind::listening) QTest::mouseClick(found, Qt::LeftButton);
    EXPECT_FALSE(state->workspace().settings());
    EXPECT_EQ(state->workspace().page(), WorkspacePage::interpreter);
}

TEST_F(SettingsNavTest, ItemsRouteAndEscapeGoesBackToWork) {
    QTest::mouseClick(item("settings.nav.hotkeys"), Qt::LeftButton);
    EXPECT_EQ(state->workspace().settings(), SettingsSection::hotkeys);
    // The section already shown is asked for again: the route counts the request.
    nav->setSection(SettingsSection::hotkeys);
    const int asked = state->workspace().settingsAsked();
    QTest::mouseClick(item("settings.nav.hotkeys"), Qt::LeftButton);
    EXPECT_EQ(state->workspace().settings(), SettingsSection::hotkeys);
    EXPECT_EQ(state->workspace().settingsAsked(), asked + 1);

    QTest::keyClick(nav.get(), Qt::Key_Escape);
    EXPECT_FALSE(state->workspace().settings());
    // Without a section open, back to work does nothing.
    QTest::mouseClick(item("settings.back"), Qt::LeftButton);
    EXPECT_FALSE(state->workspace().settings());
}

TEST_F(SettingsNavTest, TheSelectedEntrySitsOnTheSelectionFill) {
    SettingsNavItem* selected = item("settings.nav.assist");
    SettingsNavItem* other = item("settings.nav.translate");
    ASSERT_TRUE(selected && other);
    const QImage on = selected->grab().toImage();
    const QImage off = other->grab().toImage();
    // Sampled inside the rounded fill, between the icon and the title.
    const QPoint inside(on.width() - 12, on.height() / 2);
    EXPECT_EQ(on.pixelColor(inside).rgb(), kit::resolve(A::sel, selected).rgb());
    EXPECT_NE(off.pixelColor(inside).rgb(), kit::resolve(A::sel, other).rgb());
}

// Whether the label paints a pixel of about the colour: the core of a stroke of its text.
bool drawnIn(QWidget& label, const DynColor& colour) {
    const QImage image = label.grab().toImage();
    const QColor wanted = kit::resolve(colour, &label);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor seen = image.pixelColor(x, y);
            if (std::abs(seen.red() - wanted.red()) + std::abs(seen.green() - wanted.green()) +
                    std::abs(seen.blue() - wanted.blue()) <
                24)
                return true;
        }
    return false;
}

// The note at the foot promises that changes are saved only while they are: after a failed write it says they are
// not saved yet, in the warning colour, until a write succeeds.
TEST_F(SettingsNavTest, TheNoteSaysNotSavedYetUntilAWriteSucceeds) {
    // A rebuilt sidebar drops its old entries a turn later.
    const auto note = [this]() -> KitLabel* {
        for (auto* label : nav->findChildren<KitLabel*>("settings.savedNote"))
            if (label->isVisible()) return label;
        return nullptr;
    };
    ASSERT_TRUE(note());
    EXPECT_EQ(note()->text(), text("ws.savedAtOnce"));
    // A folder with something in it where the file goes: not even root can replace it.
    std::filesystem::remove(support() / "config.json");
    std::filesystem::create_directories(support() / "config.json/keep");
    EXPECT_FALSE(state->save({{"theme", "dark"}}));
    EXPECT_EQ(note()->text(), "Not saved yet.");
    EXPECT_TRUE(drawnIn(*note(), A::warn));
    EXPECT_FALSE(drawnIn(*note(), A::subtle));
    // A rebuild, for another section, keeps saying it.
    nav->setSection(SettingsSection::models);
    QApplication::processEvents();
    EXPECT_EQ(note()->text(), text("ws.notSavedYet"));

    std::filesystem::remove_all(support() / "config.json");
    EXPECT_TRUE(state->save({}));
    EXPECT_EQ(note()->text(), "Changes are saved as you make them.");
    EXPECT_TRUE(drawnIn(*note(), A::subtle));
    EXPECT_FALSE(drawnIn(*note(), A::warn));
}

}  // namespace
}  // namespace tolvex::test
