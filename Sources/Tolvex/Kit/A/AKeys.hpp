#pragma once

#include <QWidget>

#include <string>
#include <vector>

namespace tolvex {

// A row of key caps, one per text, drawn as given: each cap 20 high and at least 20 wide, 3 apart, on keyBg (or
// keyOnAccent with a ring when the row stands on an accent surface). The row keeps its own size and is announced as
// one element.
class AKeys : public QWidget {
    Q_OBJECT

public:
    AKeys(std::vector<std::string> keys, bool onAccent, double size, QWidget* parent = nullptr);

    const std::vector<std::string>& keys() const { return keys_; }
    void setKeys(std::vector<std::string> keys);
    // The caps' rectangles, in order.
    std::vector<QRectF> caps() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont capFont() const;

    std::vector<std::string> keys_;
    bool onAccent_;
    double size_;
};

}  // namespace tolvex
