/*
 * Builds one clickable list row from a session summary and paints its ground. The constructor
 * composes the title and the meta() line once and gives the same strings to the labels and to the
 * screen reader, so a changed session needs a new row. After that only the hover flag changes: the
 * enter and leave events set it and ask for a repaint, and paintEvent() picks the ground from it
 * and from the filled flag.
 */
#include "Pages/SessionRow.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "Kit/A/AIconTile.hpp"
#include "Kit/Base/FocusRing.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Shapes.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "PageKit/SessionDates.hpp"
#include "State/AppState.hpp"

namespace tolvex {

namespace {

constexpr double sessionRowRadius = 14;

KitLabel* sessionRowText(const std::string& text, double points, DynColor colour, QWidget* parent) {
    auto* label = new KitLabel(text, parent);
    label->setFont(kit::font(points));
    label->setColour(colour);
    return label;
}

}  // namespace

// The creation time and the length are left out when they cannot be read; the languages are added
// in either case.
std::string SessionRow::meta(const InterpreterSessionSummary& summary, const Localizer& t, const Clock& clock) {
    std::vector<std::string> parts;
    if (const auto created = SessionDates::read(summary.createdAt))
        parts.push_back(SessionDates::when(*created, t, clock));
    if (auto length = SessionDates::length(summary, t)) parts.push_back(std::move(*length));
    parts.push_back(SessionDates::langs(summary.sourceLang, summary.targetLang, t));
    std::string line;
    // The separator goes in front of a part only when the line already holds something, so a
    // session without a readable creation time starts with its length and not with a dot.
    for (const std::string& part : parts) line += (line.empty() ? "" : " · ") + part;
    return line;
}

// The summary is moved into summary_ before the body runs, so the body must read summary_;
// fields.summary is already moved from.
SessionRow::SessionRow(AppState& state, Fields fields, QWidget* parent)
    : QAbstractButton(parent), summary_(std::move(fields.summary)), filled_(fields.filled) {
    uiAnchor(this, fields.anchorName);
    kit::followTheme(this);
    kit::takeKeyboardFocus(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    const Localizer& t = state.ui().t();
    const std::string title = summary_.title.empty() ? t("ws.untitledSession") : summary_.title;
    const std::string line = meta(summary_, t, state.clock());
    setAccessibleName(QString::fromStdString(title));
    setAccessibleDescription(QString::fromStdString(line));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(filled_ ? 12 : 14, filled_ ? 8 : 10, filled_ ? 12 : 14, filled_ ? 8 : 10);
    row->setSpacing(12);
    row->addWidget(new AIconTile("interp", 14, this));
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    lines->addWidget(sessionRowText(title, filled_ ? 14 : 15, A::fg, this));
    lines->addWidget(sessionRowText(line, 12, A::subtle, this));
    // The stretch gives the text all spare width, which pushes the trailing controls to the right
    // edge.
    row->addLayout(lines, 1);
    row->addSpacing(8);
    for (QWidget* control : fields.trailing) {
        // Reparenting makes the row the owner: the controls are deleted with it, so the caller
        // must not delete them later through an old pointer.
        control->setParent(this);
        row->addWidget(control, 0, Qt::AlignVCenter);
    }
    // The callback is moved into the connection and may be empty, in which case a click does
    // nothing.
    connect(this, &QAbstractButton::clicked, this, [open = std::move(fields.open)] {
        if (open) open();
    });
}

void SessionRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape(rect());
    // Hover wins over the filled ground. A plain row without the pointer paints no ground, just
    // the focus ring call below.
    if (hovered_) {
        kit::fillRounded(painter, shape, sessionRowRadius, kit::resolve(A::soft5, this));
    } else if (filled_) {
        kit::fillRounded(painter, shape, sessionRowRadius, kit::resolve(A::surface, this));
    }
    kit::paintFocusRing(painter, this, shape, sessionRowRadius);
}

void SessionRow::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    hovered_ = true;
    update();
}

void SessionRow::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    hovered_ = false;
    update();
}

}  // namespace tolvex
