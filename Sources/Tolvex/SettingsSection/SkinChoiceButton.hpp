#pragma once

#include <QAbstractButton>

#include <functional>
#include <string>

#include "App/Skin.hpp"

namespace tolvex {

// What every button that chooses a skin shares, whatever it looks like: it takes clicks anywhere on it and the
// keyboard in turn, and a click, Space or Return runs `choose`, also while its skin is the chosen one. A screen
// reader hears one radio button named `name`, selected while its skin is chosen; what it draws inside is not read.
class SkinChoiceButton : public QAbstractButton {
    Q_OBJECT

public:
    Skin skin() const { return skin_; }
    bool selected() const { return selected_; }
    // Redraws when the choice moves to or from this skin.
    void setSelected(bool selected);

protected:
    SkinChoiceButton(Skin skin, const std::string& name, bool selected, std::function<void()> choose, QWidget* parent);

private:
    Skin skin_;
    bool selected_;
};

}  // namespace tolvex
