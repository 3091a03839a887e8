#pragma once

#include <QWidget>

#include <string>

#include "Kit/Style/DynColor.hpp"

namespace tolvex {

// A status pill: a dot and a text in the kind's colour on its tint; it never truncates. One line, unless it is
// told to wrap: then, given less room than its line, it breaks the text at its words onto more lines and grows in
// height, its dot beside the first line.
class APill : public QWidget {
    Q_OBJECT

public:
    enum class Kind { ok, warn, bad, neu, live };

    APill(Kind kind, std::string text, QWidget* parent = nullptr);

    static DynColor foreground(Kind kind);
    static DynColor background(Kind kind);

    Kind kind() const { return kind_; }
    const std::string& text() const { return text_; }

    void setWrapping(bool wraps);
    bool wraps() const { return wraps_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return wraps_; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont textFont() const;
    // Where the text starts: after the padding, the dot and the gap.
    static double textStart();
    // The text's height when it is that wide, wrapped at words.
    double wrappedHeight(double textWidth) const;

    Kind kind_;
    std::string text_;
    bool wraps_ = false;
};

}  // namespace tolvex
