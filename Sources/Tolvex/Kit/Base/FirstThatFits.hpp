#pragma once

#include <QWidget>

#include <vector>

namespace tolvex {

// Shows the first of its forms whose size hint fits its width, the others hidden; the last form when none fits.
// It asks for the widest form's width and may shrink to the narrowest's, so a row gives it what is left and it
// picks the form for that, shown at its own size. A control of the hidden form that had the keyboard hands it to
// the control of the same anchor (object name) in the form shown.
class FirstThatFits : public QWidget {
    Q_OBJECT

public:
    explicit FirstThatFits(QWidget* parent = nullptr);

    // Forms are tried in the order they were added; the container takes them over.
    void addForm(QWidget* form);
    // Where the form on show sits across the width: leading unless set.
    void setAlignment(Qt::Alignment alignment);
    // Whether the form on show takes the whole width, as high as it then needs (a row with a gap that grows, a
    // column with text that wraps); off unless set.
    void setFillWidth(bool fill);
    // The form on show; null without forms.
    QWidget* shown() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return fillWidth_; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void choose();
    QWidget* formFor(int width) const;

    std::vector<QWidget*> forms_;
    Qt::Alignment alignment_ = Qt::AlignLeading;
    bool fillWidth_ = false;
};

}  // namespace tolvex
