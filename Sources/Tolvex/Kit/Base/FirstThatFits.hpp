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
    // The form on show; null without forms.
    QWidget* shown() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void choose();

    std::vector<QWidget*> forms_;
    Qt::Alignment alignment_ = Qt::AlignLeading;
};

}  // namespace tolvex
