#pragma once

#include <QWidget>

namespace tolvex {

class AppState;

// The history search over the main window. Stand-in until the search comes: an empty card over a dimmed backdrop;
// Escape or a click on the backdrop closes it.
class HistoryPalette : public QWidget {
    Q_OBJECT

public:
    explicit HistoryPalette(AppState& state, QWidget* parent = nullptr);

    QRect card() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    AppState& state_;
};

}  // namespace tolvex
