#pragma once

#include <QKeySequence>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Localization/Localizer.hpp"

class QMenuBar;
class QTextDocument;

namespace tolvex {

// The app's menus: the application menu, Edit and Window. Linux has no menu bar of the whole desktop, so the
// current definition is kept here and every window's own menu bar takes it (attach); each install re-titles the
// attached bars in the interface language of that install. Main thread only.
class AppMenu {
public:
    // One item; an empty key is a separator.
    struct Item {
        std::string key;
        QString title;
        QKeySequence shortcut;
        std::function<void()> action;
    };
    struct Menu {
        QString title;
        std::vector<Item> items;
    };
    // What the application menu's items do that the app shell answers.
    struct Actions {
        std::function<void()> settings = [] {};
        std::function<void()> checkForUpdates = [] {};
        std::function<void()> welcome = [] {};
        std::function<void()> quit = [] {};
    };

    // Builds the three menus afresh with the texts of `t` and refills every attached bar. The About panel's
    // contact line and links are refreshed first.
    static void install(const Localizer& t, const Actions& actions);
    // The menus of the last install, in the bar's order; empty before the first.
    static const std::vector<Menu>& menus();
    // Fills the bar with the current menus now and at every later install, for as long as it exists.
    static void attach(QMenuBar* bar);
};

// The credits of the About panel: a contact line with a mail link, then links to the website's privacy and terms
// pages, in the texts of the last menu install. Main thread only.
class AboutPanel {
public:
    using Link = std::pair<std::string, QUrl>;  // title, address

    static AboutPanel& shared();

    std::string contact;
    std::vector<Link> links;
    // Shows the credits; the app shell replaces it, and by default nothing is shown.
    std::function<void(const QTextDocument& credits)> present = [](const QTextDocument&) {};

    // The About item's action: present() with the credits.
    void show();
    // The credits, composed anew: the contact line (its first mention of the contact address a mail link), then
    // the links, the first after a line feed when there is a contact line, each further one after " · "; every
    // paragraph centred, in the small secondary type of the palette. Made with a text cursor, never from markup.
    std::unique_ptr<QTextDocument> credits() const;

    // The privacy and terms pages of `site` in the interface language of `t`, each only when its address parses.
    static std::vector<Link> siteLinks(const Localizer& t, const std::string& site);
};

}  // namespace tolvex
