#pragma once

#include <QWidget>

namespace tolvex {

// A framed example in a settings tab: the content at 13 points, 10 points in from the sides and 8 from top and
// bottom, across the whole width and as high as the content needs, on the skin's sunken colour with the corners of
// the tabs' sunken boxes.
class DemoBox : public QWidget {
    Q_OBJECT

public:
    // Takes the content over as its child.
    explicit DemoBox(QWidget* content, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace tolvex
