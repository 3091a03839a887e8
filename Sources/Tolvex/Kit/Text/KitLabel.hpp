#pragma once

#include <QWidget>

#include <memory>
#include <optional>
#include <string>

#include "Kit/Style/DynColor.hpp"

class QPainter;
class QTextLayout;

namespace tolvex {

// The kit's text: the caller's text exactly as written (never rich text, never a link or an image), in the kit font,
// in a colour of its own or the inherited foreground. One line elides at the tail; wrapped text breaks at words.
class KitLabel : public QWidget {
    Q_OBJECT

public:
    explicit KitLabel(std::string text = {}, QWidget* parent = nullptr);

    const std::string& text() const { return text_; }
    void setText(std::string text);
    // None: the foreground inherited from the widgets around it.
    void setColour(std::optional<DynColor> colour);
    void setWrapping(bool wrapping);
    void setAlignment(Qt::Alignment alignment);
    // A heading reads as one to a screen reader; other text reads as a label.
    void setHeading(bool heading);
    bool isHeading() const { return heading_; }
    // Whether one line shows cut short at its tail for want of room; wrapped text never is.
    bool isElided() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return wrapping_; }
    int heightForWidth(int width) const override;

    // How often the one line was elided since the label was made.
    int elisionsForTesting() const { return elisions_; }
    // How often the text was shaped as one line, to measure or to paint it, since the label was made.
    int shapingsForTesting() const { return shapings_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int flags() const;
    int widthOf(const QString& text) const;
    int wholeWidth() const;
    void paintLine(QPainter& painter);
    const QTextLayout& laidOutLine(const QString& text, int lineFlags) const;

    std::string text_;
    QString shown_;
    std::optional<bool> rightToLeft_;  // the text's own direction, decided once for it
    // One line as last elided, for the width it was elided to: painted again as it is until the text, the width or
    // the font changes.
    QString elided_;
    int elidedWidth_ = -1;
    // The line last painted or measured, shaped and laid out as QPainter::drawText lays it out, with its text and the
    // flags it was laid out for: painted again from it, where drawText would shape the line anew at every paint.
    mutable std::shared_ptr<QTextLayout> line_;
    mutable QString lineText_;
    mutable int lineFlags_ = 0;
    // The whole text's width in the font of now, measured once: layouts ask often, and a line at least as wide shows
    // it without eliding.
    mutable std::optional<int> wholeWidth_;
    int elisions_ = 0;
    mutable int shapings_ = 0;
    std::optional<DynColor> colour_;
    bool wrapping_ = false;
    bool heading_ = false;
    Qt::Alignment alignment_ = Qt::AlignLeading | Qt::AlignVCenter;
};

}  // namespace tolvex
