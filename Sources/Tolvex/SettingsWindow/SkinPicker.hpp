#pragma once

#include <QWidget>

#include <vector>

#include "App/Skin.hpp"
#include "Kit/Base/Binding.hpp"

namespace tolvex {

class KitContext;
class SkinTile;

// The row of skin tiles, one per skin in their order, 10 apart and sharing the width. A click on a tile sets the
// selection to its skin, the chosen one too; the picker only reports: storing and applying is its caller's.
class SkinPicker : public QWidget {
    Q_OBJECT

public:
    SkinPicker(const KitContext& ui, Binding<Skin> selection, QWidget* parent = nullptr);

    const std::vector<SkinTile*>& tiles() const { return tiles_; }
    // Marks the tile of the skin the selection now holds.
    void refresh();

private:
    Binding<Skin> selection_;
    std::vector<SkinTile*> tiles_;
};

}  // namespace tolvex
