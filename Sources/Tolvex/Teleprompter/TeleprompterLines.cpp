/*
 * Keeps a set of row widgets in step with the transcript, the voice and the settings. Signals and
 * a timer lead to pace(), which advances the shared pacing object, or to refresh(), which asks
 * that object for the focus, reuses or creates rows for the visible range and deletes the rest.
 * refresh() ends in placeRows(), which measures the rows, computes their tops and either sets them
 * there or starts the motion. The motion holds plain row pointers, so refresh() deletes rows just
 * before placeRows() replaces the motion's handler.
 */
#include "Teleprompter/TeleprompterLines.hpp"

#include <QGraphicsDropShadowEffect>

#include <algorithm>
#include <cmath>

#include "Interpreter/TranscriptLines.hpp"
#include "InterpreterService/InterpreterObserved.hpp"
#include "InterpreterService/InterpreterSpeech.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Motion.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "Kit/Text/KitText.hpp"
#include "State/InterfaceState.hpp"
#include "State/SettingsState.hpp"
#include "Teleprompter/TeleprompterRow.hpp"

namespace tolvex {

namespace {

// An empty line has no sentence id, so its index stands in as a negative number: index 0 gives -1,
// index 3 gives -4.
std::int64_t identity(const std::vector<InterpretedSentence>& line, int index) {
    return line.empty() ? -1 - index : line.front().id;
}

std::string anchorOf(int index, std::optional<int> focus) {
    if (focus && index == *focus) return "tp.current";
    if (focus && index < *focus) return "tp.line." + std::to_string(index);
    return "tp.next." + std::to_string(index);
}

// A layer that fills its parent and lets every press through.
QWidget* clearLayer(QWidget* parent) {
    auto* layer = new QWidget(parent);
    layer->setAttribute(Qt::WA_TransparentForMouseEvents);
    return layer;
}

}  // namespace

TeleprompterLines::TeleprompterLines(const InterfaceState& ui, const SettingsState& settings,
                                     const InterpreterObserved& observed, const InterpreterSpeech& speech,
                                     TeleprompterPacing& pacing, QWidget* parent)
    : QWidget(parent),
      ui_(ui),
      settings_(settings),
      observed_(observed),
      speech_(speech),
      pacing_(pacing),
      lines_(Interpreter::lines(observed.sentences())),
      outer_(clearLayer(this)),
      inner_(clearLayer(outer_)),
      wide_(new QGraphicsDropShadowEffect(outer_)),
      tight_(new QGraphicsDropShadowEffect(inner_)) {
    uiAnchor(this, "tp.lines");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    for (auto* effect : {wide_, tight_}) effect->setOffset(0, 0);
    wide_->setBlurRadius(3);
    tight_->setBlurRadius(1);
    // A widget holds one graphics effect at a time, so the second shadow needs a layer of its own.
    outer_->setGraphicsEffect(wide_);
    inner_->setGraphicsEffect(tight_);
    motion_.setDuration(moveMs);
    motion_.setEasingCurve(QEasingCurve::InOutCubic);

    observed.sentences.onChange(this, [this] {
        // The lines are grouped first, because watchDone() and refresh() read the stored result.
        lines_ = Interpreter::lines(observed_.sentences());
        watchDone();
        refresh();
    });
    connect(&speech, &InterpreterSpeech::speakingSentenceChanged, this, &TeleprompterLines::spokenChanged);
    connect(&speech, &InterpreterSpeech::workingChanged, this, &TeleprompterLines::refresh);
    settings.version.onChange(this, [this] {
        if (const bool on = voice().on; on != voiceOn_) {
            voiceOn_ = on;
            pace();
        }
        refresh();
    });
    ui.texts.onChange(this, &TeleprompterLines::refresh);
    // The voice switch and the last finished line are recorded here as baselines, so the later
    // handlers pace only when one of them differs.
    voiceOn_ = voice().on;
    lastDone_ = TeleprompterFocus::lastDone(lines());
    connect(&pacer_, &QTimer::timeout, this, &TeleprompterLines::pace);
    pacer_.start(paceMs);
    pace();
    refresh();
}

TeleprompterPacing::Voice TeleprompterLines::voice() const {
    const InterpreterSpeech& speech = speech_;
    return {.on = settings_.store().flag(SettingsKeys::interpreterTtsEnabled),
            .behind = speech.behind(),
            .speaking =
                speech.speakingSentence() ? std::optional<std::int64_t>(speech.speakingSentence()->id) : std::nullopt};
}

void TeleprompterLines::pace() {
    if (pacing_.pace(lines(), voice(), observed_.clock().now())) refresh();
}

void TeleprompterLines::spokenChanged() {
    // The id is recorded before pacing, as the target depends on it. When speech stops there is no
    // id to record and the last one stays, which keeps its line in focus while the queue is still
    // behind.
    if (const auto& speaking = speech_.speakingSentence()) pacing_.spoke(speaking->id);
    pace();
    refresh();
}

void TeleprompterLines::watchDone() {
    const auto done = TeleprompterFocus::lastDone(lines());
    if (done == lastDone_) return;
    lastDone_ = done;
    pace();
}

void TeleprompterLines::refresh() {
    const TeleprompterFocus::Lines& all = lines_;
    const double size = TeleprompterFocus::fontSize(settings_.store());
    applyShadows();
    const auto focus = pacing_.focus(all, voice());
    const auto range = TeleprompterFocus::rows(int(all.size()), focus);
    // The sentence id is compared rather than the index, so a different line arriving at the same
    // index also counts as a move.
    const auto focusId = focus ? std::optional(identity(all[*focus], *focus)) : std::nullopt;
    const bool animate = focusId != focusId_ || range != range_;
    focus_ = focus;
    focusId_ = focusId;
    range_ = range;

    if (all.empty()) {
        if (!waiting_) {
            waiting_ = uiAnchor(new KitText(inner_), "tp.waiting");
            waiting_->setAttribute(Qt::WA_TransparentForMouseEvents);
            waiting_->show();
        }
        waiting_->setTextFont(kit::font(TeleprompterFocus::waitingSize(size)));
        waiting_->setPlainText(ui_.t()("tp.waiting"), SkinColors::current().subtle);
    } else if (waiting_) {
        delete waiting_;
        waiting_ = nullptr;
    }

    // Old rows are looked up by the identity of the line they show, not by index, so a widget
    // stays with its line when lines shift. Each reused row leaves the pool; what remains belongs
    // to lines no longer shown.
    std::map<std::int64_t, TeleprompterRow*> pool;
    for (const auto& [index, row] : rows_) pool.emplace(identity(row->content().line, index), row);
    rows_.clear();
    const auto& speaking = speech_.speakingSentence();
    for (int index = range.first; index < range.end; ++index) {
        const auto id = identity(all[index], index);
        TeleprompterRow* row = nullptr;
        if (const auto kept = pool.find(id); kept != pool.end()) {
            row = kept->second;
            pool.erase(kept);
        } else {
            row = new TeleprompterRow(observed_.clock(), inner_);
            row->show();
        }
        uiAnchor(row, anchorOf(index, focus));
        row->setContent({.line = all[index],
                         .speaking = focus && index == *focus ? speaking : std::nullopt,
                         .opacity = TeleprompterFocus::rowOpacity(index, focus),
                         .fontSize = size});
        rows_.emplace(index, row);
    }
    for (const auto& [id, row] : pool) {
        // Forgotten before deletion: a new row allocated at the same address would otherwise count
        // as already placed.
        tops_.erase(row);
        delete row;
    }
    placeRows(animate);
}

void TeleprompterLines::applyShadows() {
    const auto shadows = TeleprompterFocus::shadows(TeleprompterFocus::opacity(settings_.store()));
    const QColor ground = kit::resolve(SkinColors::current().bg, this);
    for (const auto& [effect, opacity] : {std::pair{wide_, shadows.wide}, std::pair{tight_, shadows.tight}}) {
        effect->setEnabled(opacity.has_value());
        QColor colour = ground;
        colour.setAlphaF(float(opacity.value_or(0)));
        effect->setColor(colour);
    }
}

void TeleprompterLines::placeRows(bool animate) {
    outer_->setGeometry(rect());
    inner_->setGeometry(outer_->rect());
    const int width = std::max(0, this->width() - 2 * sideInset);
    const double area = height();
    const double size = TeleprompterFocus::fontSize(settings_.store());
    if (waiting_) waiting_->setGeometry(sideInset, int(area / 2), width, waiting_->heightForWidth(width));

    std::vector<double> heights;
    std::vector<TeleprompterRow*> order;
    std::optional<int> focusAt;
    for (const auto& [index, row] : rows_) {
        if (focus_ && index == *focus_) focusAt = int(order.size());
        order.push_back(row);
        heights.push_back(row->heightForWidth(width));
    }
    const auto tops = TeleprompterFocus::rowTops(heights, focusAt, TeleprompterFocus::rowSpacing(size), area);
    motion_.stop();
    // The old handler holds pointers to rows that refresh() may have just deleted, so it is
    // removed before a new one is connected; without this, handlers would also pile up on the one
    // animation.
    motion_.disconnect(this);
    std::vector<std::pair<TeleprompterRow*, double>> from;
    for (std::size_t at = 0; at < order.size(); ++at) {
        TeleprompterRow* row = order[at];
        // A row placed before starts from where it stands now, even in mid-motion; a new one
        // appears directly at its top.
        const bool moves = animate && kit::animationsEnabled() && tops_.contains(row);
        from.emplace_back(row, moves ? row->y() : tops[at]);
        tops_[row] = tops[at];
        row->setGeometry(sideInset, int(std::lround(from.back().second)), width, int(heights[at]));
    }
    if (!animate || !kit::animationsEnabled()) return;
    connect(&motion_, &QVariantAnimation::valueChanged, this, [this, from](const QVariant& value) {
        const double done = value.toDouble();
        for (const auto& [row, start] : from) {
            // The end point is read from tops_ at each step and only the start is fixed: from 300
            // to 200, a value of 0.25 puts the row at 275.
            const auto target = tops_.find(row);
            if (target == tops_.end()) continue;
            row->move(row->x(), int(std::lround(start + (target->second - start) * done)));
        }
    });
    motion_.setStartValue(0.0);
    motion_.setEndValue(1.0);
    motion_.start();
}

// A new width can change the row heights, so everything is measured again and set down without
// motion.
void TeleprompterLines::resizeEvent(QResizeEvent*) { placeRows(false); }

}  // namespace tolvex
