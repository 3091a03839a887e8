#pragma once

#include <QStringList>
#include <QWidget>

#include <string>

#include "Kit/Style/DynColor.hpp"

namespace tolvex {

// Caller text in one colour, never read as markup. One line elides at the head (the newest words stay); more lines
// wrap at words up to `maxLines`, the last one eliding at the tail. The lines are vertically centred.
class PillText : public QWidget {
    Q_OBJECT

public:
    PillText(std::string text, double size, DynColor colour, int maxLines, QWidget* parent = nullptr);

    const std::string& text() const { return text_; }
    void setText(std::string text);
    void setColour(DynColor colour);
    // The lines as they are painted at the current width.
    QStringList lines() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string text_;
    QString shown_;
    DynColor colour_;
    int maxLines_;
};

}  // namespace tolvex
