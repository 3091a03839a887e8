#include "SettingsWindow/SkinPicker.hpp"

#include <QHBoxLayout>

#include <utility>

#include "Kit/Base/KitContext.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "SettingsWindow/SkinTile.hpp"

namespace tolvex {

SkinPicker::SkinPicker(const KitContext& ui, Binding<Skin> selection, QWidget* parent)
    : QWidget(parent), selection_(std::move(selection)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    const Skin chosen = selection_.get();
    for (const Skin skin : Skins::allCases) {
        const std::string name(rawValue(skin));
        auto* tile = new SkinTile(skin, ui.t()("settings.skin." + name), ui.t()("settings.skin." + name + "Desc"),
                                  skin == chosen, [this, skin] { selection_.set(skin); });
        uiAnchor(tile, "skin." + name);
        row->addWidget(tile, 1, Qt::AlignVCenter);
        tiles_.push_back(tile);
    }
}

void SkinPicker::refresh() {
    const Skin chosen = selection_.get();
    for (SkinTile* tile : tiles_) tile->setSelected(tile->skin() == chosen);
}

}  // namespace tolvex
