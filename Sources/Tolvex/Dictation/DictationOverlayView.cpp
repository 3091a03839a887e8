#include "Dictation/DictationOverlayView.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

#include "Desktop/Hotkey.hpp"
#include "Kit/A/AIcon.hpp"
#include "Kit/A/AKeys.hpp"
#include "Kit/A/Spinner.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Popups/ToolTip.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Motion.hpp"
#include "Kit/Style/Shapes.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "Kit/Style/Symbols.hpp"
#include "State/AppState.hpp"

namespace tolvex {

using Phase = DictationService::Phase;

// --- LevelBars ---

LevelBars::LevelBars(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    kit::followTheme(this);
}

double LevelBars::barHeight(float level) { return std::max(minBar, std::min(rowHeight, double(level) * rowHeight)); }

void LevelBars::setLevels(const std::vector<float>& levels) {
    const auto first = levels.size() > shownCount ? levels.end() - shownCount : levels.begin();
    std::vector<double> target;
    for (auto level = first; level != levels.end(); ++level) target.push_back(barHeight(*level));
    if (glide_) glide_->stop();
    if (target.size() != shown_.size()) {
        shown_ = target;
        updateGeometry();
        update();
        return;
    }
    glide_ = kit::animate(this, 0, 1, kit::EaseOut{0.08}, [this, from = shown_, target](double progress) {
        for (std::size_t i = 0; i < shown_.size(); ++i) shown_[i] = from[i] + (target[i] - from[i]) * progress;
        update();
    });
}

std::vector<QRectF> LevelBars::bars() const {
    std::vector<QRectF> bars;
    const double middle = height() / 2.0;
    for (std::size_t i = 0; i < shown_.size(); ++i)
        bars.emplace_back(double(i) * (barWidth + gap), middle - shown_[i] / 2, barWidth, shown_[i]);
    return bars;
}

QSize LevelBars::sizeHint() const {
    const double count = double(shown_.size());
    return {int(std::lround(std::max(0.0, count * barWidth + (count - 1) * gap))), int(rowHeight)};
}

void LevelBars::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = kit::resolve(SkinColors::current().fg, this);
    for (const QRectF& bar : bars()) kit::fillRounded(painter, bar, 100, colour);
}

// --- PillText ---

PillText::PillText(std::string text, double size, DynColor colour, int maxLines, QWidget* parent)
    : QWidget(parent), colour_(colour), maxLines_(std::max(1, maxLines)) {
    setFont(kit::font(size));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setText(std::move(text));
    kit::followTheme(this);
}

void PillText::setText(std::string text) {
    if (text == text_ && !shown_.isNull()) return;
    text_ = std::move(text);
    shown_ = QString::fromStdString(text_);
    // One line: line breaks would only hide the newest words.
    if (maxLines_ == 1) shown_.replace(QChar('\n'), QChar(' '));
    // Painted text is invisible to screen readers unless it is the widget's name.
    setAccessibleName(shown_);
    updateGeometry();
    update();
}

void PillText::setColour(DynColor colour) {
    colour_ = colour;
    update();
}

QStringList PillText::lines() const {
    const QFontMetrics metrics(font());
    if (maxLines_ == 1) return {metrics.elidedText(shown_, Qt::ElideLeft, width())};
    QTextLayout layout(shown_, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width());
        if (lines.size() == maxLines_ - 1) {
            // The last line takes the rest of the text, cut at its end.
            lines.append(metrics.elidedText(shown_.mid(line.textStart()).simplified(), Qt::ElideRight, width()));
            break;
        }
        lines.append(shown_.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

QSize PillText::sizeHint() const {
    // Whole pixels up: a line as wide as its rounded advance may still elide.
    const QFontMetricsF metrics(font());
    return {int(std::ceil(metrics.horizontalAdvance(shown_))) + 1, int(std::ceil(metrics.height())) * maxLines_};
}

QSize PillText::minimumSizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(QStringLiteral("…")), metrics.height()};
}

void PillText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(kit::resolve(colour_, this));
    const QStringList shown = lines();
    const int lineHeight = fontMetrics().height();
    int y = (height() - lineHeight * int(shown.size())) / 2;
    for (const QString& line : shown) {
        painter.drawText(QRect(0, y, width(), lineHeight), Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine,
                         line);
        y += lineHeight;
    }
}

// --- PillBadge ---

PillBadge::PillBadge(DynColor fill, double leading, QWidget* parent) : QWidget(parent), fill_(fill), leading_(leading) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    kit::followTheme(this);
}

void PillBadge::setSymbol(std::string name, double size, double weight, DynColor colour) {
    symbol_ = std::move(name);
    symbolSize_ = size;
    symbolWeight_ = weight;
    symbolColour_ = colour;
    update();
}

void PillBadge::setContent(QWidget* content) {
    content_ = content;
    content->setParent(this);
    content->resize(content->sizeHint());
    content->show();
    resizeEvent(nullptr);
}

QRectF PillBadge::circle() const { return {leading_, (height() - side) / 2, side, side}; }

QSize PillBadge::sizeHint() const { return {int(std::lround(leading_ + side)), int(side)}; }

void PillBadge::resizeEvent(QResizeEvent*) {
    if (!content_) return;
    const QSize size = content_->sizeHint();
    const QPointF centre = circle().center();
    content_->setGeometry(int(std::lround(centre.x() - size.width() / 2.0)),
                          int(std::lround(centre.y() - size.height() / 2.0)), size.width(), size.height());
}

void PillBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF round = circle();
    kit::fillRounded(painter, round, side / 2, kit::resolve(fill_, this));
    if (symbol_.empty()) return;
    const QRectF box(round.center().x() - symbolSize_ / 2, round.center().y() - symbolSize_ / 2, symbolSize_,
                     symbolSize_);
    kit::Symbols::paint(painter, box, symbol_, symbolWeight_, kit::resolve(symbolColour_, this));
}

// --- PillCancelButton ---

PillCancelButton::PillCancelButton(QWidget* parent) : QAbstractButton(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    kit::followTheme(this);
}

QSize PillCancelButton::sizeHint() const { return {int(side), int(side)}; }

bool PillCancelButton::hitButton(const QPoint& position) const {
    QPainterPath round;
    round.addEllipse(QRectF(0, 0, side, side));
    return round.contains(QPointF(position) + QPointF(0.5, 0.5));
}

void PillCancelButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown()) painter.setOpacity(0.7);
    kit::fillRounded(painter, QRectF(0, 0, side, side), side / 2, kit::resolve(A::soft2, this));
    const double icon = 16;
    AIcon::paint(painter, QRectF((side - icon) / 2, (side - icon) / 2, icon, icon), "close", 1.8,
                 kit::resolve(A::fg, this));
}

// --- DictationOverlayView ---

DictationOverlayView::Content DictationOverlayView::of(const DictationService& service) {
    const auto& levels = service.levels();
    return {service.phase(), service.message(), service.preview().text(), service.preview().enabled(),
            std::vector<float>(levels.begin(), levels.end())};
}

DictationOverlayView::DictationOverlayView(AppState& state, QWidget* parent)
    : QWidget(parent), state_(state), row_(new QHBoxLayout(this)) {
    kit::forceAppearance(this, Appearance::dark);
    row_->setContentsMargins(int(padding + leadingInset), int(padding), int(padding + trailingInset), int(padding));
    row_->setSpacing(int(spacing));
    setFixedHeight(int(cardHeight + 2 * padding));
    kit::followTheme(this);
}

QRectF DictationOverlayView::card() const { return QRectF(rect()).adjusted(padding, padding, -padding, -padding); }

// A full capsule at 64 high, except in graphite.
double DictationOverlayView::cardRadius() { return Skins::current() == Skin::graphite ? 10 : 32; }

void DictationOverlayView::setContent(Content content) {
    if (content == content_) return;
    const bool rebuild = content.phase != content_.phase;
    content_ = std::move(content);
    if (rebuild)
        build();
    else
        refresh();
}

void DictationOverlayView::build() {
    while (QLayoutItem* item = row_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    bars_ = nullptr;
    text_ = nullptr;
    badge_ = nullptr;
    switch (content_.phase) {
        case Phase::idle:
            break;
        case Phase::recording:
            buildRecording();
            break;
        case Phase::transcribing:
            buildTranscribing();
            break;
        case Phase::error:
            buildError();
            break;
    }
    refresh();
    updateGeometry();
    update();
}

void DictationOverlayView::buildRecording() {
    badge_ = new PillBadge(recording, 4);
    auto* mic = new AIcon("mic", 20, 2);
    kit::setForeground(mic, DynColor::srgb(0x121119));
    badge_->setContent(mic);
    badge_->setAccessibleName(QString::fromStdString(state_.t()("voice.listening")));
    row_->addWidget(badge_);

    bars_ = new LevelBars;
    row_->addWidget(bars_);

    text_ = new PillText(recordingText(), textSize, recordingTextColour(), 1);
    row_->addWidget(text_);

    auto* hint = new QWidget;
    auto* hintRow = new QHBoxLayout(hint);
    hintRow->setContentsMargins(0, 0, 0, 0);
    hintRow->setSpacing(6);
    const auto hotkey = state_.settings().string("dictationHotkey").value_or("");
    hintRow->addWidget(new AKeys(Hotkey::keycaps(hotkey), false, 12));
    auto* insert = new PillText(state_.t()("voice.insertShort"), 13, A::muted, 1);
    insert->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    hintRow->addWidget(insert);
    hint->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row_->addWidget(hint);
    addCancelButton();
}

void DictationOverlayView::buildTranscribing() {
    const SkinColors& skin = SkinColors::current();
    const std::string transcribing = state_.t()("voice.transcribing");
    badge_ = new PillBadge(skin.accentSoft, 0);
    auto* spinner = new Spinner(16, skin.accent);
    // A reader hears the pill's state, not a nameless busy bar.
    spinner->setAccessibleName(QString::fromStdString(transcribing));
    badge_->setContent(spinner);
    row_->addWidget(badge_);
    text_ = new PillText(transcribing, textSize, skin.fg, 1);
    row_->addWidget(text_);
    addCancelButton();
}

void DictationOverlayView::buildError() {
    badge_ = new PillBadge(recording.opacity(0.22), 0);
    badge_->setSymbol("mic.slash", 17, 2, recording);
    row_->addWidget(badge_);
    text_ = new PillText({}, 13, SkinColors::current().fg, 3);
    row_->addWidget(text_);
}

void DictationOverlayView::addCancelButton() {
    auto* cancel = uiAnchor(new PillCancelButton, "dictation.cancel");
    const std::string help = state_.t()("voice.cancel") + " (Esc)";
    kit::setToolTip(cancel, help);
    cancel->setAccessibleName(QString::fromStdString(help));
    connect(cancel, &QAbstractButton::clicked, this, [this] { onCancel(); });
    row_->addWidget(cancel);
}

std::string DictationOverlayView::recordingText() const {
    return content_.livePreview && !content_.previewText.empty() ? content_.previewText : state_.t()("voice.listening");
}

DynColor DictationOverlayView::recordingTextColour() const {
    return content_.livePreview && !content_.previewText.empty() ? A::fg : A::muted;
}

// Passes the values of the phase to its parts.
void DictationOverlayView::refresh() {
    switch (content_.phase) {
        case Phase::recording:
            bars_->setLevels(content_.levels);
            text_->setText(recordingText());
            text_->setColour(recordingTextColour());
            break;
        case Phase::error:
            text_->setText(content_.message && !content_.message->empty() ? *content_.message
                                                                          : state_.t()("voice.failed"));
            break;
        case Phase::idle:
        case Phase::transcribing:
            break;
    }
    update();
}

std::optional<QRectF> DictationOverlayView::halo() const {
    if (content_.phase != Phase::recording || !badge_) return std::nullopt;
    const float last = content_.levels.empty() ? 0.0f : content_.levels.back();
    const double grow = std::min(double(last), 1.0) * 4 + 3;
    const QRectF circle = badge_->circle().translated(badge_->pos());
    return circle.adjusted(-grow, -grow, grow, grow);
}

void DictationOverlayView::paintEvent(QPaintEvent*) {
    if (content_.phase == Phase::idle) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = card();
    const double radius = cardRadius();
    kit::paintSoftShadow(painter, shape, radius, QColor(0, 0, 0, int(0.06 * 255)), 1, {0, 1});
    kit::paintSoftShadow(painter, shape, radius, QColor(0, 0, 0, int(0.18 * 255)), 12, {0, 8});
    kit::fillRounded(painter, shape, radius, kit::resolve(cardFill, this));
    kit::strokeRounded(painter, shape, radius, kit::resolve(A::line, this), 1);
    if (const auto round = halo())
        kit::fillRounded(painter, *round, round->width() / 2, kit::resolve(recording.opacity(0.3), this));
}

}  // namespace tolvex
