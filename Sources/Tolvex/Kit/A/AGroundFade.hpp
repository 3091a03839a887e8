#pragma once

#include <QWidget>

namespace tolvex {

// Fades what lies beneath it out towards its top edge, into the ground behind: the window's `ABackground` where
// one stands behind it, else the palette ground of the nearest ancestor that fills its own. The ground is painted
// over the content with an alpha falling from full at the top to none at the bottom, which shows as the content
// composed with that gradient. It takes no input; its owner places it over the edge to fade.
class AGroundFade : public QWidget {
    Q_OBJECT

public:
    explicit AGroundFade(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The ground under this widget's rectangle, opaque, at the screen's pixel ratio.
    QImage ground() const;
};

}  // namespace tolvex
