// The dictation section in the main window as it opens on the private 1366 × 768 desktop with a window manager
// (openbox), with terms, wishes and extra languages stored, and its two subpages; the pictures are kept in the
// build's looks folder for a person to look at.
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>

#include "PageKit/TextCardTools.hpp"
#include "SettingsSection/WishesPage.hpp"
#include "SettingsSection/WordsPage.hpp"
#include "Tolvex/MainWindow/desktop/SettingsDesktopFixture.hpp"

namespace tolvex::test {
namespace {

// A key pressed and released in `widget`, with the text it types.
void sendKey(QWidget* widget, int key, const QString& text) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &up);
}

void typeInto(QWidget* widget, const QString& text) {
    for (const QChar c : text) sendKey(widget, 0, QString(c));
}

TEST_F(SettingsDesktop, TheDictationSectionAndItsTermsAndWishes) {
    using namespace std::chrono_literals;
    ASSERT_TRUE(state->settings().save({{"dictationLanguage", "de"},
                                        {"dictationExtraLanguages", nlohmann::json::array({"en", "fr"})},
                                        {"dictationMode", "proofread"},
                                        {"dictationTerms", "Kraków, Łódź, Tolvex"},
                                        {"dictationWishes", "Short sentences.\nNo exclamation marks."}}));
    openOn(SettingsSection::dictation);
    looksAt(SettingsSection::dictation, "settings-dictation.png");

    const struct {
        SettingsSubpage::Kind kind;
        const char* picture;
    } subpages[]{{SettingsSubpage::Kind::words, "settings-dictation-words.png"},
                 {SettingsSubpage::Kind::wishes, "settings-dictation-wishes.png"}};
    for (const auto& sub : subpages) {
        SCOPED_TRACE(sub.picture);
        page()->openSubpage(SettingsSubpage::of(sub.kind));
        ASSERT_TRUE(servedUntil([&] {
            return sub.kind == SettingsSubpage::Kind::words ? page()->findChild<WordsPage*>() != nullptr
                                                            : page()->findChild<WishesPage*>() != nullptr;
        }));
        serveFor(500ms);
        const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        EXPECT_TRUE(shot.save(QString::fromStdString((looksDir() / sub.picture).string())));
    }
}

// Every save makes the shell reload the texts and count the settings' version up: typing in the terms field and the
// wishes editor goes on in the same field, which keeps the keyboard and what was typed.
TEST_F(SettingsDesktop, TypingInTheTermsAndWishesGoesOnAcrossTheShellsReloadAfterEachSave) {
    state->settings().onSaved = [this](const std::set<std::string>&) {
        state->ui().reloadLocale();
        state->settings().setVersion(state->settings().version() + 1);
    };
    openOn(SettingsSection::dictation);
    page()->openSubpage(SettingsSubpage::of(SettingsSubpage::Kind::wishes));
    ASSERT_TRUE(servedUntil([&] { return page()->findChild<WishesPage*>() != nullptr; }));
    QPointer<QTextEdit> editor = page()->findChild<WishesPage*>()->editor();
    editor->setFocus();
    ASSERT_TRUE(servedUntil([&] { return editor->hasFocus(); }));
    for (const char c : std::string("Brief")) {
        typeInto(editor, QString(QChar(c)));
        serveFor(std::chrono::milliseconds(50));
        ASSERT_TRUE(editor && editor->hasFocus()) << c;
    }
    EXPECT_EQ(editor->toPlainText(), "Brief");
    EXPECT_EQ(state->settings().store().string("dictationWishes"), "Brief");

    page()->openSubpage(SettingsSubpage::of(SettingsSubpage::Kind::words));
    ASSERT_TRUE(servedUntil([&] { return page()->findChild<WordsPage*>() != nullptr; }));
    QPointer<QLineEdit> field = page()->findChild<WordsPage*>()->field();
    field->setFocus();
    ASSERT_TRUE(servedUntil([&] { return field->hasFocus(); }));
    typeInto(field, "Kraków");
    sendKey(field, Qt::Key_Return, "\r");
    serveFor(std::chrono::milliseconds(100));
    typeInto(field, "Łódź");
    serveFor(std::chrono::milliseconds(100));
    ASSERT_TRUE(field && field->hasFocus());
    EXPECT_EQ(field->text().toStdString(), "Łódź");
    EXPECT_EQ(state->settings().store().string("dictationTerms"), "Kraków");
}

}  // namespace
}  // namespace tolvex::test
