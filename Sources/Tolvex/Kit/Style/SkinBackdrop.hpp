#pragma once

#include <QWidget>

#include "Kit/Style/Metrics.hpp"

namespace tolvex {

// The desktop showing through a window. There is no blur: where glass is available (a compositor on X) it paints
// nothing and the translucent window lets the desktop through; elsewhere it paints the skin's bg, since a clear
// window without a compositor shows black.
class VisualEffectBackground : public QWidget {
    Q_OBJECT

public:
    explicit VisualEffectBackground(int material, QWidget* parent = nullptr);

    int material() const { return material_; }
    void setMaterial(int material) { material_ = material; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int material_;
};

// The backdrop of skinned windows: glass (the desktop under the skin's glassTint) in aurora where glass is
// available, else the opaque bg of the current skin. Decided at every paint.
class SkinBackdrop : public QWidget {
    Q_OBJECT

public:
    explicit SkinBackdrop(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    VisualEffectBackground* effect_;
};

}  // namespace tolvex
