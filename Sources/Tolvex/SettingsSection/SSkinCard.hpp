#pragma once

#include <functional>
#include <string>

#include "SettingsSection/SkinChoiceButton.hpp"

class QPainter;

namespace tolvex {

// One skin's card on the appearance page: a small preview of the skin (its background, a window and its accent)
// over the skin's name, with a check after the name and an accent border while the skin is the chosen one. The card
// stretches across the width it is given.
class SSkinCard : public SkinChoiceButton {
    Q_OBJECT

public:
    SSkinCard(Skin skin, std::string name, bool selected, std::function<void()> choose, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintPreview(QPainter& painter, const QRectF& frame) const;

    QString name_;
};

}  // namespace tolvex
