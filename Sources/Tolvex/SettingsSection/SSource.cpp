/*
 * Shows a coloured dot and the source's name as a button whose click leads to the cloud sign-in or
 * to the models settings. follow() runs once in the constructor and again on each change of the
 * signed-in state, which keeps the name, the accessible name and the size in step. labelSize and
 * paintLabel share the same dot, gap and text and have to change together.
 */
#include "SettingsSection/SSource.hpp"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <string>

#include "Kit/Base/KitContext.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "LanguageModels/ProviderChoice.hpp"
#include "State/AccountState.hpp"
#include "State/CloudSignIn.hpp"
#include "State/ServiceLinks.hpp"
#include "State/WorkspaceRoute.hpp"

namespace tolvex {

namespace {

constexpr double sourceTextSize = 13;
constexpr double sourceDot = 7;
constexpr double sourceSpacing = 6;

}  // namespace

SSource::SSource(const KitContext& ui, WorkspaceRoute& workspace, ServiceLinks& links, AccountState& account,
                 bool cloud, QWidget* parent)
    : SPlainButton(parent), ui_(ui), workspace_(workspace), links_(links), account_(account), cloud_(cloud) {
    // Set on the widget itself because measuring and painting both read font().
    setFont(kit::font(sourceTextSize));
    follow();
    account_.signedIn.onChange(this, &SSource::follow);
    // The destination is decided at the click, so it fits the account as it is then.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (needsCloudSignIn(provider()))
            CloudSignIn::start(workspace_, links_, account_);
        else
            workspace_.openSettings(SettingsSection::models, std::nullopt);
    });
}

std::string_view SSource::provider() const { return cloud_ ? "cloud" : "local"; }

void SSource::follow() {
    name_ = QString::fromStdString(CloudSignIn::sourceName(ui_, provider()));
    setAccessibleName(name_);
    // Another name has another width, so the layout must ask for the size again; a repaint alone
    // would keep the old one.
    updateGeometry();
    update();
}

QString SSource::shown() const { return name_ + QStringLiteral(" \u203A"); }

QSizeF SSource::labelSize() const {
    const QFontMetricsF metrics(font());
    return {sourceDot + sourceSpacing + metrics.horizontalAdvance(shown()), std::max(metrics.height(), sourceDot)};
}

void SSource::paintLabel(QPainter& painter, const QRectF& frame) const {
    const QRectF dotColumn = leadingPart(frame, 0, sourceDot);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kit::resolve(cloud_ ? A::cloud : A::local, this));
    painter.drawEllipse(QRectF(dotColumn.left(), dotColumn.center().y() - sourceDot / 2, sourceDot, sourceDot));
    painter.setFont(font());
    painter.setPen(kit::resolve(A::muted, this));
    painter.drawText(leadingPart(frame, sourceDot + sourceSpacing, frame.width() - sourceDot - sourceSpacing),
                     int(Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine), shown());
}

}  // namespace tolvex
