#pragma once

#include <QWidget>

#include "InterpreterKit/InterpreterViews.hpp"

namespace tolvex {

// A small drawing of a view kind across the width it is given, 50 points high: the window as a dark card with three
// lines of text, the current one in accent; the teleprompter as a dark panel on a blue-green wash. It only draws and
// is never announced.
class ViewPreview : public QWidget {
    Q_OBJECT

public:
    static constexpr int drawnHeight = 50;

    explicit ViewPreview(InterpreterViews::Kind kind, QWidget* parent = nullptr);

    InterpreterViews::Kind kind() const { return kind_; }

    QSize sizeHint() const override { return {0, drawnHeight}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintWindow(QPainter& painter, double w) const;
    void paintTeleprompter(QPainter& painter, double w, double h) const;

    InterpreterViews::Kind kind_;
};

}  // namespace tolvex
