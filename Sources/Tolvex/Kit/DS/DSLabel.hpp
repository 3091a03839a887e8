#pragma once

#include <QWidget>

#include <string>
#include <string_view>

class QPainter;

namespace tolvex {

// How the DS family lays out a label: a system symbol, then the title on one line, centred vertically, `spacing`
// apart. The symbol's square is the text's size; without a symbol there is no gap.
struct DSLabelStyle {
    double spacing = 0;

    QSizeF size(const QFont& font, std::string_view symbol, const QString& title) const;
    // Paints the label inside `rect` with its pair centred or at the leading edge; a title too long for the rect
    // is cut at its tail.
    void paint(QPainter& painter, const QRectF& rect, Qt::Alignment horizontal, Qt::LayoutDirection direction,
               std::string_view symbol, const QString& title, const QColor& colour) const;
};

// A window's own label laid out by DSLabelStyle, in the widget's font and the inherited foreground.
class DSLabel : public QWidget {
    Q_OBJECT

public:
    DSLabel(DSLabelStyle style, std::string title, std::string symbol = {}, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DSLabelStyle style_;
    QString title_;
    std::string symbol_;
};

}  // namespace tolvex
