#pragma once

#include <QString>
#include <QWidget>

#include <string>

namespace tolvex {

// The account's round badge, 38 × 38: a gradient from indigo at the top leading corner to green at the bottom
// trailing one, with the first letter of the address on it in white, or the phone symbol for an account that a
// phone signed in.
class AccountAvatar : public QWidget {
    Q_OBJECT

public:
    // The badge of an address; an empty one shows the phone.
    explicit AccountAvatar(const std::string& email, QWidget* parent = nullptr);

    static constexpr int side = 38;

    // The first character the reader sees (a whole grapheme: a letter with its accents), upper-cased.
    static QString initial(const std::string& email);
    const QString& letter() const { return letter_; }

    QSize sizeHint() const override { return {side, side}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString letter_;  // empty: the phone symbol
};

}  // namespace tolvex
