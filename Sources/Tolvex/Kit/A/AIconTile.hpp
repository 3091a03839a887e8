#pragma once

#include <QWidget>

#include <string>

namespace tolvex {

// An icon centred on a soft rounded tile, 30 points square: the mark at the head of a history hit or a session row.
// Drawn once for its icon, size, colours and the screen's pixel ratio, for every tile of the app, and then copied:
// a list repaints many rows, and a row given a hit of another kind takes a drawing another row has made.
class AIconTile : public QWidget {
    Q_OBJECT

public:
    static constexpr int side = 30;

    AIconTile(std::string icon, double iconSize, QWidget* parent = nullptr);

    const std::string& icon() const { return icon_; }
    void setIcon(const std::string& icon);

    // How many tiles were drawn in this process rather than copied.
    static int drawingsForTesting();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string icon_;
    double iconSize_;
};

}  // namespace tolvex
