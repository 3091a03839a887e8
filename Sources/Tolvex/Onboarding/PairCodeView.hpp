#pragma once

#include <QWidget>

namespace tolvex {

class AccountState;
class InterfaceState;
class KitText;
class PairQR;

// The way in by phone: the pairing code's QR square (132 × 132, radius 10, the "wifi.exclamationmark" symbol after
// a failed code request) beside a title, a line of help and, while the last code request failed, a warning. Showing
// it keeps the account's pairing going, as the square does.
class PairCodeView : public QWidget {
    Q_OBJECT

public:
    PairCodeView(const InterfaceState& ui, AccountState& account, QWidget* parent = nullptr);

    static constexpr int qrSide = 132;
    static constexpr double qrRadius = 10;

    PairQR* qr() const { return qr_; }
    KitText* failedLine() const { return failed_; }

private:
    void writeTexts();

    const InterfaceState& ui_;
    AccountState& account_;
    PairQR* qr_;
    KitText* title_;
    KitText* text_;
    KitText* failed_;
};

}  // namespace tolvex
