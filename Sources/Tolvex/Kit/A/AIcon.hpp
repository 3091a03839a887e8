#pragma once

#include <QLoggingCategory>
#include <QWidget>

#include <string>
#include <string_view>

class QPainter;

namespace tolvex {

// Names drawn that neither the icon table nor the symbol table holds, as debug messages (off unless turned on):
// a misspelt or missing name otherwise only leaves an empty square.
Q_DECLARE_LOGGING_CATEGORY(unknownIconNames)

// A named line icon (AIcons) stroked in the inherited foreground: `size` × `size`, the design box scaled to fit,
// the line `weight` design units wide with round caps and joins. A name not in the table keeps its square and paints
// nothing. An icon is never announced to assistive technology.
class AIcon : public QWidget {
    Q_OBJECT

public:
    AIcon(std::string name, double size, double weight, QWidget* parent = nullptr);

    // For widgets that draw icons themselves: the icon in the square `frame`, stroked in `colour`.
    static void paint(QPainter& painter, const QRectF& frame, std::string_view name, double weight,
                      const QColor& colour);
    // Strokes path data of the 24-unit box in `frame` as icons are stroked.
    static void stroke(QPainter& painter, const QRectF& frame, std::string_view pathData, double weight,
                       const QColor& colour);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string name_;
    double size_;
    double weight_;
};

}  // namespace tolvex
