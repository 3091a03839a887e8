#pragma once

#include <QWidget>

#include <optional>
#include <stop_token>

namespace tolvex {

class AppState;
class AIcon;
class Spinner;

// The phone card's QR square: 116 × 116 on white, corner radius 14. It shows the current pairing code's image
// without smoothing, 8 in from every side; else, after a failed request, the "wifioff" icon in grey; else a
// spinner in the accent colour. While it is shown it keeps the app state's pairing going; hiding it, destroying
// it or an account arriving stops that.
class PairQR : public QWidget {
    Q_OBJECT

public:
    explicit PairQR(AppState& state, QWidget* parent = nullptr);
    ~PairQR() override;

    static constexpr int side = 116;
    static constexpr int inset = 8;

    // The image drawn now; null while the spinner or the failure icon shows.
    const QImage& image() const { return image_; }
    bool pairing() const { return pairing_.has_value(); }

    QSize sizeHint() const override { return {side, side}; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void startPairing();
    void stopPairing();

    AppState& state_;
    QImage image_;
    Spinner* spinner_;
    AIcon* failed_;
    std::optional<std::stop_source> pairing_;  // while the pairing runs
};

}  // namespace tolvex
