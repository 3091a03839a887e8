#pragma once

#include <QWidget>

namespace tolvex {

// Fades what lies beneath it out towards one edge (the top unless told), into the ground behind: the window's
// `ABackground` where one stands behind it, else the palette ground of the nearest ancestor that fills its own. The
// ground is painted over the content with an alpha falling from full at that edge to none at the other, which shows
// as the content composed with that gradient. It takes no input; its owner places it over the edge to fade.
class AGroundFade : public QWidget {
    Q_OBJECT

public:
    enum class Edge { top, bottom };

    explicit AGroundFade(QWidget* parent, Edge edge = Edge::top);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The ground under this widget's rectangle, opaque, at the screen's pixel ratio.
    QImage ground() const;

    Edge edge_;
};

}  // namespace tolvex
