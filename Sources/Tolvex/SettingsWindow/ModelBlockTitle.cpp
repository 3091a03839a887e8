/*
 * Lays out a card's title row once in the constructor, with the symbol on the left and the title
 * over its description on the right.
 */
#include "SettingsWindow/ModelBlockTitle.hpp"

#include <QVBoxLayout>

#include "Kit/Base/BareRow.hpp"
#include "Kit/DS/DSSymbol.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "SettingsWindow/CardText.hpp"

namespace tolvex {

ModelBlockTitle::ModelBlockTitle(const std::string& title, const std::string& description, const std::string& icon,
                                 QWidget* parent)
    : QWidget(parent) {
    auto* row = kit::bareRow(this, 10);
    auto* symbol = new DSSymbol(icon, 15, 1.5, SkinColors::current().accent);
    // The fixed column makes the titles of different cards start at the same place, however wide
    // their symbols are.
    symbol->setFixedWidth(20);
    row->addWidget(symbol, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    auto* heading = cardText(title, 14, kit::FontWeight::semibold);
    heading->setObjectName("model:title");
    heading->setHeading(true);
    texts->addWidget(heading);
    auto* note = cardText(description, 12, kit::FontWeight::regular, SkinColors::current().muted);
    note->setObjectName("model:desc");
    texts->addWidget(note);
    // The stretch gives the texts all the width the symbol leaves, so the description wraps at the
    // card's edge.
    row->addLayout(texts, 1);
}

}  // namespace tolvex
