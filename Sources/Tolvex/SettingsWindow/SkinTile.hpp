#pragma once

#include <functional>
#include <string>

#include "SettingsSection/SkinChoiceButton.hpp"

namespace tolvex {

class SkinSwatch;

// One skin's tile of the skin picker: the skin's swatch over its name, on the current skin's surface with its card
// corners. The chosen tile has a 2-point accent border, its name in semibold and a check mark after it; the others a
// 1-point line and a medium name. Its tooltip describes the skin.
class SkinTile : public SkinChoiceButton {
    Q_OBJECT

public:
    SkinTile(Skin skin, const std::string& title, const std::string& help, bool selected, std::function<void()> choose,
             QWidget* parent = nullptr);

    SkinSwatch* swatch() const { return swatch_; }
    // The border's width: 2 while chosen, else 1.
    double borderWidth() const { return selected() ? 2 : 1; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont titleFont() const;
    double titleRowHeight() const;

    QString title_;
    SkinSwatch* swatch_;
};

}  // namespace tolvex
