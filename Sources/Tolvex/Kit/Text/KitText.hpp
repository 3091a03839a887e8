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
// are always those of now. A click on a linked run is reported, never opened. Selectable text is selected by
// dragging (a word by a double click) and copied with the copy keys.
class KitText : public QWidget {
    Q_OBJECT

public:
    // Writes the runs; `colour` gives the colour to use now for a kit colour.
    using Writer = std::function<void(QTextCursor& cursor, const std::function<QColor(const DynColor&)>& colour)>;

    explicit KitText(QWidget* parent = nullptr);

    void setWriter(Writer writer);
    // Writes the runs anew where only their colours and decorations change, never their letters or fonts: the size
    // stays, so only the text is painted again and nothing around it is laid out.
    void restyle(Writer writer);
    // The caller's plain text in one colour.
    void setPlainText(const std::string& text, DynColor colour);
    void setTextFont(const QFont& font);
    void setLineSpacing(double spacing);
    // Where the lines sit across the width: leading unless set.
    void setAlignment(Qt::Alignment alignment);
    // A heading reads as one to a screen reader; other text reads as a label.
    void setHeading(bool heading);
    void setSelectable(bool selectable);
    // The selected text as plain text, lines apart by "\n".
    QString selectedText() const;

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
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void invalidate();
    QString anchorAt(const QPoint& position) const;
    int positionAt(const QPoint& point) const;
    QTextCursor selection() const;
    void select(int anchor, int position);

    Writer writer_;
    QFont font_;
    double lineSpacing_ = 0;
    Qt::Alignment alignment_;
    bool heading_ = false;
    bool selectable_ = false;
    bool selecting_ = false;  // the left button went down on the text and has not come up
    int selectionAnchor_ = 0;
    int selectionPosition_ = 0;
    mutable QTextDocument document_;
    mutable std::optional<std::pair<Appearance, Skin>> writtenFor_;
};

}  // namespace tolvex
