/*
 * Draws a pairing code and ties the pairing request to the time the widget is visible. Showing the
 * widget hands a stop token to the account's operations; hiding, destruction or sign-in requests
 * the stop. The code and status come back through the account's observable state, and each change
 * runs refresh, which picks image, spinner or failure mark and updates the accessible text.
 */
#include "SettingsSection/PairQR.hpp"

#include <QPainter>

#include "Kit/A/Spinner.hpp"
#include "Kit/Base/KitAccessible.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Shapes.hpp"
#include "State/AccountState.hpp"
#include "State/InterfaceState.hpp"

namespace tolvex {

namespace {

constexpr double qrSpinnerSize = 12;
// The failure icon's grey stays the same on the white square in every appearance.
constexpr DynColor qrFailedGrey = DynColor::srgb(0x8e8e93);

}  // namespace

PairQR::PairQR(const InterfaceState& ui, AccountState& account, int side, double radius, QWidget* failedMark,
               QWidget* parent)
    : QWidget(parent),
      ui_(ui),
      account_(account),
      side_(side),
      radius_(radius),
      spinner_(new Spinner(qrSpinnerSize, A::accent, this)),
      failed_(failedMark) {
    // The widget owns the mark from here on. Reparenting hides it and makes its position relative
    // to this square, so it comes before the centring; refresh decides when it shows.
    failed_->setParent(this);
    setFixedSize(side, side);
    // A reader hears an image with what it is for, and what to do with it or why it is not there yet.
    kit::readAs(staticMetaObject, {.role = QAccessible::Graphic});
    uiAnchor(this, "pair.qr");
    kit::setForeground(failed_, qrFailedGrey);
    for (QWidget* centred : {static_cast<QWidget*>(spinner_), failed_}) {
        centred->adjustSize();
        // In a square of 160, a mark 22 wide is placed at (160 - 22) / 2 = 69.
        centred->move((side - centred->width()) / 2, (side - centred->height()) / 2);
    }
    account_.pairCode.onChange(this, &PairQR::refresh);
    account_.pairStatus.onChange(this, &PairQR::refresh);
    ui_.texts.onChange(this, &PairQR::refresh);
    account_.signedIn.onChange(this, [this] {
        if (account_.signedIn()) stopPairing();
    });
    refresh();
}

// Destroying a stop_source does not request a stop, so the pairing has to be told explicitly.
PairQR::~PairQR() { stopPairing(); }

void PairQR::refresh() {
    const auto& code = account_.pairCode();
    // A null image stands for having no code, and it outranks the status: while there is an image,
    // neither the spinner nor the failure mark shows, even if the status says failed.
    image_ = code ? account_.operations.pairImage(code->url) : QImage();
    spinner_->setVisible(image_.isNull() && !account_.pairStatus().failed);
    failed_->setVisible(image_.isNull() && account_.pairStatus().failed);
    describe();
    update();
}

void PairQR::describe() {
    const auto& t = ui_.t();
    const char* key = !image_.isNull()                ? "pair.text"
                      : !account_.pairStatus().failed ? "s.ac.qrWaiting"
                      : account_.pairStatus().offline ? "s.ac.noConnection"
                                                      : "pair.failed";
    setAccessibleName(QString::fromStdString(t("s.ac.qr")));
    setAccessibleDescription(QString::fromStdString(t(key)));
}

void PairQR::startPairing() {
    if (pairing_ || account_.signedIn()) return;
    // Each run gets a fresh source, because a stop once requested cannot be taken back. The guard
    // above keeps a repeated show event from starting a second run.
    pairing_.emplace();
    account_.operations.pairWhileShown(pairing_->get_token());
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
    // A side of 160 leaves 144 for the image, whose own size does not matter as it is scaled to
    // fit.
    painter.drawImage(QRectF(rect()).adjusted(inset, inset, -inset, -inset), image_);
}

}  // namespace tolvex
