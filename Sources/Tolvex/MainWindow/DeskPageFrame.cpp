/*
 * Stacks the header, the banners and one stretching row without gaps, then hands back that row and
 * the content's layout for the page to fill. The other two functions take the page's own pointers
 * by reference, so these already hold the new state when the old widget is deleted on a later turn
 * of the event loop.
 */
#include "MainWindow/DeskPageFrame.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "PageKit/PageHeader.hpp"
#include "PageKit/RightPanel.hpp"

namespace tolvex {

namespace {

constexpr int deskPageInset = 24;
constexpr int deskPageTopInset = 4;
constexpr int deskPageSpacing = 16;

}  // namespace

DeskPageFrame DeskPageFrame::build(QWidget& page, QWidget* header, QWidget* banners, std::optional<int> maxWidth) {
    auto* column = new QVBoxLayout(&page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header);
    column->addWidget(banners);

    auto* row = new QWidget;
    auto* across = new QHBoxLayout(row);
    across->setContentsMargins(0, 0, 0, 0);
    across->setSpacing(0);
    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(deskPageInset, deskPageTopInset, deskPageInset, deskPageInset);
    stack->setSpacing(deskPageSpacing);
    if (maxWidth) {
        content->setMaximumWidth(*maxWidth);
        across->addStretch(1);
        // Stretch 100 against 1 on each side: in 1020 points the content would get 1000, and once
        // `maxWidth` caps it, the two sides share the rest evenly.
        across->addWidget(content, 100);
        across->addStretch(1);
    } else {
        across->addWidget(content, 1);
    }
    column->addWidget(row, 1);
    return {row, stack};
}

void DeskPageFrame::replaceHeader(QWidget& page, PageHeader*& header, PageHeader* made) {
    PageHeader* old = header;
    header = made;
    page.layout()->replaceWidget(old, header);
    // Out of the layout it is still a child of the page, so it would go on showing until its
    // deletion.
    old->hide();
    old->deleteLater();
}

void DeskPageFrame::dropPanel(RightPanel*& panel) {
    panel->hide();
    panel->deleteLater();
    panel = nullptr;
}

}  // namespace tolvex
