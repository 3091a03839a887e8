#include "SettingsSection/PairQR.hpp"

#include <QPainter>

#include "Kit/A/Spinner.hpp"
#include "Kit/Base/KitAccessible.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Shapes.hpp"
#include "State/AppState.hpp"

namespace tolvex {

namespace {

constexpr double qrSpinnerSize = 12;
// The failure icon's grey stays the same on the white square in every appearance.
constexpr DynColor qrFailedGrey = DynColor::srgb(0x8e8e93);

}  // namespace

PairQR::PairQR(AppState& state, int side, double radius, QWidget* failedMark, QWidget* parent)
    : QWidget(parent),
      state_(state),
      side_(side),
      radius_(radius),
      spinner_(new Spinner(qrSpinnerSize, A::accent, this)),
      failed_(failedMark) {
    failed_->setParent(this);
    setFixedSize(side, side);
    // A reader hears an image with what it is for, and what to do with it or why it is not there yet.
    kit::readAs(staticMetaObject, {.role = QAccessible::Graphic});
    uiAnchor(this, "pair.qr");
    kit::setForeground(failed_, qrFailedGrey);
    for (QWidget* centred : {static_cast<QWidget*>(spinner_), failed_}) {
        centred->adjustSize();
        centred->move((side - centred->width()) / 2, (side - centred->height()) / 2);
    }
    connect(&state, &AppState::pairCodeChanged, this, &PairQR::refresh);
    connect(&state, &AppState::pairFailedChanged, this, &PairQR::refresh);
    state.ui().texts.onChange(this, &PairQR::refresh);
    connect(&state, &AppState::accountChanged, this, [this] {
        if (state_.account()) stopPairing();
    });
    refresh();
}

PairQR::~PairQR() { stopPairing(); }

void PairQR::refresh() {
    const auto& code = state_.pairCode();
    image_ = code ? state_.accountOperations.pairImage(code->url) : QImage();
    spinner_->setVisible(image_.isNull() && !state_.pairFailed());
    failed_->setVisible(image_.isNull() && state_.pairFailed());
    describe();
    update();
}

void PairQR::describe() {
    const auto& t = state_.ui().t();
    const char* key = !image_.isNull()       ? "pair.text"
                      : !state_.pairFailed() ? "s.ac.qrWaiting"
                      : state_.pairOffline() ? "s.ac.noConnection"
                                             : "pair.failed";
    setAccessibleName(QString::fromStdString(t("s.ac.qr")));
    setAccessibleDescription(QString::fromStdString(t(key)));
}

void PairQR::startPairing() {
    if (pairing_ || state_.account()) return;
    pairing_.emplace();
    state_.accountOperations.pairWhileShown(pairing_->get_token());
}

void PairQR::stopPairing() {
    if (!pairing_) return;
    pairing_->request_stop();
    pairing_.reset();
}

void PairQR::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    startPairing();
}

void PairQR::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    stopPairing();
}

void PairQR::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    kit::fillRounded(painter, QRectF(rect()), radius_, Qt::white);
    if (image_.isNull()) return;
    // Each module stays a sharp square at any scale.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRectF(rect()).adjusted(inset, inset, -inset, -inset), image_);
}

}  // namespace tolvex
