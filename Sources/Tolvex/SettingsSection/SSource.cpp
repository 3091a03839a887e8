#include "SettingsSection/SSource.hpp"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <string>

#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "LanguageModels/ProviderChoice.hpp"
#include "State/AppState.hpp"
#include "State/CloudSignIn.hpp"

namespace tolvex {

namespace {

constexpr double sourceTextSize = 13;
constexpr double sourceDot = 7;
constexpr double sourceSpacing = 6;

}  // namespace

SSource::SSource(AppState& state, bool cloud, QWidget* parent) : SPlainButton(parent), state_(state), cloud_(cloud) {
    setFont(kit::font(sourceTextSize));
    follow();
    connect(&state_, &AppState::accountChanged, this, &SSource::follow);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (needsCloudSignIn(provider()))
            CloudSignIn::start(state_);
        else
            state_.workspace().openSettings(SettingsSection::models, std::nullopt);
    });
}

std::string_view SSource::provider() const { return cloud_ ? "cloud" : "local"; }

void SSource::follow() {
    name_ = QString::fromStdString(CloudSignIn::sourceName(state_, provider()));
    setAccessibleName(name_);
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
