#pragma once

#include <QWidget>

#include <string>

namespace tolvex {

// An e-mail address on one line in the kit font (14 semibold), shortened in the middle when the room is short, so
// that both the name and the domain stay readable. It is selectable as a whole: a click or the select-all keys
// select it, the copy keys then copy the whole address, never the shortened text; leaving it clears the selection.
class AccountEmail : public QWidget {
    Q_OBJECT

public:
    explicit AccountEmail(std::string email, QWidget* parent = nullptr);

    const std::string& email() const { return email_; }
    // The text as painted at the present width.
    QString shown() const;
    bool selected() const { return selected_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void select(bool selected);

    std::string email_;
    bool selected_ = false;
};

}  // namespace tolvex
