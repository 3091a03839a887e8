/*
 * Holds the fixed list of gallery pages and the pieces that pages share. The list pairs a name
 * with the function that builds the page, so listing or finding a page builds nothing until the
 * caller runs its build function.
 */
#include "kit_gallery/GalleryPages.hpp"

#include <QHBoxLayout>

#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Text/KitLabel.hpp"

namespace tolvex {

const std::vector<GalleryPage>& galleryPages() {
    // Made once, on the first call, and const from then on, so pointers and references into it
    // stay valid.
    static const std::vector<GalleryPage> pages{{"foundation", foundationPage},
                                                {"icons", iconsPage},
                                                {"menus", menusPage},
                                                {"ds", dsPage},
                                                {"a", aControlsPage}};
    return pages;
}

KitLabel* galleryHeading(const std::string& text) {
    auto* label = new KitLabel(text);
    label->setFont(kit::font(15, kit::FontWeight::semibold));
    label->setColour(A::fg);
    label->setHeading(true);
    return label;
}

QWidget* lightAndDarkPage(const std::function<QWidget*(Appearance)>& sheet) {
    auto* page = new QWidget;
    page->setAutoFillBackground(true);
    kit::followTokenPalette(page);
    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(24, 20, 24, 24);
    layout->setSpacing(20);
    // Top alignment keeps a shorter sheet at its own height instead of stretching it to match the
    // other.
    layout->addWidget(sheet(Appearance::light), 0, Qt::AlignTop);
    layout->addWidget(sheet(Appearance::dark), 0, Qt::AlignTop);
    return page;
}

const GalleryPage* galleryPage(const std::string& name) {
    for (const auto& page : galleryPages()) {
        // The match is exact, including case.
        if (page.name == name) return &page;
    }
    return nullptr;
}

}  // namespace tolvex
