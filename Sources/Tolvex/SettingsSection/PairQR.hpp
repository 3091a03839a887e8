#pragma once

#include <QWidget>

#include <optional>
#include <stop_token>

namespace tolvex {

class AccountState;
class InterfaceState;
class Spinner;

// A QR square for a phone to scan: `side` × `side` on white, corners of `radius`. It shows the current pairing
// code's image without smoothing, 8 in from every side; else, after a failed request, the caller's failure mark
// (made `markSize` square) in grey; else a spinner in the accent colour. While it is shown it keeps the account's
// pairing going; hiding it, destroying it or an account arriving stops that.
class PairQR : public QWidget {
    Q_OBJECT

public:
    PairQR(const InterfaceState& ui, AccountState& account, int side, double radius, QWidget* failedMark,
           QWidget* parent = nullptr);
    ~PairQR() override;

    static constexpr int inset = 8;
    static constexpr double markSize = 22;
    static constexpr double markWeight = 1.8;

    int side() const { return side_; }
    QWidget* failedMark() const { return failed_; }

    // The image drawn now; null while the spinner or the failure icon shows.
    const QImage& image() const { return image_; }
    bool pairing() const { return pairing_.has_value(); }

    QSize sizeHint() const override { return {side_, side_}; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void describe();
    void startPairing();
    void stopPairing();

    const InterfaceState& ui_;
    AccountState& account_;
    int side_;
    double radius_;
    QImage image_;
    Spinner* spinner_;
    QWidget* failed_;
    std::optional<std::stop_source> pairing_;  // while the pairing runs
};

}  // namespace tolvex
