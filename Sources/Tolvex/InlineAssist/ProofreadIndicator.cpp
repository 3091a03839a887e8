/*
 * Builds and places the status pill and takes it down again. Each show() turns a state into a
 * Look, builds fresh content from it, puts that into the one lasting window, places the window by
 * the caret and, for a state with a delay, starts a task that waits for it. show() and hide() both
 * advance shows_, and a delayed hide acts only if the number it was given is still the current
 * one. The window and the counter belong to the main thread; the waiting task touches neither and
 * posts its hide back.
 */
#include "InlineAssist/ProofreadIndicator.hpp"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QRegion>
#include <QStringList>
#include <QTextLayout>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "Concurrency/MainQueue.hpp"
#include "Desktop/Hotkey.hpp"
#include "Kit/A/Spinner.hpp"
#include "Kit/Base/KitContext.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Popups/ToolTip.hpp"
#include "Kit/Style/Compositor.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Metrics.hpp"
#include "Kit/Style/RoundedGround.hpp"
#include "Kit/Style/Shapes.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "Kit/Style/Symbols.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "State/SettingsState.hpp"
#include "Text/Trim.hpp"

namespace tolvex {

namespace {

using namespace std::chrono_literals;

// Part of the window's size, so origin() places the window's edge, not the pill's: the visible
// pill starts 6 further in.
constexpr double margin = 6;  // clear on every side of the pill
constexpr double insetX = 9;
constexpr double insetY = 5;
constexpr double spacing = 6;
constexpr double fontSize = 11.5;
constexpr double spinnerSize = 11;
constexpr double symbolSize = 12;
constexpr double caretGap = 6;    // between the caret's line and the pill
constexpr double frameInset = 4;  // the pill stays this far inside the visible frame
// Stands in for the line height when the anchor reports 0, so that the pill doesn't cover the text
// at the caret.
constexpr double unknownLine = 20;

// A system symbol in its own colour.
class SymbolMark : public QWidget {
public:
    SymbolMark(std::string name, DynColor colour) : name_(std::move(name)), colour_(colour) {
        setFixedSize(int(symbolSize), int(symbolSize));
        kit::followTheme(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // The colour is resolved at each paint rather than stored resolved, so a repaint after a
        // theme change picks up the new one.
        kit::Symbols::paint(painter, QRectF(rect()), name_, kit::metrics::dsSymbolWeight, kit::resolve(colour_, this));
    }

private:
    std::string name_;
    DynColor colour_;
};

// The indicator's window: the pill with a clear margin around it. Where a compositor runs the margin and the pill's
// rounded ends show through; otherwise the window is cut to the pill.
class IndicatorPanel : public FloatingPanel {
public:
    IndicatorPanel() : FloatingPanel("Tolvex proofreading", true) {
        auto* column = new QHBoxLayout(this);
        column->setContentsMargins(int(margin), int(margin), int(margin), int(margin));
        // Ties the window's size to its layout's size hint, so the window grows and shrinks with
        // each new content.
        column->setSizeConstraint(QLayout::SetFixedSize);
    }

    void setContent(QWidget* content) {
        // Deleting the old pill also takes it out of the layout, so there is never more than one.
        // On the first call content_ is null and the delete does nothing.
        delete content_;
        content_ = content;
        layout()->addWidget(content);
        // A widget added to a shown window shows only one turn later, and until then the layout leaves it out.
        content->show();
        // Lays the new content out at once, because show() reads the size hint right after this
        // call.
        layout()->activate();
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        // With a compositor the clear margin is drawn as transparent and needs no mask.
        if (glass()) return;
        const QRectF pill = QRectF(rect()).adjusted(margin, margin, -margin, -margin);
        // The mask depends on the size, so it is made anew at each resize. Half the height as
        // radius gives fully round ends: a window 36 high has a pill of 24 and a radius of 12.
        setMask(QRegion(kit::roundedPath(pill, pill.height() / 2).toFillPolygon().toPolygon()));
    }

private:
    QWidget* content_ = nullptr;
};

// The state's text, at most two lines wide enough for their words.
KitLabel* makeText(const std::string& text) {
    const QFont font = kit::font(fontSize, kit::FontWeight::medium);
    // The text is cut to two lines before it is measured, so the label's size fits what is shown
    // and not the full message.
    const QString shown =
        ProofreadIndicator::twoLines(QString::fromStdString(text), font, ProofreadIndicator::textWidth);
    auto* label = new KitLabel(shown.toStdString());
    label->setFont(font);
    label->setWrapping(true);
    const QRectF room(0, 0, ProofreadIndicator::textWidth, 1e6);
    const double used = QFontMetricsF(font).boundingRect(room, Qt::TextWordWrap, shown).width();
    // Rounded up, since a label even a fraction too narrow would wrap a word onto another line,
    // and capped at the limit. A measured 141.2 gives 142; 280.4 gives 280.
    const int width = std::min(int(ProofreadIndicator::textWidth), int(std::ceil(used)));
    label->setFixedSize(width, label->heightForWidth(width));
    return label;
}

QWidget* makeContent(const ProofreadIndicator::Look& look) {
    const SkinColors& colours = SkinColors::current();
    auto* pill = uiAnchor(new QWidget, "proofread.pill");
    kit::pill(pill, colours.elevated, colours.line);
    kit::setForeground(pill, colours.fg);
    // The help text always holds the whole message, also when the pill shows no text or a
    // shortened one.
    kit::setToolTip(pill, look.text);
    auto* row = new QHBoxLayout(pill);
    row->setContentsMargins(int(insetX), int(insetY), int(insetX), int(insetY));
    row->setSpacing(int(spacing));
    // A look without a symbol is the busy one, which gets the spinner.
    if (look.symbol)
        row->addWidget(uiAnchor(new SymbolMark(*look.symbol, look.colour), "symbol:" + *look.symbol), 0,
                       Qt::AlignVCenter);
    else
        row->addWidget(new Spinner(spinnerSize, look.colour), 0, Qt::AlignVCenter);
    if (look.textShown) row->addWidget(makeText(look.text), 0, Qt::AlignVCenter);
    return pill;
}

}  // namespace

// life_ points at this object with a deleter that does nothing, so it controls no lifetime;
// resetting it just makes the weak handles expire.
ProofreadIndicator::ProofreadIndicator(const KitContext& ui, const SettingsState& settings, Clock& clock)
    : ui_(ui), settings_(settings), clock_(clock), panel_(new IndicatorPanel), life_(this, [](ProofreadIndicator*) {
      }) {}

ProofreadIndicator::~ProofreadIndicator() {
    // The order matters: first the handles expire, so a hide already posted finds nothing, then
    // the waiting task is ended, and only then does the window go.
    life_.reset();
    hideTask_ = {};
    delete panel_.data();
}

QWidget* ProofreadIndicator::panel() const { return panel_; }

bool ProofreadIndicator::visible() const { return panel_ && panel_->isVisible(); }

// Busy and clean show just their mark, and the three warnings spell out their text. The delays
// grow with what there is to read, from 800 ms for the check mark to 4 s for a failure or refusal.
ProofreadIndicator::Look ProofreadIndicator::look(State state, bool completing, std::optional<int> retryIn) const {
    const SkinColors& colours = SkinColors::current();
    const Localizer& t = ui_.t();
    switch (state) {
        case State::busy:
            return {std::nullopt, colours.accent, t(completing ? "assist.completing" : "assist.checking"), false,
                    std::nullopt};
        case State::clean:
            return {"checkmark", colours.success, t("assist.checkedClean"), false, 800ms};
        case State::empty:
            return {"text.cursor", colours.warning, t("assist.noText"), true, 2600ms};
        case State::error:
            // `retryIn` selects the message: with 12 it names the 12 seconds to wait, without a
            // value it says that the model failed.
            return {
                "exclamationmark.triangle", colours.warning,
                retryIn ? t("assist.rateLimited", {{"seconds", std::to_string(*retryIn)}}) : t("assist.modelFailed"),
                true, 4000ms};
        case State::refused:
            return {"exclamationmark.triangle", colours.warning, notChecked(), true, 4000ms};
    }
    return {};
}

// The check hotkey asks the model again without the cache; without one, a change of the text does.
std::string ProofreadIndicator::notChecked() const {
    const std::string accelerator = settings_.store().text(SettingsKeys::inlineCheckHotkey);
    // With no hotkey set there are no keys to name, so a different message is used. Otherwise the
    // keycaps are joined with "+", as in "Ctrl+K".
    if (accelerator.empty()) return ui_.t()("assist.notCheckedNoKey");
    return ui_.t()("assist.notChecked", {{"keys", text::joined(Hotkey::keycaps(accelerator, ui_.t()), "+")}});
}

void ProofreadIndicator::show(State state, const Anchor& anchor, bool completing, std::optional<int> retryIn) {
    hideTask_.cancel();
    // Taken before anything else changes, so a hide left over from an earlier show already carries
    // an old number.
    const std::uint64_t shown = ++shows_;
    const Look content = look(state, completing, retryIn);
    auto* panel = static_cast<IndicatorPanel*>(panel_.data());
    panel->setContent(makeContent(content));
    // Has to follow setContent(), as the hint depends on the new text, and the position depends on
    // the size.
    const QSize size = panel->sizeHint();
    const QPointF at = origin(anchor, QSizeF(size));
    panel->setGeometry(QRect(QPoint(int(std::lround(at.x())), int(std::lround(at.y()))), size));
    windowManager.showAbove(panel);
    if (content.hidesAfter) scheduleHide(*content.hidesAfter, shown);
}

void ProofreadIndicator::hide() {
    hideTask_.cancel();
    // Cancelling can't call back a hide that is already queued on the main thread; the new number
    // makes that one do nothing.
    ++shows_;
    if (panel_) panel_->hide();
}

// The wait runs off the main thread; the hide itself comes back to it, and only while no newer show or hide came.
void ProofreadIndicator::scheduleHide(Clock::Duration delay, std::uint64_t shown) {
    // The due time is fixed here, before the task starts, so a slow start of the task doesn't
    // lengthen the delay.
    const Clock::Instant due = clock_.now() + delay;
    hideTask_ = Task<void>::spawn([life = std::weak_ptr(life_), &clock = clock_, due, shown](std::stop_token stop) {
        // A wait that was stopped posts nothing.
        if (!clock.waitUntil(due, stop)) return;
        MainQueue::shared()->post([life, shown] {
            const auto indicator = life.lock();
            // If show() was number 5 and another show made it 6, the hide sent for 5 finds a
            // mismatch and leaves the newer pill up.
            if (indicator && indicator->shows_ == shown) indicator->hide();
        });
    });
}

QPointF ProofreadIndicator::origin(const Anchor& anchor, QSizeF size) {
    const QRectF& frame = anchor.visibleFrame;
    const double line = anchor.height > 0 ? anchor.height : unknownLine;
    // For a caret at y 1040 with a line of 20, the pill would start at 1066. If it is 36 high and
    // the frame ends at 1080, it would reach 1102, past 1076, so it goes above instead, at 1040 -
    // 6 - 36 = 998.
    double y = anchor.caret.y() + line + caretGap;
    if (y + size.height() > frame.bottom() - frameInset) y = anchor.caret.y() - caretGap - size.height();
    // The right limit is applied first and the left one last, so a pill too wide for the frame
    // keeps its start visible. A caret at x 3 in a frame starting at 0 gives -3, raised to 4.
    const double x = std::max(frame.left() + frameInset,
                              std::min(frame.right() - size.width() - frameInset, anchor.caret.x() - caretGap));
    return {x, y};
}

// Text that fits on one line comes back without a line break. The loop stops at the second line,
// which is elided from the remaining text as a whole, so nothing is laid out beyond it.
QString ProofreadIndicator::twoLines(const QString& text, const QFont& font, double width) {
    QTextLayout layout(text, font);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (!lines.isEmpty()) {
            // The second line takes the rest of the text, cut to fit.
            lines << QFontMetricsF(font).elidedText(text.mid(line.textStart()), Qt::ElideRight, width);
            break;
        }
        // Trimming drops the space at which the line was wrapped, which would otherwise stay
        // before the line break.
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines.join('\n');
}

}  // namespace tolvex
