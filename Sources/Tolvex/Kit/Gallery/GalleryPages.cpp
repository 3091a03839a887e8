/*
 * Keeps the gallery's pages in one fixed list, built on first use, and finds a page by its exact
 * name, or null.
 */
#include "Kit/Gallery/GalleryPages.hpp"

namespace tolvex {

const std::vector<GalleryPage>& galleryPages() {
    static const std::vector<GalleryPage> pages{{"foundation", foundationPage}, {"icons", iconsPage}};
    return pages;
}

const GalleryPage* galleryPage(const std::string& name) {
    for (const auto& page : galleryPages()) {
        if (page.name == name) return &page;
    }
    return nullptr;
}

}  // namespace tolvex
