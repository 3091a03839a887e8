/*
 * Checks the application menu and the about panel by what they hold after an install. The menu
 * test compares two views of one install: the item lists AppMenu gives out, and the actions of a
 * real QMenuBar attached to it. The credits tests flatten a text document into runs of text and
 * link, so that layout, links and paragraph breaks are compared as plain vectors. AppMenu and
 * AboutPanel::shared() keep their state between calls, so a test that reads them installs its own
 * texts first, and what it leaves in the shared panel stays there for later tests.
 */
#include <QMenuBar>
#include <QTextBlock>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "App/AppInfo.hpp"
#include "Shell/AppMenu.hpp"
#include "support/ScopedDebugEnvironment.hpp"

namespace tolvex {
namespace {

// Every key the menus use, in English, and in Russian with a marker.
UITexts menuTexts() {
    const std::vector<std::string> keys{
        "native.menu.about",  "upd.menu",          "native.menu.welcome",  "tray.settings",
        "tray.quit",          "native.menu.edit",  "native.menu.undo",     "native.menu.redo",
        "native.menu.cut",    "common.copy",       "native.menu.paste",    "native.menu.selectAll",
        "native.menu.window", "native.menu.close", "native.menu.minimize", "native.menu.zoom"};
    UITexts texts;
    // A text names its own key, so an item that looked up the wrong key shows which one it took.
    // The language prefix tells an item left over from the English install from a Russian one.
    for (const auto& key : keys) {
        texts["en"][key] = "en " + key;
        texts["ru"][key] = "ру " + key;
    }
    // The placeholder stays in the text here; the address is put in by the install, as the check
    // of the shared panel's contact shows.
    texts["en"]["about.contact"] = "Write to {email}";
    texts["ru"]["about.contact"] = "Пишите на {email}";
    return texts;
}

// One menu item as plain strings. A separator has all three empty, which is how the expected lists
// below write it.
struct Shown {
    std::string key;
    std::string title;
    std::string shortcut;
};

// Reads the items from AppMenu itself, not from a bar, so it needs an install but no attached bar.
std::vector<std::vector<Shown>> shownItems() {
    std::vector<std::vector<Shown>> shown;
    for (const auto& menu : AppMenu::menus()) {
        auto& items = shown.emplace_back();
        for (const auto& item : menu.items)
            items.push_back({item.key, item.title.toStdString(), item.shortcut.toString().toStdString()});
    }
    return shown;
}

TEST(AppMenu, InstallingTwiceLeavesOneSetOfThreeMenusInTheSecondLanguageWithTheirShortcuts) {
    const UITexts texts = menuTexts();
    int settingsAsked = 0;
    int welcomeAsked = 0;
    QMenuBar bar;
    AppMenu::install(Localizer(texts, UILanguage::en), {});
    AppMenu::attach(&bar);
    // The bar was attached between the two installs, so this one has to replace the menus already
    // in it. Menus added to the old ones would give six instead of three.
    AppMenu::install(Localizer(texts, UILanguage::ru),
                     {.settings = [&] { ++settingsAsked; }, .welcome = [&] { ++welcomeAsked; }});

    const auto ru = [](const std::string& key) { return "ру " + key; };
    const std::vector<std::vector<Shown>> expected{
        {{"native.menu.about", ru("native.menu.about"), ""},
         {"upd.menu", ru("upd.menu"), ""},
         {"native.menu.welcome", ru("native.menu.welcome"), ""},
         {"", "", ""},
         {"tray.settings", ru("tray.settings"), "Ctrl+,"},
         {"", "", ""},
         {"tray.quit", ru("tray.quit"), "Ctrl+Q"}},
        {{"native.menu.undo", ru("native.menu.undo"), "Ctrl+Z"},
         {"native.menu.redo", ru("native.menu.redo"), "Ctrl+Shift+Z"},
         {"", "", ""},
         {"native.menu.cut", ru("native.menu.cut"), "Ctrl+X"},
         {"common.copy", ru("common.copy"), "Ctrl+C"},
         {"native.menu.paste", ru("native.menu.paste"), "Ctrl+V"},
         {"native.menu.selectAll", ru("native.menu.selectAll"), "Ctrl+A"}},
        {{"native.menu.close", ru("native.menu.close"), "Ctrl+W"},
         {"native.menu.minimize", ru("native.menu.minimize"), "Ctrl+M"},
         {"native.menu.zoom", ru("native.menu.zoom"), ""}},
    };
    const auto shown = shownItems();
    // The sizes are asserted before the loops, since the expected lists are indexed by positions
    // taken from the shown ones.
    ASSERT_EQ(shown.size(), expected.size());
    for (std::size_t m = 0; m < shown.size(); ++m) {
        ASSERT_EQ(shown[m].size(), expected[m].size()) << m;
        for (std::size_t i = 0; i < shown[m].size(); ++i) {
            EXPECT_EQ(shown[m][i].key, expected[m][i].key);
            EXPECT_EQ(shown[m][i].title, expected[m][i].title);
            EXPECT_EQ(shown[m][i].shortcut, expected[m][i].shortcut) << shown[m][i].key;
        }
    }

    // The attached bar took the second install, once.
    const auto menus = bar.actions();
    ASSERT_EQ(menus.size(), 3);
    EXPECT_EQ(menus[0]->text().toStdString(), "Tolvex");
    EXPECT_EQ(menus[1]->text().toStdString(), ru("native.menu.edit"));
    EXPECT_EQ(menus[2]->text().toStdString(), ru("native.menu.window"));
    const auto applicationItems = menus[0]->menu()->actions();
    // Five items and two separators. The fixed positions used below, 2 for the welcome and 4 for
    // the settings, count the separators too.
    ASSERT_EQ(applicationItems.size(), 7);
    // Every item of the bar shows its key: its own shortcut, or, where the window holds the key, in the shortcut
    // column of its text.
    for (int m = 0; m < 3; ++m) {
        const auto items = menus[m]->menu()->actions();
        ASSERT_EQ(std::size_t(items.size()), expected[m].size());
        for (int i = 0; i < items.size(); ++i) {
            // Section 1 is what follows the first tab: "ру common.copy\tCtrl+C" gives "Ctrl+C". A
            // text without a tab gives an empty string, which is what separators and items without
            // a key expect.
            const QString shownKey =
                items[i]->shortcut().isEmpty() ? items[i]->text().section(u'\t', 1) : items[i]->shortcut().toString();
            EXPECT_EQ(shownKey.toStdString(), expected[m][std::size_t(i)].shortcut) << expected[m][std::size_t(i)].key;
        }
    }
    EXPECT_EQ(applicationItems[4]->text().section(u'\t', 0, 0).toStdString(), ru("tray.settings"));
    // The settings item is one whose key the window holds: the action has no shortcut of its own,
    // and "Ctrl+," stands only in its text.
    EXPECT_TRUE(applicationItems[4]->shortcut().isEmpty());
    applicationItems[4]->trigger();
    EXPECT_EQ(settingsAsked, 1);
    // The welcome comes back from the menu, also once its flow is done.
    EXPECT_EQ(applicationItems[2]->text().toStdString(), ru("native.menu.welcome"));
    applicationItems[2]->trigger();
    EXPECT_EQ(welcomeAsked, 1);
    EXPECT_EQ(AboutPanel::shared().contact, "Пишите на " + std::string(AppInfo::contactEmail));
}

// One run of the credits: its text and link; "¶" stands between paragraphs.
struct CreditRun {
    std::string text;
    std::string link;
    bool operator==(const CreditRun&) const = default;
};

// GoogleTest finds this by argument lookup and prints a failed run as its text and link.
void PrintTo(const CreditRun& run, std::ostream* os) { *os << "{\"" << run.text << "\", \"" << run.link << "\"}"; }

// Flattens the document block by block. The checks in here are EXPECT because ASSERT returns
// without a value and so needs a void function.
std::vector<CreditRun> runs(const QTextDocument& document) {
    std::vector<CreditRun> found;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // The marker goes before every block but the first, so a document of two paragraphs has
        // one, and an empty leading paragraph would show as a marker at the front.
        if (block != document.begin()) found.push_back({"¶", ""});
        EXPECT_EQ(block.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        // A fragment is a stretch of text in one character format, so neighbouring text in the
        // same format comes back as one run.
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const auto format = fragment.fragment().charFormat();
            EXPECT_EQ(format.fontPointSize(), 11);
            found.push_back(
                {fragment.fragment().text().toStdString(), format.isAnchor() ? format.anchorHref().toStdString() : ""});
        }
    }
    return found;
}

struct CreditsCase {
    // Also becomes part of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    std::string contact;
    std::vector<AboutPanel::Link> links;
    std::vector<CreditRun> runs;
};

void PrintTo(const CreditsCase& c, std::ostream* os) { *os << c.name; }

class Credits : public testing::TestWithParam<CreditsCase> {};

TEST_P(Credits, AreComposedAsTheirRunsSay) {
    const auto& c = GetParam();
    AboutPanel panel;
    panel.contact = c.contact;
    panel.links = c.links;
    EXPECT_EQ(runs(*panel.credits()), c.runs);
}

const std::string email(AppInfo::contactEmail);
const AboutPanel::Link privacy{"Конфиденциальность", QUrl("https://tolvex.app/privacy")};
const AboutPanel::Link terms{"条款", QUrl("https://tolvex.app/terms")};

// In the first case only the first address becomes a link; the second stays in the plain run. The
// text before it is 10 UTF-16 units but 18 UTF-8 bytes, so an offset counted in one and used in
// the other would misplace the link. The cases without a contact or without links expect no
// paragraph marker, hence no empty paragraph.
INSTANTIATE_TEST_SUITE_P(
    Cases, Credits,
    testing::Values(CreditsCase{"contact_with_the_address_and_two_links",
                                "Пишите 📮 " + email + " и " + email,
                                {privacy, terms},
                                {{"Пишите 📮 ", ""},
                                 {email, "mailto:" + email},
                                 {" и " + email, ""},
                                 {"¶", ""},
                                 {"Конфиденциальность", "https://tolvex.app/privacy"},
                                 {" · ", ""},
                                 {"条款", "https://tolvex.app/terms"}}},
                    CreditsCase{"no_contact_puts_the_first_link_first",
                                "",
                                {privacy, terms},
                                {{"Конфиденциальность", "https://tolvex.app/privacy"},
                                 {" · ", ""},
                                 {"条款", "https://tolvex.app/terms"}}},
                    CreditsCase{"a_contact_without_the_address_has_no_mail_link",
                                "Write to us",
                                {terms},
                                {{"Write to us", ""}, {"¶", ""}, {"条款", "https://tolvex.app/terms"}}},
                    CreditsCase{"no_links", "Write to " + email, {}, {{"Write to ", ""}, {email, "mailto:" + email}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AboutPanel, LinksArePagesOfTheSiteInTheInterfaceLanguageThatParse) {
    // There are no German texts, so the German case below expects the English titles, with
    // addresses that have no language part.
    const UITexts texts{{"en", {{"about.privacy", "Privacy"}, {"about.terms", "Terms"}}},
                        {"pl", {{"about.privacy", "Prywatność"}, {"about.terms", "Warunki"}}}};
    struct Case {
        UILanguage language;
        std::string site;
        std::vector<AboutPanel::Link> links;
    };
    // The last two sites, one with a space in its host and one without a scheme, must give no
    // links at all.
    for (const auto& c : {
             Case{UILanguage::pl,
                  "https://tolvex.app",
                  {{"Prywatność", QUrl("https://tolvex.app/pl/privacy")},
                   {"Warunki", QUrl("https://tolvex.app/pl/terms")}}},
             Case{UILanguage::de,
                  "https://tolvex.app",
                  {{"Privacy", QUrl("https://tolvex.app/privacy")}, {"Terms", QUrl("https://tolvex.app/terms")}}},
             Case{UILanguage::en, "https://tol vex.app", {}},
             Case{UILanguage::en, "no site", {}},
         }) {
        SCOPED_TRACE(c.site);
        EXPECT_EQ(AboutPanel::siteLinks(Localizer(texts, c.language), c.site), c.links);
    }
}

TEST(AboutPanel, TheAboutItemPresentsTheCredits) {
    AppMenu::install(Localizer(menuTexts(), UILanguage::en), {});
    std::vector<CreditRun> presented;
    // Takes the place of showing the panel. The document is turned into runs during the call, so
    // nothing of it is kept afterwards.
    AboutPanel::shared().present = [&](const QTextDocument& credits) { presented = runs(credits); };
    AppMenu::menus().front().items.front().action();
    ASSERT_FALSE(presented.empty());
    EXPECT_EQ(presented.front(), (CreditRun{"Write to ", ""}));
    // The shared panel outlives this test while the handler above refers to a local vector, so an
    // empty handler replaces it.
    AboutPanel::shared().present = [](const QTextDocument&) {};
}

}  // namespace
}  // namespace tolvex
