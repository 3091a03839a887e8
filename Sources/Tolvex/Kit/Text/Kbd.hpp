#pragma once

#include <QWidget>

#include <string>

namespace tolvex {

// A key cap: the key's text exactly as given, small and monospaced in `muted`, on a sunken bordered ground at least
// 20 × 20, growing sideways with 4 on each side.
class Kbd : public QWidget {
    Q_OBJECT

public:
    explicit Kbd(std::string text, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

}  // namespace tolvex
