/*
 * Shows the transcript as a scrolling column and decides what stays in view. Each change reported
 * by `follow_` runs `refresh()`, which brings card, hint, lines and draft up to date in that order
 * and then scrolls if needed. Before a scroll, `settle()` forces the layout and gives the shared
 * scroller fresh positions, since it aims by those numbers. `heldRow_` and `userScrolled_`
 * remember the last scroll's target and whether the user has moved since. Resizes go through the
 * event filter to `hold()`, which uses the two to restore the place.
 */
#include "InterpreterPage/LiveTranscript.hpp"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "Interpreter/TranscriptLines.hpp"
#include "InterpreterKit/InterpreterActions.hpp"
#include "InterpreterKit/ResumeCard.hpp"
#include "InterpreterKit/TranscriptRow.hpp"
#include "InterpreterService/InterpreterCommands.hpp"
#include "InterpreterService/InterpreterObserved.hpp"
#include "InterpreterService/InterpreterSpeech.hpp"
#include "Kit/A/AGroundFade.hpp"
#include "Kit/Base/GroundScroll.hpp"
#include "Kit/Base/KitContext.hpp"
#include "Kit/Base/LayoutWidgets.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Shapes.hpp"
#include "Kit/Text/KitText.hpp"
#include "State/SettingsState.hpp"

namespace tolvex {

namespace {

constexpr double emptyFontSize = 14;
constexpr double sourceFontSize = 13;
// Added to the base size for the line being read: with a base of 19 its text is drawn at 22.
constexpr double currentGrowth = 3;
constexpr int currentSpacing = 4;
constexpr int otherSpacing = 3;
constexpr double currentLineSpacing = 4;
constexpr double otherLineSpacing = 5;
constexpr int draftSides = 18;

// `content` in a box of its own with room around it (kit text keeps no margins itself).
QWidget* padded(QWidget* content, QMargins margins) {
    // The box becomes the parent of `content` but has no parent itself, so the caller must give it
    // one. Deleting `content->parentWidget()` later removes both.
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(margins);
    layout->addWidget(content);
    return box;
}

}  // namespace

// --- One line ---

LiveTranscriptLine::LiveTranscriptLine(const Clock& clock, QWidget* parent)
    : QWidget(parent), row_(new TranscriptRow(clock)) {
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(sides, 0, sides, 0);
    frame->addWidget(row_);
    kit::followTheme(this);
}

void LiveTranscriptLine::setCurrent(bool current) {
    // `showLines()` calls this for each line at each refresh, so an unchanged state must not cost
    // a new layout and paint.
    if (current == current_) return;
    current_ = current;
    const int vertical = current ? currentPadding : 0;
    layout()->setContentsMargins(sides, vertical, sides, vertical);
    update();
}

void LiveTranscriptLine::paintEvent(QPaintEvent*) {
    if (!current_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The colour is resolved at paint time and not kept, so a repaint picks up the colour then in
    // force.
    kit::fillRounded(painter, rect(), radius, kit::resolve(A::soft, this));
}

// --- The transcript ---

LiveTranscript::LiveTranscript(const KitContext& kit, SettingsState& settings, const InterpreterObserved& observed,
                               InterpreterCommands& commands, InterpreterSpeech& speech, InterpreterViewState& view,
                               QWidget* parent)
    : QWidget(parent),
      kit_(kit),
      settings_(settings),
      observed_(observed),
      commands_(commands),
      speech_(speech),
      view_(view),
      follow_(settings, observed, speech, view),
      content_(new QWidget),
      area_(kit::groundScroll(content_, this)),
      column_(new QVBoxLayout(content_)),
      end_(new QWidget(content_)),
      fade_(new AGroundFade(this)) {
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(area_);
    // A keyboard user scrolls the lines.
    area_->setFocusPolicy(Qt::StrongFocus);
    area_->setMinimumWidth(0);

    // Bottom-aligned: the stretch above takes what the lines leave.
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(rowGap);
    // The stretch stays at index 0 and `end_` stays last. Card, hint, lines and draft go in
    // between, which is why the card and the hint are inserted at index 1.
    column_->addStretch(1);
    end_->setObjectName("end");
    end_->setFixedHeight(1);
    column_->addWidget(end_);
    // Over the scroll area, so that the lines fade out as they scroll up under it.
    fade_->raise();

    // The scroller belongs to the view's state and not to this widget, so it has to be told which
    // scroll area it now moves.
    view_.scroller->scrollView = area_;
    TranscriptScroller::setCurrent(view_.scroller);
    // A resize of the viewport changes the visible height, one of the content the lines' height.
    // Both can push the held place away, so both are watched.
    area_->viewport()->installEventFilter(this);
    content_->installEventFilter(this);
    // Every move of the user's (wheel, keys, the bar) comes as an action; the scrolls of its own do not.
    connect(area_->verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] { userScrolled_ = true; });

    // What it holds when built is scrolled to once it is shown, not as a change.
    connect(&follow_, &TranscriptFollow::changed, this, &LiveTranscript::refresh);
    // `shownOnce_` is still false here, so this fills the column without scrolling.
    refresh();
}

LiveTranscript::~LiveTranscript() = default;

double LiveTranscript::baseSize(const SettingsStore& settings) { return InterpreterActions::fontSize(settings) + 1; }

std::vector<LiveTranscriptLine*> LiveTranscript::lines() const { return kit::widgetsIn<LiveTranscriptLine>(*column_); }

LiveTranscriptLine* LiveTranscript::line(std::int64_t firstId) const {
    // Looks up first ids alone: for a line made of sentences 4 and 5, 4 finds it and 5 gives null.
    const auto found = lines_.find(firstId);
    return found == lines_.end() ? nullptr : found->second;
}

// --- Content ---

void LiveTranscript::refresh() {
    if (observed_.resumeOffer()) {
        showCard();
    } else if (card_) {
        cardRow_->hide();
        cardRow_->deleteLater();  // it may be sending the click that took the offer away
        cardRow_ = nullptr;
        card_ = nullptr;
    }
    // A resume offer counts as content, so the hint and the card do not stand together.
    const bool empty = !observed_.resumeOffer() && observed_.sentences().empty() && observed_.draft().empty();
    if (empty) {
        showEmpty();
    } else if (empty_) {
        // Deleted at once, unlike the card: the hint has no button whose click could still be
        // running. The parent is the box from `padded()`.
        delete empty_->parentWidget();
        empty_ = nullptr;
    }
    // Must run before `showDraft()`: it counts its insert position from the draft that is in the
    // column now.
    showLines();
    showDraft();

    // Before the list is first shown, changes only move what the first scroll starts from.
    const TranscriptFollow::Look look = follow_.look();
    if (!shownOnce_ || !look.autoScroll) return;
    // When a sentence arrives and the read line moves in the same change, both scrolls are asked
    // for and the centring has the last word. If `centre()` finds no such line, the scroll to the
    // end stands.
    if (look.sentencesChanged) scrollToEnd(scrollSeconds);
    if (look.readLineMoved && look.readLine) centre(*look.readLine, scrollSeconds);
}

void LiveTranscript::showCard() {
    const auto& offer = *observed_.resumeOffer();
    // An unchanged offer keeps its card, so other changes in the service do not replace it under
    // the user's pointer.
    if (card_ && card_->offer() == offer) return;
    if (cardRow_) {
        cardRow_->hide();
        cardRow_->deleteLater();
    }
    cardRow_ = new QWidget(content_);
    auto* row = new QHBoxLayout(cardRow_);
    row->setContentsMargins(0, cardTop, 0, 0);
    card_ = new ResumeCard(kit_, commands_, offer, cardRow_);
    row->addStretch();
    row->addWidget(card_);
    row->addStretch();
    // Right below the stretch and so above the lines. An old row that waits for deletion moves
    // down one place, hidden.
    column_->insertWidget(1, cardRow_);
    cardRow_->show();
}

void LiveTranscript::showEmpty() {
    if (empty_) return;
    empty_ = new KitText;
    empty_->setTextFont(kit::font(emptyFontSize));
    empty_->setPlainText(kit_.t()("interp.empty"), A::subtle);
    empty_->setAlignment(Qt::AlignHCenter);
    QWidget* box = padded(empty_, QMargins(0, emptyTop, 0, 0));
    box->setParent(content_);
    column_->insertWidget(1, box);
    box->show();
}

// Lines are kept by their first sentence's id, so that a line that grows or closes is written anew in place.
void LiveTranscript::showLines() {
    const SettingsStore& settings = settings_.store();
    const double size = baseSize(settings);
    const bool showSource = settings.flag(SettingsKeys::interpreterShowSource);
    const bool highlight = settings.flag(SettingsKeys::interpreterHighlightWord);
    const auto& speaking = speech_.speakingSentence();
    const auto readLine = follow_.readLine();
    std::map<std::int64_t, LiveTranscriptLine*> kept;
    // The place of the first line, counted back from the end so that rows above the lines do not
    // matter. With the stretch at 0, a card at 1, three lines at 2 to 4, the draft at 5 and `end_`
    // at 6, this is 6 - 3 - 1 = 2. It has to be taken before `lines_` and the column change.
    int index = column_->indexOf(end_) - int(lines_.size()) - (draft_ ? 1 : 0);
    for (const auto& sentences : Interpreter::lines(observed_.sentences())) {
        const std::int64_t first = sentences.front().id;
        LiveTranscriptLine* line = nullptr;
        if (const auto found = lines_.find(first); found != lines_.end()) {
            line = found->second;
            // Reused lines move over to `kept`, so what is left in `lines_` after the loop is what
            // the transcript no longer has.
            lines_.erase(found);
        } else {
            line = new LiveTranscriptLine(observed_.clock(), content_);
            line->setObjectName(QString::number(first));
        }
        // Compares all the line's sentences, not just the first: a line of 4 and 5 is current
        // while 5 is read, though it is stored under 4.
        const bool current = readLine && std::any_of(sentences.begin(), sentences.end(),
                                                     [&](const auto& s) { return s.id == *readLine; });
        // Just the line that holds the spoken sentence gets `speaking`; the others are given none,
        // which clears a word lit earlier.
        const bool heard = highlight && speaking && std::any_of(sentences.begin(), sentences.end(), [&](const auto& s) {
                               return s.id == speaking->id;
                           });
        line->setCurrent(current);
        line->row().setContent({.line = sentences,
                                .fonts = {.text = current ? size + currentGrowth : size, .source = sourceFontSize},
                                .showSource = showSource,
                                .speaking = heard ? speaking : std::nullopt,
                                .lostNote = TranscriptRow::lostNote(kit_.t(), sentences),
                                .look = {.semibold = current,
                                         .closedColour = current ? A::fg : A::muted,
                                         .openColour = current ? A::fg : A::subtle,
                                         .lineSpacing = current ? currentLineSpacing : otherLineSpacing,
                                         .partSpacing = current ? currentSpacing : otherSpacing}});
        if (column_->indexOf(line) != index) {
            column_->removeWidget(line);
            column_->insertWidget(index, line);
        }
        // Shown at once, because a hidden widget gets no room in the layout and the scroll at the
        // end of this same refresh measures the column.
        line->show();
        kept[first] = line;
        ++index;
    }
    // Deleting a widget also takes it out of its layout, so the column needs no further tidying.
    for (const auto& [id, line] : lines_) delete line;  // lines no longer in the transcript
    lines_ = std::move(kept);
}

void LiveTranscript::showDraft() {
    const std::string& text = observed_.draft();
    if (text.empty()) {
        // Deletes the box with the text in it. The pointer has to become null, as `showLines()`
        // counts the draft by it.
        if (draft_) delete draft_->parentWidget();
        draft_ = nullptr;
        return;
    }
    if (!draft_) {
        draft_ = new KitText;
        draft_->setObjectName("draft");
        draft_->setSelectable(true);
        QWidget* box = padded(draft_, QMargins(draftSides, 0, draftSides, 0));
        box->setParent(content_);
        // Just before `end_` and so below the lines, which are already in place.
        column_->insertWidget(column_->indexOf(end_), box);
        box->show();
    }
    // Set at each refresh, since the font size in the settings may have changed while the draft is
    // up.
    QFont font = kit::font(baseSize(settings_.store()));
    font.setItalic(true);
    draft_->setTextFont(font);
    draft_->setPlainText(text, A::subtle);
}

QWidget& LiveTranscript::topFade() const { return *fade_; }

void LiveTranscript::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The fade is not in a layout, so it is sized by hand: at a height of 500 it covers the top
    // 130.
    fade_->setGeometry(0, 0, width(), int(std::lround(fadeTo * height())));
}

// --- Scrolling ---

void LiveTranscript::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Later shows leave the position as it was; the first one goes to the end without an animation
    // time.
    if (shownOnce_) return;
    shownOnce_ = true;
    scrollToEnd(0);
}

void LiveTranscript::settle() {
    column_->activate();
    // The scroll area sizes its content on a layout request of its own, which Qt may not have delivered yet.
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(area_, &request);
    // Emptied first, so that a line that has been deleted leaves no position behind. The positions
    // are relative to `content_`, the widget that scrolls.
    view_.scroller->rowY.clear();
    // Only a line's first sentence names it: a read line moving within a line finds no row and stays.
    for (const auto& [id, line] : lines_) view_.scroller->rowY[id] = line->y();
    view_.scroller->endY = end_->y();
}

void LiveTranscript::scrollToEnd(double seconds) {
    settle();
    // No held row means the end is held. Clearing the user's mark makes this scroll the place that
    // `hold()` returns to.
    heldRow_.reset();
    userScrolled_ = false;
    view_.scroller->scroll(TranscriptScroller::End{}, seconds);
}

void LiveTranscript::centre(std::int64_t id, double seconds) {
    settle();
    const auto* line = this->line(id);
    const double visible = area_->viewport()->height();
    // Leaves `heldRow_` and `userScrolled_` untouched, so the place held before stays in force
    // when there is nothing to centre.
    if (!line || visible <= 0) return;
    heldRow_ = id;
    userScrolled_ = false;
    view_.scroller->scroll(TranscriptScroller::Row{id, 0.5 - line->height() / (2 * visible)}, seconds);
}

bool LiveTranscript::eventFilter(QObject* watched, QEvent* event) {
    // The event is watched, not consumed: it still goes on to its widget.
    if (event->type() == QEvent::Resize && (watched == area_->viewport() || watched == content_)) scheduleHold();
    return QWidget::eventFilter(watched, event);
}

void LiveTranscript::scheduleHold() {
    // Several resizes in one turn lead to a single `hold()`. Before the first show there is no
    // place to hold.
    if (!shownOnce_ || holdPending_) return;
    holdPending_ = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before `hold()`, so that a resize caused by its own layout can schedule another
        // one.
        holdPending_ = false;
        hold();
    });
}

// A running scroll reads the places anew at each step: it only needs them settled.
void LiveTranscript::hold() {
    if (!follow_.autoScrollOn() || userScrolled_) return;
    if (view_.scroller->timer()) return settle();
    // If the held line has gone, the end takes its place and `scrollToEnd()` forgets the row.
    if (heldRow_ && line(*heldRow_)) return centre(*heldRow_, 0);
    scrollToEnd(0);
}

}  // namespace tolvex
