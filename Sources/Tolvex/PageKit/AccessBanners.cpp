#include "PageKit/AccessBanners.hpp"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPointer>
#include <QTextCursor>
#include <QVBoxLayout>

#include "Kit/A/AButton.hpp"
#include "Kit/A/AContainers.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Motion.hpp"
#include "Kit/Text/KitText.hpp"
#include "PageKit/CapacityOfferStrip.hpp"
#include "PageKit/SaveProblemStrip.hpp"
#include "PageKit/TrustWatch.hpp"
#include "State/InterfaceState.hpp"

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

AccessBanners::AccessBanners(const InterfaceState& ui, SettingsState& settings, ModelsState& models, Clock& clock,
                             WorkspaceRoute& workspace, ServiceLinks& links, AccountState& account, TrustWatch& watch,
                             QWidget* parent)
    : QWidget(parent), watch_(watch), column_(new QVBoxLayout(this)) {
    column_->setSpacing(bannerGap);

    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(accessNeededText(ui.t()), 1);
    grant_ = uiAnchor(new AButton(ui.t()("main.grantAccess"), {AButtonStyle::Kind::secondary, AButtonStyle::Size::s}),
                      "main.grantAccess");
    row->addWidget(grant_, 0, Qt::AlignVCenter);
    warning_ = uiAnchor(new AStrip(AStrip::Kind::warn, "warn", content, this), "main.accessNeeded");
    offer_ = new CapacityOfferStrip(ui, settings, models, clock, workspace, links, account, this);
    saveProblem_ = new SaveProblemStrip(settings, this);
    confirmation_ =
        uiAnchor(new AStrip(AStrip::Kind::info, "check", ui.t()("main.accessGranted"), this), "main.accessGranted");
    column_->addWidget(warning_);
    column_->addWidget(offer_);
    column_->addWidget(saveProblem_);
    column_->addWidget(confirmation_);
    confirmation_->hide();

    connect(grant_, &QAbstractButton::clicked, this, [this] { watch_.grant(); });
    connect(&watch, &TrustWatch::changed, this, &AccessBanners::follow);
    connect(offer_, &CapacityOfferStrip::changed, this, &AccessBanners::followMargins);
    connect(saveProblem_, &SaveProblemStrip::changed, this, &AccessBanners::followMargins);
    follow();
}

void AccessBanners::follow() {
    warning_->setVisible(!watch_.trusted());
    showConfirmation(watch_.justGranted());
    followMargins();
}

void AccessBanners::showConfirmation(bool shown) {
    if (shown == confirmationWanted_) return;
    confirmationWanted_ = shown;
    if (!kit::animationsEnabled()) {
        confirmation_->setVisible(shown);
        return;
    }
    // A new fade replaces the one under way: its effect goes, and with it the old fade's last step.
    QPointer fade(new QGraphicsOpacityEffect(confirmation_));
    fade->setOpacity(shown ? 0 : 1);
    confirmation_->setGraphicsEffect(fade);
    confirmation_->show();
    kit::animate(confirmation_, shown ? 0 : 1, shown ? 1 : 0, kit::EaseOut{fadeSeconds},
                 [this, fade, shown](double opacity) {
                     if (!fade) return;
                     fade->setOpacity(opacity);
                     if (opacity != (shown ? 1.0 : 0.0)) return;
                     confirmation_->setGraphicsEffect(nullptr);
                     confirmation_->setVisible(shown);
                     followMargins();
                 });
}

// Nothing shown takes no room; shown strips keep the page's side margins and a gap to the content under them.
void AccessBanners::followMargins() {
    const bool any =
        !warning_->isHidden() || !offer_->isHidden() || !saveProblem_->isHidden() || !confirmation_->isHidden();
    column_->setContentsMargins(24, 0, 24, any ? bannerGap : 0);
}

}  // namespace tolvex
