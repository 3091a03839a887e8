#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

#include <string>

namespace tolvex {

// An icon centred on a soft rounded tile, 30 points square: the mark at the head of a history hit or a session row.
// Drawn once for its icon, colours and the screen's pixel ratio and then copied, since a list repaints many rows.
class AIconTile : public QWidget {
    Q_OBJECT

public:
    static constexpr int side = 30;

    AIconTile(std::string icon, double iconSize, QWidget* parent = nullptr);

    const std::string& icon() const { return icon_; }
    void setIcon(const std::string& icon);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string icon_;
    double iconSize_;
    QImage drawn_;
    QColor ground_;
    QColor ink_;
};

}  // namespace tolvex
