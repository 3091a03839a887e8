#pragma once

#include <QAbstractButton>

#include <functional>
#include <string>

#include "App/Skin.hpp"

class QPainter;

namespace tolvex {

// One skin's card on the appearance page: a small preview of the skin (its background, a window and its accent)
// over the skin's name, with a check after the name and an accent border while the skin is the chosen one. The card
// stretches across the width it is given and takes clicks anywhere on it; a click, Space or Return runs `choose`.
// A screen reader hears a radio button named by the skin, selected while chosen.
class SSkinCard : public QAbstractButton {
    Q_OBJECT

public:
    SSkinCard(Skin skin, std::string name, bool selected, std::function<void()> choose, QWidget* parent = nullptr);

    Skin skin() const { return skin_; }
    bool selected() const { return selected_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintPreview(QPainter& painter, const QRectF& frame) const;

    Skin skin_;
    QString name_;
    bool selected_;
};

}  // namespace tolvex
