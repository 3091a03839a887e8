#pragma once

#include <QWidget>

#include "App/Skin.hpp"

namespace tolvex {

// A skin in miniature, drawn in that skin's own colours whatever skin is current: its background (aurora's gradient
// from the mark colour to the soft accent, the others' plain background), a card with two lines of text and two
// buttons. Graphite draws it with tight corners, the others with round ones. It takes no clicks and is not read by a
// screen reader; the control that holds it is.
class SkinSwatch : public QWidget {
    Q_OBJECT

public:
    static constexpr int height = 64;

    explicit SkinSwatch(Skin skin, QWidget* parent = nullptr);

    Skin skin() const { return skin_; }
    // The corners of the miniature card and of the miniature buttons (a pill: any radius over half their height).
    static double cardRadius(Skin skin);
    static double buttonRadius(Skin skin);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Skin skin_;
};

}  // namespace tolvex
