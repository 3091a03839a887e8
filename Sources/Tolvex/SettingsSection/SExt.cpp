/*
 * Draws a text with an icon as a link-like button and runs one action on a click. The address
 * constructor builds on the action constructor and adds a click that goes through open(), which
 * drops addresses it can't use. labelSize and paintLabel share the same widths, so a change to the
 * layout has to be made in both.
 */
#include "SettingsSection/SExt.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <QUrl>

#include <algorithm>

#include "Kit/A/AIcon.hpp"
#include "Kit/Base/KitAccessible.hpp"
#include "Kit/Base/KitContext.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"

namespace tolvex {

namespace {

constexpr double extTextSize = 13;
constexpr double extIconSize = 12;
constexpr double extIconWeight = 1.8;
constexpr double extSpacing = 4;

}  // namespace

SExt::SExt(KitContext& context, std::string text, std::string url, QWidget* parent)
    : SExt(context, std::move(text), std::function<void()>(), parent) {
    // The delegated constructor got an empty function and so connected nothing; the connection
    // below is the one click handler, and it reads url_ at the time of the click.
    url_ = std::move(url);
    connect(this, &QAbstractButton::clicked, this, [this] { open(context_, url_); });
}

SExt::SExt(KitContext& context, std::string text, std::function<void()> act, QWidget* parent)
    : SPlainButton(parent), context_(context), text_(QString::fromStdString(text)) {
    kit::readAs(staticMetaObject, {.role = QAccessible::Link});
    setFont(kit::font(extTextSize));
    setAccessibleName(text_);
    if (act) connect(this, &QAbstractButton::clicked, this, std::move(act));
}

void SExt::open(KitContext& context, const std::string& url) {
    // A relative address has nothing to open it with; the desktop's handler reads the address strictly too.
    const QUrl address(QString::fromStdString(url), QUrl::StrictMode);
    // A text without a scheme, such as "docs/page", parses as a valid but relative address and is
    // dropped here.
    if (address.isValid() && !address.isRelative()) context.openURL(url);
}

QSizeF SExt::labelSize() const {
    const QFontMetricsF metrics(font());
    // A text 80 wide gives 80 + 4 + 12 = 96; the height is never less than the icon's.
    return {metrics.horizontalAdvance(text_) + extSpacing + extIconSize, std::max(metrics.height(), extIconSize)};
}

void SExt::paintLabel(QPainter& painter, const QRectF& frame) const {
    const QColor colour = kit::resolve(A::accent, this);
    const double textWidth = QFontMetricsF(font()).horizontalAdvance(text_);
    painter.setFont(font());
    painter.setPen(colour);
    painter.drawText(leadingPart(frame, 0, textWidth), int(Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine),
                     text_);
    const QRectF iconColumn = leadingPart(frame, textWidth + extSpacing, extIconSize);
    // Centres the icon on the text's line: in a frame 18 high from 0, its top is at 9 - 6 = 3.
    const QRectF icon(iconColumn.left(), iconColumn.center().y() - extIconSize / 2, extIconSize, extIconSize);
    AIcon::paint(painter, icon, "ext", extIconWeight, colour);
}

}  // namespace tolvex
