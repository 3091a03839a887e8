/*
 * Builds a gallery page of menus from fixed sample rows. The page function hands sheet to
 * lightAndDarkPage; a sheet forces one appearance on its panel, then shows two lists already open
 * above two buttons. The open lists are views placed straight in the layout, while the buttons get
 * functions that supply the entries. Only the language picker keeps state, in a string shared by
 * its builder and its pick callback.
 */
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <memory>
#include <string>
#include <vector>

#include "Kit/Popups/AMenu.hpp"
#include "Kit/Popups/APopupListView.hpp"
#include "Kit/Popups/PopUpMenu.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/RoundedGround.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "kit_gallery/GalleryPages.hpp"

namespace tolvex {

namespace {

using Kind = AMenuEntry::Kind;

// Sets only id, kind and title; the other fields keep AMenuEntry's defaults until the caller
// changes them.
AMenuEntry row(int id, Kind kind, std::string title) {
    AMenuEntry entry;
    entry.id = id;
    entry.kind = kind;
    entry.title = std::move(title);
    return entry;
}

// Every kind of row: a header, a checked item with a flag, symbols, a detail, a disabled and a destructive item.
std::vector<AMenuEntry> sampleMenu() {
    std::vector<AMenuEntry> entries{row(0, Kind::header, "Interface language"),
                                    row(1, Kind::item, "English"),
                                    row(2, Kind::item, "Русский"),
                                    row(3, Kind::item, "日本語"),
                                    row(4, Kind::separator, ""),
                                    row(5, Kind::item, "Copy transcript"),
                                    row(6, Kind::item, "Recognition on this computer"),
                                    row(7, Kind::item, "Delete recording")};
    // The subscripts count the header and the separator too, and equal the ids: entries[5] is
    // "Copy transcript", just after the separator at 4. A row inserted above shifts those below
    // it.
    entries[1].flag = "🇬🇧";
    entries[1].checked = true;
    entries[2].flag = "🇷🇺";
    entries[3].flag = "🇯🇵";
    entries[3].enabled = false;
    entries[5].icon = "doc.on.doc";
    entries[6].icon = "desktopcomputer";
    entries[6].detail = "Slower, and nothing leaves the computer — even on long recordings";
    entries[7].icon = "trash";
    entries[7].destructive = true;
    return entries;
}

std::vector<DSOption<std::string>> languages() {
    std::vector<DSOption<std::string>> options;
    // Each name is both value and title, so a current value is a name such as "Русский", not a
    // language code.
    for (const char* name : {"Deutsch", "English", "Español", "Français", "Italiano", "Polski", "Português", "Русский",
                             "Українська", "Türkçe", "Ελληνικά", "中文", "日本語", "한국어"})
        options.push_back(DSOption<std::string>::item(name, name));
    return options;
}

// The list as it looks open, drawn in the page.
APopupListView* openList(std::vector<AMenuEntry> entries, double maxHeight) {
    auto* view = new APopupListView(std::move(entries), maxHeight, {});
    // The height depends on the width, so both calls need the same 260.
    view->setFixedSize(260, view->heightFor(260));
    return view;
}

// Buttons that open the real list under themselves.
QWidget* openers() {
    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* menu = new AMenu(sampleMenu, new KitLabel("More actions ▾"));
    layout->addWidget(menu);
    // The lambdas hold copies of this pointer, so the string outlives the function. After a pick
    // of "Polski", the builder's next run passes "Polski" as the current value.
    auto choice = std::make_shared<std::string>("Русский");
    auto* picker = new AMenu(
        [choice] {
            return menuEntries<std::string>(languages(), *choice,
                                            [choice](const std::string& value) { *choice = value; });
        },
        new KitLabel("Language ▾"));
    layout->addWidget(picker);
    layout->addStretch(1);
    return box;
}

QWidget* sheet(Appearance appearance) {
    auto* panel = new QWidget;
    kit::forceAppearance(panel, appearance);
    kit::bordered(panel, A::bg, 12, A::line);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(16, 14, 16, 16);
    layout->setSpacing(10);
    layout->addWidget(galleryHeading(appearance == Appearance::dark ? "Menus, dark" : "Menus, light"));
    auto* lists = new QHBoxLayout;
    lists->setSpacing(16);
    // Without the top alignment, the shorter of the two fixed-size lists would be centred in the
    // row's height.
    lists->addWidget(openList(sampleMenu(), 440), 0, Qt::AlignTop);
    auto languageEntries = menuEntries<std::string>(languages(), std::string("Русский"), {});
    lists->addWidget(openList(std::move(languageEntries), 260), 0, Qt::AlignTop);
    layout->addLayout(lists);
    layout->addWidget(openers());
    layout->addStretch(1);
    return panel;
}

}  // namespace

QWidget* menusPage(KitContext&) { return lightAndDarkPage(sheet); }

}  // namespace tolvex
