#include "kit_gallery/GalleryPages.hpp"

#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Text/KitLabel.hpp"

namespace tolvex {

const std::vector<GalleryPage>& galleryPages() {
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

const GalleryPage* galleryPage(const std::string& name) {
    for (const auto& page : galleryPages()) {
        if (page.name == name) return &page;
    }
    return nullptr;
}

}  // namespace tolvex
