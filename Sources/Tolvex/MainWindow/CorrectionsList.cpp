#include "MainWindow/CorrectionsList.hpp"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QTextCursor>
#include <QVBoxLayout>

#include "Kit/A/AButton.hpp"
#include "Kit/A/AChip.hpp"
#include "Kit/A/AContainers.hpp"
#include "Kit/A/AIcon.hpp"
#include "Kit/Base/FocusRing.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Shapes.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Kit/Text/KitText.hpp"
#include "MainWindow/CorrectDesk.hpp"
#include "State/AppState.hpp"

namespace tolvex {

namespace {

constexpr double rowRadius = 10;

// The row's title in its colours, struck through where the old wording is still marked, on at most two lines.
KitText* titleText(const std::vector<CorrectDesk::TitleRun>& runs) {
    auto* text = new KitText;
    text->setTextFont(kit::font(13, kit::FontWeight::medium));
    text->setWriter([runs](QTextCursor& cursor, const std::function<QColor(const DynColor&)>& colour) {
        for (const auto& run : runs) {
            QTextCharFormat format;
            format.setForeground(colour(run.colour));
            format.setFontStrikeOut(run.struck);
            cursor.insertText(QString::fromStdString(run.text), format);
        }
    });
    text->setMaximumHeight(2 * QFontMetrics(kit::font(13, kit::FontWeight::medium)).lineSpacing() + 2);
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    return text;
}

AButton* rowButton(AppState& state, const char* key, AButtonStyle::Kind kind, std::function<void()> action) {
    auto* button = uiAnchor(new AButton(state.t()(key), {kind, AButtonStyle::Size::s}), key);
    QObject::connect(button, &QAbstractButton::clicked, button, std::move(action));
    return button;
}

}  // namespace

CorrectionRow::CorrectionRow(AppState& state, CorrectDesk& desk, const Correction& correction, bool focused,
                             QWidget* parent)
    : QAbstractButton(parent), focused_(focused) {
    uiAnchor(this, "ws.fix." + std::to_string(correction.id));
    kit::followTheme(this);
    setFocusPolicy(Qt::StrongFocus);
    const bool skippedRow = desk.skipped().contains(correction.id);
    const bool decidedRow = desk.decided().contains(correction.id);
    const auto runs = CorrectDesk::rowTitle(state.t(), correction, skippedRow);
    std::string name;
    for (const auto& run : runs) name += run.text;
    setAccessibleName(QString::fromStdString(name));

    auto* lines = new QVBoxLayout(this);
    lines->setContentsMargins(12, 10, 12, 10);
    lines->setSpacing(4);
    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(4);
    titleLine->addWidget(titleText(runs), 1);
    if (decidedRow) {
        auto* icon = uiAnchor(new AIcon(skippedRow ? "back" : "check", 14, 1.8), skippedRow ? "back" : "check");
        kit::setForeground(icon, skippedRow ? A::subtle : A::accent);
        titleLine->addWidget(icon, 0, Qt::AlignVCenter);
    }
    lines->addLayout(titleLine);
    auto* kind = new KitLabel(state.t()("ws.kind." + std::string(rawValue(correction.kind))));
    kind->setFont(kit::font(12));
    kind->setColour(A::subtle);
    kind->setAttribute(Qt::WA_TransparentForMouseEvents);
    lines->addWidget(kind);
    if (focused) {
        auto* buttons = new QHBoxLayout;
        buttons->setContentsMargins(0, 2, 0, 0);
        buttons->setSpacing(6);
        const int id = correction.id;
        accept_ = rowButton(state, "ws.accept", AButtonStyle::Kind::sel, [&desk, id] { desk.accept(id); });
        skip_ = rowButton(state, "ws.skip", AButtonStyle::Kind::secondary, [&desk, id] { desk.skip(id); });
        buttons->addWidget(accept_);
        buttons->addWidget(skip_);
        buttons->addStretch(1);
        lines->addLayout(buttons);
    }
    connect(this, &QAbstractButton::clicked, this, [&desk, id = correction.id] { desk.rowClicked(id); });
}

void CorrectionRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area(rect());
    if (focused_) {
        kit::fillRounded(painter, area, rowRadius, kit::resolve(A::soft, this));
        kit::strokeRounded(painter, area.adjusted(0.5, 0.5, -0.5, -0.5), rowRadius, kit::resolve(A::soft2, this), 1);
    }
    kit::paintFocusRing(painter, this, area, rowRadius);
}

CorrectionsList::CorrectionsList(AppState& state, CorrectDesk& desk, QWidget* parent)
    : QWidget(parent), state_(state), desk_(desk), column_(new QVBoxLayout(this)) {
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    connect(&desk, &CorrectDesk::changed, this, &CorrectionsList::follow);
    follow();
}

CorrectionRow* CorrectionsList::row(int id) const {
    return body_ ? body_->findChild<CorrectionRow*>(QString::fromStdString("ws.fix." + std::to_string(id))) : nullptr;
}

std::string CorrectionsList::caption() const {
    return state_.t()("ws.corrections", {{"n", std::to_string(desk_.corrections().size())}});
}

std::string CorrectionsList::emptyText() const {
    if (!desk_.corrections().empty()) return {};
    return state_.t()(desk_.grammar().result().empty() ? "ws.correctionsEmpty" : "grammar.noChanges");
}

// Built anew from the desk each time; the old body goes later, as its button's click may be what led here. The
// keyboard's place is kept by name, so a row decided with Space keeps the focus.
void CorrectionsList::follow() {
    QString focusedName;
    if (QWidget* focus = QApplication::focusWidget(); body_ && focus && body_->isAncestorOf(focus))
        focusedName = focus->objectName();
    if (body_) {
        body_->hide();
        body_->deleteLater();
    }
    body_ = new QWidget(this);
    auto* lines = new QVBoxLayout(body_);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(2);

    const std::vector<Correction> corrections = desk_.corrections();
    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 12, 12, 6);
    header->addWidget(new ACap(caption()));
    header->addStretch(1);
    header->addSpacing(4);
    acceptAll_ = nullptr;
    if (!corrections.empty()) {
        auto* chip =
            uiAnchor(new AChip({"", state_.t()("ws.acceptAll")}, AButtonStyle::Size::s, true, false), "ws.acceptAll");
        connect(chip, &QAbstractButton::clicked, this, [this] { desk_.acceptAllListed(); });
        header->addWidget(chip);
        acceptAll_ = chip;
    }
    lines->addLayout(header);

    if (corrections.empty()) {
        auto* note = uiAnchor(new KitLabel(emptyText()), "ws.correctionsEmpty");
        note->setFont(kit::font(12.5));
        note->setColour(A::muted);
        note->setWrapping(true);
        note->setContentsMargins(12, 0, 12, 0);
        lines->addWidget(note);
    }
    const std::optional<int> focused = desk_.focused();
    for (const Correction& correction : corrections)
        lines->addWidget(new CorrectionRow(state_, desk_, correction, focused == correction.id));
    column_->addWidget(body_);
    if (!focusedName.isEmpty())
        if (auto* again = body_->findChild<QWidget*>(focusedName)) again->setFocus();
}

}  // namespace tolvex
