#include "MainWindow/AccessBanners.hpp"

#include <QHBoxLayout>
#include <QTextCursor>
#include <QVBoxLayout>

#include "Kit/A/AButton.hpp"
#include "Kit/A/AContainers.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Text/KitText.hpp"
#include "MainWindow/TrustWatch.hpp"
#include "Onboarding/CapacityOfferStrip.hpp"
#include "State/AppState.hpp"

namespace tolvex {

namespace {

constexpr int bannerGap = 8;

// "main.accessNeeded" in semibold, a space, then the hint, as one text that fills the strip.
KitText* accessNeededText(const Localizer& t) {
    auto* text = new KitText;
    text->setTextFont(kit::font(13));
    text->setLineSpacing(3);
    text->setWriter([heading = t("main.accessNeeded"), hint = t("main.accessNeededHint")](
                        QTextCursor& cursor, const std::function<QColor(const DynColor&)>& colour) {
        QTextCharFormat format;
        format.setForeground(colour(A::fg));
        format.setFontWeight(QFont::DemiBold);
        cursor.insertText(QString::fromStdString(heading), format);
        format.setFontWeight(QFont::Normal);
        cursor.insertText(" " + QString::fromStdString(hint), format);
    });
    return text;
}

}  // namespace

AccessBanners::AccessBanners(AppState& state, TrustWatch& watch, QWidget* parent)
    : QWidget(parent), watch_(watch), column_(new QVBoxLayout(this)) {
    column_->setSpacing(bannerGap);

    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(accessNeededText(state.t()), 1);
    grant_ =
        uiAnchor(new AButton(state.t()("main.grantAccess"), {AButtonStyle::Kind::secondary, AButtonStyle::Size::s}),
                 "main.grantAccess");
    row->addWidget(grant_, 0, Qt::AlignVCenter);
    warning_ = uiAnchor(new AStrip(AStrip::Kind::warn, "warn", content, this), "main.accessNeeded");
    offer_ = new CapacityOfferStrip(state, this);
    confirmation_ =
        uiAnchor(new AStrip(AStrip::Kind::info, "check", state.t()("main.accessGranted"), this), "main.accessGranted");
    column_->addWidget(warning_);
    column_->addWidget(offer_);
    column_->addWidget(confirmation_);

    connect(grant_, &QAbstractButton::clicked, this, [this] { watch_.grant(); });
    connect(&watch, &TrustWatch::changed, this, &AccessBanners::follow);
    connect(&state, &AppState::capacityStrainChanged, this, &AccessBanners::follow);
    follow();
}

void AccessBanners::follow() {
    warning_->setVisible(!watch_.trusted());
    confirmation_->setVisible(watch_.justGranted());
    const bool any = !warning_->isHidden() || !offer_->isHidden() || !confirmation_->isHidden();
    // Nothing shown takes no room; shown strips keep the page's side margins and a gap to the content under them.
    column_->setContentsMargins(24, 0, 24, any ? bannerGap : 0);
}

}  // namespace tolvex
