/*
 * Shows one of three things in the scroll area, the resume card, the empty hint or the transcript
 * lines, and chooses anew whenever the follow object reports a change. Scrolls are posted to the
 * main queue, so they run after the rows of the current pass are in place. When one runs, the
 * layout is brought up to date first and the places of rows and end are written into the shared
 * scroller; if the scroller does not take the request, the scroll bar is set directly. The
 * viewport's height enters through the event filter and sizes the spacer under the text, which has
 * height only while auto-scroll is on.
 */
#include "InterpreterWindow/TranscriptView.hpp"

#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "Concurrency/MainQueue.hpp"
#include "Interpreter/TranscriptLines.hpp"
#include "InterpreterKit/InterpreterActions.hpp"
#include "InterpreterKit/ResumeCard.hpp"
#include "InterpreterService/InterpreterCommands.hpp"
#include "InterpreterService/InterpreterObserved.hpp"
#include "InterpreterService/InterpreterSpeech.hpp"
#include "Kit/Base/GroundScroll.hpp"
#include "Kit/Base/LayoutWidgets.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Motion.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "Kit/Text/KitText.hpp"
#include "State/InterfaceState.hpp"
#include "State/SettingsState.hpp"

namespace tolvex {

namespace {

constexpr int listPaddingX = 16;
constexpr int listPaddingY = 12;
constexpr int entrySpacing = 12;
// Both tops are added to listPaddingY, so the card starts 12 + 24 = 36 below the edge and the hint
// 12 + 32 = 44.
constexpr int cardTop = 24;
constexpr int emptyTop = 32;
constexpr double emptyFontSize = 14;
constexpr double changeSeconds = 0.25;
constexpr std::size_t animationKeySentences = 4;

}  // namespace

// The members are made in the order the header declares them, and that order matters: area_ takes
// content_, and list_, end_ and spacer_ are its children. Declaring content_ after them would hand
// them an unset pointer.
TranscriptView::TranscriptView(const InterfaceState& ui, SettingsState& settings, const InterpreterObserved& observed,
                               InterpreterCommands& commands, InterpreterSpeech& speech, InterpreterViewState& view,
                               QWidget* parent)
    : QWidget(parent),
      ui_(ui),
      settings_(settings),
      observed_(observed),
      commands_(commands),
      speech_(speech),
      view_(view),
      follow_(settings, observed, speech, view),
      clock_(observed.clock()),
      content_(new QWidget),
      area_(kit::groundScroll(content_, this)),
      list_(new QWidget(content_)),
      listLayout_(new QVBoxLayout(list_)),
      end_(new QWidget(content_)),
      spacer_(new QWidget(content_)) {
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(area_);
    // A keyboard user scrolls the lines, which a reader names.
    area_->setFocusPolicy(Qt::StrongFocus);
    // Also rewrites the hint, because showEmpty() returns early while one is up and would leave it
    // in the old language.
    const auto name = [this] {
        area_->setAccessibleName(QString::fromStdString(ui_.t()("interp.transcriptArea")));
        if (empty_) empty_->setPlainText(ui_.t()("interp.empty"), SkinColors::current().subtle);
    };
    name();
    ui_.texts.onChange(area_, name);

    listLayout_->setSpacing(entrySpacing);
    end_->setObjectName("end");
    // A marker one pixel high just after the text. The spacer lies below it, so going to the end
    // does not mean going to the bottom of the content.
    end_->setFixedHeight(1);
    spacer_->setFixedHeight(0);
    auto* stack = new QVBoxLayout(content_);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(list_);
    stack->addWidget(end_);
    stack->addWidget(spacer_);
    // Takes the height left over, so a short transcript stays at the top.
    stack->addStretch(1);
    // The viewport is watched for its height and the marker for its place; showLines() adds the
    // filter to each row it makes.
    area_->viewport()->installEventFilter(this);
    end_->installEventFilter(this);

    view_.scroller->scrollView = area_;
    TranscriptScroller::setCurrent(view_.scroller);

    // Built, the transcript scrolls once it is shown, not for what it held before.
    connect(&follow_, &TranscriptFollow::changed, this, &TranscriptView::refresh);
    refresh();
}

TranscriptView::~TranscriptView() = default;

// At size 20 the source is round(12.4) = 12 and the draft 15. At size 16 the source would be 10
// and is held at 11, while the draft is just 12.
TranscriptFonts TranscriptView::fonts(const SettingsStore& settings) {
    const double size = InterpreterActions::fontSize(settings);
    return {.text = size,
            .source = std::max(11.0, std::round(0.62 * size)),
            .draft = std::max(12.0, std::round(0.75 * size))};
}

TranscriptView::Settings TranscriptView::settings() const {
    const SettingsStore& store = settings_.store();
    return {.fonts = fonts(store),
            .showSource = store.flag(SettingsKeys::interpreterShowSource),
            .highlight = store.flag(SettingsKeys::interpreterHighlightWord)};
}

std::vector<TranscriptRow*> TranscriptView::rows() const { return kit::widgetsIn<TranscriptRow>(*listLayout_); }

// Knows a line only by its first sentence; holding() finds a row by any sentence in it.
TranscriptRow* TranscriptView::row(std::int64_t firstId) const {
    const auto found = rows_.find(firstId);
    return found == rows_.end() ? nullptr : found->second;
}

// --- Content ---

void TranscriptView::refresh() {
    const Settings now = settings();
    // An offer wins even when there are sentences to show.
    if (observed_.resumeOffer())
        showOffer();
    else if (observed_.sentences().empty() && observed_.draft().empty())
        showEmpty();
    else
        showLines(now);
    const TranscriptFollow::Look look = follow_.look();
    sizeSpacer();
    if (look.readLineMoved || look.autoScrollTurnedOn) scrollToReadLine(true);
}

// With keepRows only the card and the hint go, as showLines() needs its rows and draft to update
// them in place. Without it the list is emptied for the card or the hint.
void TranscriptView::clearList(bool keepRows) {
    // The card may be the sender of the click that cleared the offer: it goes once that click is over.
    if (card_) {
        // Hidden at once, it takes no room in the layout while it waits to be deleted. The card is
        // its child and goes with it, so both pointers are cleared together.
        cardRow_->hide();
        cardRow_->deleteLater();
        cardRow_ = nullptr;
        card_ = nullptr;
    }
    delete empty_;
    empty_ = nullptr;
    if (keepRows) return;
    for (const auto& [id, row] : rows_) delete row;
    rows_.clear();
    delete draft_;
    draft_ = nullptr;
    // With nothing to compare against, the next lines shown count as changed and fade in.
    lastTranslations_.clear();
}

// The offer must be present, since it is dereferenced unchecked; refresh() tests it first.
void TranscriptView::showOffer() {
    const auto& offer = *observed_.resumeOffer();
    // An equal offer keeps its card through further refreshes, so the buttons are not replaced
    // under the user's hand.
    if (card_ && card_->offer() == offer) return;
    clearList(false);
    listLayout_->setContentsMargins(listPaddingX, listPaddingY + cardTop, listPaddingX, listPaddingY);
    // Centred between stretches, the card is as wide as its text up to its limit, and as high as that width needs.
    cardRow_ = new QWidget(list_);
    auto* row = new QHBoxLayout(cardRow_);
    row->setContentsMargins(0, 0, 0, 0);
    card_ = new ResumeCard(ui_, commands_, offer, cardRow_);
    row->addStretch();
    row->addWidget(card_);
    row->addStretch();
    listLayout_->addWidget(cardRow_);
    cardRow_->show();
}

void TranscriptView::showEmpty() {
    if (empty_) return;
    clearList(false);
    listLayout_->setContentsMargins(listPaddingX, listPaddingY + emptyTop, listPaddingX, listPaddingY);
    empty_ = new KitText(list_);
    empty_->setTextFont(kit::font(emptyFontSize));
    empty_->setPlainText(ui_.t()("interp.empty"), SkinColors::current().subtle);
    empty_->setAlignment(Qt::AlignHCenter);
    listLayout_->addWidget(empty_);
    empty_->show();
}

// Rows are kept by their first sentence's id, so that a line that grows or closes is written anew in place. New
// widgets are shown at once: Qt would show them in a later turn, after a scroll of this one has read their places.
void TranscriptView::showLines(const Settings& settings) {
    clearList(true);
    listLayout_->setContentsMargins(listPaddingX, listPaddingY, listPaddingX, listPaddingY);
    const auto& sentences = observed_.sentences();
    std::vector<std::string> lastTranslations;
    // With six sentences this starts at the third, with three at the first.
    for (auto s = sentences.size() > animationKeySentences ? sentences.end() - animationKeySentences
                                                           : sentences.begin();
         s != sentences.end(); ++s)
        lastTranslations.push_back(s->translation);
    // When these are unchanged, a row made in this pass appears without a fade.
    const bool animated = lastTranslations != lastTranslations_;
    lastTranslations_ = std::move(lastTranslations);

    const auto& speaking = speech_.speakingSentence();
    const std::string provisional = ui_.t()("interp.provisional");
    // Rows pass from rows_ to kept as lines claim them. If rows start at 3, 5 and 8 and the lines
    // now start at 3 and 8, row 5 is left in rows_ and deleted after the loop.
    std::map<std::int64_t, TranscriptRow*> kept;
    int index = 0;
    for (const auto& line : Interpreter::lines(sentences)) {
        const std::int64_t first = line.front().id;
        TranscriptRow* row = nullptr;
        bool fresh = false;
        if (const auto found = rows_.find(first); found != rows_.end()) {
            row = found->second;
            rows_.erase(found);
        } else {
            row = new TranscriptRow(clock_, list_);
            // Its moves then reach eventFilter(), which keeps the scroller's places current
            // between scrolls.
            row->installEventFilter(this);
            fresh = true;
        }
        // A line can hold several sentences, so it counts as spoken when any of them is. Other
        // lines get no spoken sentence, and with highlighting off no line does.
        const bool heard = settings.highlight && speaking &&
                           std::any_of(line.begin(), line.end(), [&](const auto& s) { return s.id == speaking->id; });
        row->setContent({.line = line,
                         .fonts = settings.fonts,
                         .showSource = settings.showSource,
                         .speaking = heard ? speaking : std::nullopt,
                         .provisional = provisional,
                         .lostNote = TranscriptRow::lostNote(ui_.t(), line)});
        // A row already in its place is left alone. A new one has index -1 and is inserted at its
        // line's position, which pushes the draft down and keeps it last.
        if (listLayout_->indexOf(row) != index) {
            listLayout_->removeWidget(row);
            listLayout_->insertWidget(index, row);
        }
        row->show();
        if (fresh && animated) fadeIn(row);
        kept[first] = row;
        ++index;
    }
    for (const auto& [id, row] : rows_) delete row;  // lines no longer in the transcript
    rows_ = std::move(kept);

    const std::string& draft = observed_.draft();
    if (draft.empty()) {
        delete draft_;
        draft_ = nullptr;
        return;
    }
    if (!draft_) {
        draft_ = new KitText(list_);
        draft_->setObjectName("draft");
        draft_->setSelectable(true);
        listLayout_->addWidget(draft_);
        draft_->show();
    }
    // Set on each pass, as the text size may have changed since the draft was made.
    QFont font = kit::font(settings.fonts.draft);
    font.setItalic(true);
    draft_->setTextFont(font);
    draft_->setPlainText(draft, SkinColors::current().subtle);
}

// Without animations the row simply stays fully visible.
void TranscriptView::fadeIn(QWidget* row) {
    if (!kit::animationsEnabled()) return;
    // The row owns the effect, so the guard turns null when either goes. The step below then
    // returns before it touches the row pointer.
    QPointer fade(new QGraphicsOpacityEffect(row));
    fade->setOpacity(0);
    row->setGraphicsEffect(fade);
    kit::animate(row, 0, 1, kit::EaseOut{changeSeconds}, [row, fade](double opacity) {
        if (!fade) return;
        fade->setOpacity(opacity);
        // Dropping the effect deletes it and lets the row paint directly again.
        if (opacity >= 1) row->setGraphicsEffect(nullptr);
    });
}

// At a height of 600 the spacer is 330, which lets the end of the text rise to 270 from the top,
// the reading place. Without auto-scroll there is no such room.
void TranscriptView::sizeSpacer() {
    spacer_->setFixedHeight(follow_.autoScrollOn() ? int(std::lround(spacerShare * view_.transcriptHeight)) : 0);
}

// --- Scrolling ---

void TranscriptView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    scrollToReadLine(false);
}

bool TranscriptView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == area_->viewport() && event->type() == QEvent::Resize) {
        const double height = area_->viewport()->height();
        // A change of width alone neither resizes the spacer nor scrolls.
        if (height != view_.transcriptHeight) {
            view_.transcriptHeight = height;
            sizeSpacer();
            scrollToReadLine(false);
        }
    } else if (watched == end_ && event->type() == QEvent::Move) {
        view_.scroller->endY = end_->y();
    } else if (event->type() == QEvent::Move) {
        if (const auto* row = qobject_cast<TranscriptRow*>(watched)) report(*row);
    }
    return QWidget::eventFilter(watched, event);
}

// Rows are children of list_, so their place is mapped to content_, the same coordinates as
// end_->y(). All sentences of a line share the top of its row.
void TranscriptView::report(const TranscriptRow& row) const {
    const double top = row.mapTo(content_, QPoint()).y();
    for (const std::int64_t id : row.ids()) view_.scroller->rowY[id] = top;
}

void TranscriptView::settle() {
    // The inner layout goes first, because the outer one places list_ by the size it asks for.
    listLayout_->activate();
    content_->layout()->activate();
    // The scroll area sizes its content on a layout request of its own, which Qt may not have delivered yet.
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(area_, &request);
    // A row that stays where it was sends no move event, yet its line may have gained a sentence
    // whose id has no place so far. So every row is written here.
    for (const auto& [id, row] : rows_) report(*row);
    view_.scroller->endY = end_->y();
}

void TranscriptView::scrollToReadLine(bool animated) {
    if (!follow_.autoScrollOn()) return;
    const auto id = follow_.readLine();
    if (!id) return scrollToEnd(animated);
    // The sentence and the duration are fixed at the time of the call. The guarded pointer covers
    // a transcript deleted before its turn comes.
    MainQueue::shared()->post([view = QPointer(this), id = *id, seconds = animated ? rowScrollSeconds : 0.0] {
        if (view) view->scrollRowNow(id, seconds);
    });
}

// The end is sought once more a little later, for content that is laid out late.
void TranscriptView::scrollToEnd(bool animated) {
    if (!follow_.autoScrollOn()) return;
    MainQueue::shared()->post([view = QPointer(this), seconds = animated ? endScrollSeconds : 0.0] {
        if (view) view->scrollEndNow(seconds);
    });
    // Replaces the wait of an earlier call. The waiting body uses only the clock and leaves the
    // view to the posted step; it ends without posting when the wait is cut short.
    endRetry_ = Task<void>::spawn(
        [view = QPointer(this), &clock = clock_, due = clock_.now() + endRetry](std::stop_token stop) {
            if (!clock.waitUntil(due, stop)) return;
            MainQueue::shared()->post([view] {
                // Asked again, because auto-scroll may have been turned off or a read line may
                // have come during the wait.
                if (view && view->follow_.autoScrollOn() && !view->follow_.readLine())
                    view->scrollEndNow(endScrollSeconds);
            });
        });
}

// Must settle first: the reading place depends on the row's height, and the scroller on the places
// written there.
void TranscriptView::scrollRowNow(std::int64_t id, double seconds) {
    settle();
    const double at = readingPlace(holding(id));
    // When the scroller declines, the row is sought by object name among the list's direct
    // children; place() does nothing if none has that name.
    if (!view_.scroller->scroll(TranscriptScroller::Row{id, at}, seconds))
        place(list_->findChild<TranscriptRow*>(QString::number(id), Qt::FindDirectChildrenOnly), at);
}

const TranscriptRow* TranscriptView::holding(std::int64_t id) const {
    for (const auto& [first, row] : rows_) {
        const auto ids = row->ids();
        if (std::ranges::find(ids, id) != ids.end()) return row;
    }
    return nullptr;
}

// A line too tall for the room under the reading place rises until it ends at the bottom, or starts at the top.
double TranscriptView::readingPlace(const TranscriptRow* row) const {
    const double visible = area_->viewport()->height();
    // Without a row, or before the viewport has a height to divide by, the usual place is used.
    if (!row || visible <= 0) return readAt;
    // With 600 visible, a row of 100 gives 0.83 and is held at 0.45. A row of 400 gives 0.33, so
    // it starts at 200 and ends at 600. A row of 700 gives less than zero and starts at the top.
    return std::clamp(1 - row->height() / visible, 0.0, readAt);
}

void TranscriptView::scrollEndNow(double seconds) {
    settle();
    if (!view_.scroller->scroll(TranscriptScroller::End{}, seconds)) place(end_, std::nullopt);
}

void TranscriptView::place(const QWidget* widget, std::optional<double> fraction) {
    if (!widget) return;
    const double top = widget->mapTo(content_, QPoint()).y();
    const double visible = area_->viewport()->height();
    // For a top at 1000 with 600 visible, the fraction 0.45 gives 1000 - 270 = 730. Without a
    // fraction the one-pixel marker gives 1000 + 1 - 600 = 401.
    const double offset = fraction ? top - *fraction * visible : top + widget->height() - visible;
    // The scroll bar holds the value within its range, so an offset below zero ends at the top.
    area_->verticalScrollBar()->setValue(int(std::lround(offset)));
}

}  // namespace tolvex
