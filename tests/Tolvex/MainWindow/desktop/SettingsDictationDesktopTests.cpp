// The dictation section in the main window as it opens on the private 1366 × 768 desktop with a window manager
// (openbox), with terms, wishes and extra languages stored, and its two subpages; the pictures are kept in the
// build's looks folder for a person to look at.
#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

#include <chrono>

#include "SettingsSection/WishesPage.hpp"
#include "SettingsSection/WordsPage.hpp"
#include "Tolvex/MainWindow/desktop/SettingsDesktopFixture.hpp"

namespace tolvex::test {
namespace {

TEST_F(SettingsDesktop, TheDictationSectionAndItsTermsAndWishes) {
    using namespace std::chrono_literals;
    ASSERT_TRUE(state->save({{"dictationLanguage", "de"},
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

}  // namespace
}  // namespace tolvex::test
