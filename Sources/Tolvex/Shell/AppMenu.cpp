/*
 * Keeps one list of menu definitions and turns it into Qt menus and actions in every attached bar.
 * install() refreshes the About texts, replaces the list and refills the bars that still exist,
 * while attach() adds a bar and fills it from the same list, so the two can be called in either
 * order. The Edit and Window commands carry no target: they look up the focused widget or the
 * active window at the moment they are triggered. The About panel composes its credits as a
 * document and hands that to a replaceable callback.
 */
#include "Shell/AppMenu.hpp"

#include <QApplication>
#include <QMenuBar>
#include <QPalette>
#include <QTextCursor>
#include <QTextDocument>
#include <QWidget>

#include "App/AppInfo.hpp"
#include "State/AppState.hpp"
#include "State/BuildIdentity.hpp"

namespace tolvex {

namespace {

// Replaced as a whole by install(). menus() returns a reference to this list, so a pointer to a
// single menu or item must not be kept across an install.
std::vector<AppMenu::Menu> installed;
// A QPointer turns null when its bar is destroyed, so a closed window's entry stays here as null
// until the next install erases it.
std::vector<QPointer<QMenuBar>> bars;

// Sends an editing command to the focused widget, when it has one of that name (the text fields do).
std::function<void()> toFocus(const char* slot) {
    // Only the pointer to the name is captured, so callers must pass a string that outlives the
    // menu, such as a literal.
    return [slot] {
        QWidget* focused = QApplication::focusWidget();
        // The lookup wants the full signature, "undo()", while invokeMethod takes the bare name
        // "undo". Looking first avoids Qt's warning for a focused widget without such a method.
        const QByteArray signature = QByteArray(slot) + "()";
        if (focused && focused->metaObject()->indexOfMethod(signature.constData()) >= 0)
            QMetaObject::invokeMethod(focused, slot);
    };
}

// Runs a window command on the active window.
std::function<void()> toWindow(void (*command)(QWidget& window)) {
    return [command] {
        if (QWidget* window = QApplication::activeWindow()) command(*window);
    };
}

QKeySequence ctrl(QKeyCombination keys) { return QKeySequence(keys); }

void fill(QMenuBar& bar) {
    // Clearing first makes a refill replace the menus instead of adding a second set.
    bar.clear();
    for (const auto& menu : installed) {
        QMenu* added = bar.addMenu(menu.title);
        for (const auto& item : menu.items) {
            if (item.key.empty()) {
                added->addSeparator();
                continue;
            }
            QAction* action = added->addAction(item.title);
            // Ctrl+comma belongs to the window's own settings key (the main window's sidebar): Qt fires neither of
            // two actions that share a key, so the bar's item only shows the key, in the menu's shortcut column.
            if (item.shortcut == QKeySequence(Qt::CTRL | Qt::Key_Comma)) {
                // Qt draws the part of an item's text after a tab in the shortcut column, so no
                // real shortcut is registered here.
                action->setText(item.title + u'\t' + item.shortcut.toString(QKeySequence::NativeText));
            } else {
                action->setShortcut(item.shortcut);
            }
            // The action is also the context object, so the connection ends with it. The callback
            // is copied, so replacing the installed list does not pull it away from a bar.
            QObject::connect(action, &QAction::triggered, action, item.action);
        }
    }
}

// Strict mode rejects a malformed address instead of repairing it. The scheme is tested as well
// because a relative address such as "privacy" is a valid QUrl.
std::optional<QUrl> parsed(const std::string& address) {
    QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty()) return std::nullopt;
    return url;
}

}  // namespace

// `t` is used only during the call: the titles are stored already translated, so a change of
// language needs another install.
void AppMenu::install(const Localizer& t, const Actions& actions) {
    auto& about = AboutPanel::shared();
    about.contact = t("about.contact", {{"email", std::string(AppInfo::contactEmail)}});
    about.links = AboutPanel::siteLinks(t, BuildIdentity::site());
    const auto item = [&t](std::string key, QKeySequence shortcut, std::function<void()> action) {
        // The title is looked up before the key is moved into the item.
        const QString title = QString::fromStdString(t(key));
        return Item{std::move(key), title, std::move(shortcut), std::move(action)};
    };
    const Item separator{};
    const auto tr = [&t](const char* key) { return QString::fromStdString(t(key)); };
    installed = {
        Menu{"Tolvex",
             {item("native.menu.about", {}, [] { AboutPanel::shared().show(); }),
              item("upd.menu", {}, actions.checkForUpdates), item("native.menu.welcome", {}, actions.welcome),
              separator, item("tray.settings", ctrl(Qt::CTRL | Qt::Key_Comma), actions.settings), separator,
              item("tray.quit", ctrl(Qt::CTRL | Qt::Key_Q), actions.quit)}},
        Menu{tr("native.menu.edit"),
             {item("native.menu.undo", ctrl(Qt::CTRL | Qt::Key_Z), toFocus("undo")),
              item("native.menu.redo", ctrl(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), toFocus("redo")), separator,
              item("native.menu.cut", ctrl(Qt::CTRL | Qt::Key_X), toFocus("cut")),
              item("common.copy", ctrl(Qt::CTRL | Qt::Key_C), toFocus("copy")),
              item("native.menu.paste", ctrl(Qt::CTRL | Qt::Key_V), toFocus("paste")),
              item("native.menu.selectAll", ctrl(Qt::CTRL | Qt::Key_A), toFocus("selectAll"))}},
        Menu{tr("native.menu.window"),
             {item("native.menu.close", ctrl(Qt::CTRL | Qt::Key_W), toWindow([](QWidget& w) { w.close(); })),
              item("native.menu.minimize", ctrl(Qt::CTRL | Qt::Key_M), toWindow([](QWidget& w) { w.showMinimized(); })),
              item("native.menu.zoom", {},
                   toWindow([](QWidget& w) { w.isMaximized() ? w.showNormal() : w.showMaximized(); }))}},
    };
    // Null entries must go before the loop, which dereferences each bar.
    std::erase_if(bars, [](const QPointer<QMenuBar>& bar) { return bar.isNull(); });
    for (const auto& bar : bars) fill(*bar);
}

const std::vector<AppMenu::Menu>& AppMenu::menus() { return installed; }

void AppMenu::attach(QMenuBar* bar) {
    // The bar must not be null, because it is filled at once. Before the first install it simply
    // stays empty until then.
    bars.emplace_back(bar);
    fill(*bar);
}

AboutPanel& AboutPanel::shared() {
    static AboutPanel panel;
    return panel;
}

void AboutPanel::show() {
    // The document lives only until this method returns, so present() must not keep the reference.
    const auto document = credits();
    present(*document);
}

std::unique_ptr<QTextDocument> AboutPanel::credits() const {
    auto document = std::make_unique<QTextDocument>();
    QTextCharFormat base;
    base.setFontPointSize(11);
    base.setForeground(QApplication::palette().color(QPalette::PlaceholderText));
    // Starts from a copy of the base format, so a link keeps the size and colour of the text
    // around it.
    const auto linked = [&base](const QUrl& url) {
        QTextCharFormat format = base;
        format.setAnchor(true);
        format.setAnchorHref(url.toString());
        return format;
    };
    QTextCursor cursor(document.get());
    const QString text = QString::fromStdString(contact);
    const QString email = QString::fromUtf8(AppInfo::contactEmail.data(), AppInfo::contactEmail.size());
    const auto mail = parsed("mailto:" + std::string(AppInfo::contactEmail));
    // An address that does not parse counts as not found, and the contact line is then inserted
    // whole, without a link. With "Write to ADDR now" and the address ADDR, `at` is 9: the first 9
    // characters go in plain, ADDR as a link, and the rest from position 13.
    const qsizetype at = mail ? text.indexOf(email) : -1;
    if (at < 0) {
        cursor.insertText(text, base);
    } else {
        cursor.insertText(text.left(at), base);
        cursor.insertText(email, linked(*mail));
        cursor.insertText(text.mid(at + email.size()), base);
    }
    for (std::size_t i = 0; i < links.size(); ++i) {
        if (i > 0)
            cursor.insertText(QStringLiteral(" \u00B7 "), base);
        else if (!contact.empty())
            cursor.insertText("\n", base);
        cursor.insertText(QString::fromStdString(links[i].first), linked(links[i].second));
    }
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    // Done last, so that the selection also covers the paragraph begun by the line feed. Merging
    // changes only the alignment and leaves the character formats alone.
    cursor.select(QTextCursor::Document);
    cursor.mergeBlockFormat(centred);
    return document;
}

std::vector<AboutPanel::Link> AboutPanel::siteLinks(const Localizer& t, const std::string& site) {
    const std::string language(rawValue(t.locale()));
    std::vector<Link> found;
    for (const auto& [key, page] : {std::pair{"about.privacy", "privacy"}, {"about.terms", "terms"}}) {
        if (const auto url = parsed(AppInfo::sitePage(page, language, site))) found.emplace_back(t(key), *url);
    }
    return found;
}

}  // namespace tolvex
