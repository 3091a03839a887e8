#pragma once

#include <QTextDocument>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

#include "Kit/Style/DynColor.hpp"

class QTextCursor;

namespace tolvex {

// Styled running text: runs written with a QTextCursor (never from markup), wrapped at words, with extra space
// between lines. The runs are written again whenever the skin or the appearance has changed since, so their colours
// are always those of now. A click on a linked run is reported, never opened.
class KitText : public QWidget {
    Q_OBJECT

public:
    // Writes the runs; `colour` gives the colour to use now for a kit colour.
    using Writer = std::function<void(QTextCursor& cursor, const std::function<QColor(const DynColor&)>& colour)>;

    explicit KitText(QWidget* parent = nullptr);

    void setWriter(Writer writer);
    // The caller's plain text in one colour.
    void setPlainText(const std::string& text, DynColor colour);
    void setTextFont(const QFont& font);
    void setLineSpacing(double spacing);
    // A heading reads as one to a screen reader; other text reads as a label.
    void setHeading(bool heading);

    // The document as it would be painted now.
    const QTextDocument& document() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

Q_SIGNALS:
    void linkActivated(const QString& address);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void invalidate();
    QString anchorAt(const QPoint& position) const;

    Writer writer_;
    QFont font_;
    double lineSpacing_ = 0;
    bool heading_ = false;
    mutable QTextDocument document_;
    mutable std::optional<std::pair<Appearance, Skin>> writtenFor_;
};

}  // namespace tolvex
