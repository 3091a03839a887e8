#include "SettingsWindow/SymbolNote.hpp"

#include <QHBoxLayout>

#include "Kit/DS/DSSymbol.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Metrics.hpp"
#include "Kit/Text/KitLabel.hpp"

namespace tolvex {

SymbolNote::SymbolNote(const std::string& symbol, const std::string& text, double points, DynColor colour,
                       QWidget* parent)
    : QWidget(parent), symbol_(symbol), label_(new KitLabel(text)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(new DSSymbol(symbol, points, kit::metrics::dsSymbolWeight, colour), 0, Qt::AlignTop);
    label_->setFont(kit::font(points));
    label_->setColour(colour);
    label_->setWrapping(true);
    row->addWidget(label_, 1);
}

}  // namespace tolvex
