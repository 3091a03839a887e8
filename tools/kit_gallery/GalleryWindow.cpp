/*
 * Shows the gallery: a list of pages and two drop-downs at the side, the chosen page in a scroll
 * area. Choosing a row runs showPage, which builds that page afresh, while the drop-downs change
 * the skin and appearance for the whole program. Rows are added in the order of galleryPages, so a
 * row number is also an index into it.
 */
#include "kit_gallery/GalleryWindow.hpp"

#include <QComboBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QScrollArea>
#include <QVBoxLayout>

#include <optional>

#include "Kit/Base/Binding.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/SkinWindows.hpp"
#include "Kit/Style/ThemeHub.hpp"
#include "kit_gallery/GalleryPages.hpp"

namespace tolvex {

namespace {

// A drop-down of texts that shows and writes the caller's choice.
QComboBox* switcher(const QStringList& names, Binding<int> choice) {
    auto* box = new QComboBox;
    box->addItems(names);
    // The index is set before the signal is connected, so showing the initial choice does not
    // write it back.
    box->setCurrentIndex(choice.get());
    QObject::connect(box, &QComboBox::currentIndexChanged, box, [choice](int index) { choice.set(index); });
    kit::followTokenPalette(box);
    return box;
}

}  // namespace

GalleryWindow::GalleryWindow(KitContext& context, QWidget* parent)
    : QWidget(parent), context_(context), area_(new QScrollArea) {
    setWindowTitle("Kit gallery");
    auto* pages = new QListWidget;
    for (const auto& page : galleryPages()) pages->addItem(QString::fromStdString(page.name));
    pages->setFixedWidth(180);
    kit::followTokenPalette(pages);

    // The names have to stand in the order of Skins::allCases and of the enum's numbers, since the
    // index is used as both.
    auto* skins = switcher({"aurora", "indigo", "graphite"}, {[] { return static_cast<int>(Skins::current()); },
                                                              [](const int& index) {
                                                                  Skins::setCurrent(Skins::allCases[index]);
                                                                  // Restyling comes after setCurrent; the other way
                                                                  // round, it would run while the old skin was still
                                                                  // current.
                                                                  SkinWindows::restyleAll();
                                                              }});
    auto* appearances = switcher({"system", "light", "dark"},
                                 {[] { return 0; },
                                  [](const int& index) {
                                      // Index 0 passes no appearance, 1 light and 2 dark. The
                                      // std::optional wrappers give the branches a common type.
                                      ThemeHub::shared().setAppearance(index == 0   ? std::nullopt
                                                                       : index == 1 ? std::optional(Appearance::light)
                                                                                    : std::optional(Appearance::dark));
                                  }});

    auto* side = new QVBoxLayout;
    side->addWidget(pages, 1);
    side->addWidget(skins);
    side->addWidget(appearances);
    area_->setWidgetResizable(true);
    area_->setFrameShape(QFrame::NoFrame);
    kit::followTokenPalette(area_);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(side);
    layout->addWidget(area_, 1);

    connect(pages, &QListWidget::currentRowChanged, this, &GalleryWindow::showPage);
    // Selected after the connection is made, so that this call already builds the first page.
    pages->setCurrentRow(0);
    resize(1100, 820);
}

void GalleryWindow::showPage(int index) {
    // The list reports -1 when no row is current; the shown page then stays.
    if (index < 0 || index >= static_cast<int>(galleryPages().size())) return;
    // The scroll area takes ownership of the new page and deletes the one before it.
    area_->setWidget(galleryPages()[index].build(context_));
}

}  // namespace tolvex
