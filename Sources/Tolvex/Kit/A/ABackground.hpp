#pragma once

#include <QWidget>

namespace tolvex {

// The A family's full-window backdrop: A::bg with two soft glows, indigo from the top-leading corner and green from
// the bottom-trailing one (transparent outside aurora, which leaves the plain bg).
class ABackground : public QWidget {
    Q_OBJECT

public:
    explicit ABackground(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace tolvex
