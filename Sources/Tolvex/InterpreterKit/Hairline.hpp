#pragma once

#include <QWidget>

namespace tolvex {

// A rule one point high across its container in the skin's line colour.
class Hairline : public QWidget {
    Q_OBJECT

public:
    explicit Hairline(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace tolvex
