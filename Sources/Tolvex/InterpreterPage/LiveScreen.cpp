/*
 * Builds the live interpreter page as one column and keeps it in step with the service. The
 * constructor adds the offer, transcript, footer and control bar once, then runs three refresh
 * methods that fill in the rest. The same methods run again when an observed value they show, the
 * device list or the interface texts change. Chips and strip are replaced as whole rows, while the
 * footer keeps its widgets and takes new values. Static helpers work out what strip and footer
 * say, and clicks go back through the commands or the view.
 */
#include "InterpreterPage/LiveScreen.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "InterpreterKit/InterpreterBanner.hpp"
#include "InterpreterKit/InterpreterLevelBars.hpp"
#include "InterpreterKit/InterpreterView.hpp"
#include "InterpreterPage/InterpreterControlBar.hpp"
#include "InterpreterPage/InterpreterLanguageChips.hpp"
#include "InterpreterPage/InterpreterSources.hpp"
#include "InterpreterPage/LiveTranscript.hpp"
#include "InterpreterService/InterpreterCommands.hpp"
#include "InterpreterService/InterpreterObserved.hpp"
#include "Kit/A/AButton.hpp"
#include "Kit/A/ADropdown.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "PageKit/CapacityOfferStrip.hpp"
#include "State/InterfaceState.hpp"

namespace tolvex {

namespace {

using Status = InterpreterObserved::Status;

constexpr int columnSpacing = 14;
constexpr int sides = 6;
constexpr int top = 4;
constexpr int bottom = 24;
constexpr int inset = 18;
constexpr int chipSpacing = 8;
constexpr int footerSpacing = 10;
constexpr double footerFontSize = 12;

// A row padded `inset` at both sides.
QHBoxLayout* insetRow(QWidget* owner, int spacing) {
    // Constructing the layout with `owner` installs it there, so `owner` must not have a layout
    // yet.
    auto* row = new QHBoxLayout(owner);
    row->setContentsMargins(inset, 0, inset, 0);
    row->setSpacing(spacing);
    return row;
}

KitLabel* footerText() {
    auto* label = new KitLabel;
    label->setFont(kit::font(footerFontSize));
    label->setColour(A::subtle);
    return label;
}

}  // namespace

LiveScreen::LiveScreen(const InterfaceState& ui, SettingsState& settings, ModelsState& models, Clock& clock,
                       WorkspaceRoute& workspace, ServiceLinks& links, AccountState& account,
                       const InterpreterObserved& observed, InterpreterCommands& commands, InterpreterSpeech& speech,
                       InterpreterView& view, QWidget* parent)
    : QWidget(parent),
      ui_(ui),
      models_(models),
      observed_(observed),
      commands_(commands),
      view_(view),
      column_(new QVBoxLayout(this)),
      transcript_(new LiveTranscript(ui, settings, observed, commands, speech, view.viewState)),
      bar_(new InterpreterControlBar(ui, settings, models, links, workspace, observed, commands, speech)) {
    // The column's 6 at the sides and a row's `inset` of 18 put the inset rows 24 from the page's
    // edge. The transcript and the bar are added without an inset and so start at 6.
    column_->setContentsMargins(sides, top, sides, bottom);
    column_->setSpacing(columnSpacing);
    auto* offer = new QWidget;
    insetRow(offer, 0)->addWidget(new CapacityOfferStrip(ui, settings, models, clock, workspace, links, account));
    column_->addWidget(offer);
    // With the one stretch factor in the column, the transcript takes the height the other parts
    // leave.
    column_->addWidget(transcript_, 1);
    // `footer()` creates the bars and the two labels that `refreshFooter()` uses without a null
    // check, so it has to run before the refreshes below.
    column_->addWidget(footer());
    column_->addWidget(bar_);
    // Chips go in at index 0 and the strip at index 1. Run the other way round on this first pass,
    // the strip would land below the offer instead of right under the chips.
    refreshChips();
    refreshStrip();
    refreshFooter();

    onAnyChange(this, &LiveScreen::refreshChips, observed.source, observed.sourceLang, observed.targetLang,
                observed.detectedLang);
    connect(&view, &InterpreterView::devicesChanged, this, &LiveScreen::refreshChips);
    onAnyChange(this, &LiveScreen::refreshStrip, observed.message, observed.silentOutsound, observed.modelMissing,
                observed.status);
    onAnyChange(this, &LiveScreen::refreshFooter, observed.status, observed.inputMuted, observed.levels, observed.lag);
    // The texts are read when a part is refreshed, so a change of them has to run the three
    // refreshes again.
    ui.texts.onChange(this, [this] {
        refreshChips();
        refreshStrip();
        refreshFooter();
    });
}

// The own window's banner says the same; the page offers only the models' button.
std::optional<LiveScreen::Strip> LiveScreen::strip(const KitContext& ui, const ModelsState& models,
                                                   const InterpreterObserved& observed) {
    const auto content = InterpreterBanner::content(ui, models, observed);
    if (!content) return std::nullopt;
    const bool retry = content->button == InterpreterBanner::Button::retryDownload;
    // The two buttons exclude each other: with a model missing and a banner that asks for a retry,
    // `modelsButton` is false and `retryButton` true.
    return Strip{.text = content->text,
                 .kind = content->danger ? AStrip::Kind::bad : AStrip::Kind::warn,
                 .modelsButton = observed.modelMissing() && !retry,
                 .retryButton = retry};
}

std::string LiveScreen::stateText(const KitContext& ui, const InterpreterObserved& observed) {
    // Muting is tested first, so it wins over the status: muted while listening still reads
    // "ws.notListening".
    if (observed.inputMuted()) return ui.t()("ws.notListening");
    return ui.t()(observed.status() == Status::listening ? "ws.listening" : "s.in.stopped");
}

bool LiveScreen::barsLive(const InterpreterObserved& observed) {
    return observed.status() == Status::listening && !observed.inputMuted();
}

std::optional<std::string> LiveScreen::lagText(const InterfaceState& ui, const InterpreterObserved& observed) {
    if (!observed.lag()) return std::nullopt;
    return ui.t()("ws.lag", {{"s", ui.decimal(*observed.lag(), 1, 1)}});
}

// The chips are built again: the old row may be running the pick that changed the service, so it goes a turn later.
void LiveScreen::refreshChips() {
    // Hidden first, because a layout gives a hidden widget no room: the old row would otherwise
    // stand beside the new one until it is deleted.
    if (chips_) {
        chips_->hide();
        chips_->deleteLater();
    }
    chips_ = new QWidget;
    auto* row = insetRow(chips_, chipSpacing);
    // The menu's callbacks run long after this method has returned. Captured through these local
    // references, they refer to the service's own objects and not to locals that are gone.
    const InterpreterObserved& observed = observed_;
    InterpreterCommands& commands = commands_;
    const auto size = AButtonStyle::Size::m;

    const std::string& source = observed.source();
    row->addWidget(new AChipMenu<std::string>(
        {[&observed] { return observed.source(); }, [&commands](const std::string& id) { commands.setSource(id); }},
        InterpreterSources::options(ui_, view_.devices), InterpreterSources::sourceLabel(ui_, observed, view_.devices),
        size, false, source == "system" ? "speaker" : "mic", "interp.source"));
    addLanguageChips(*row, ui_, observed, commands, size);
    row->addStretch(1);
    // An old row still waiting for its deletion moves down to index 1, hidden, so the new chips
    // are on top at once.
    column_->insertWidget(0, chips_);
}

void LiveScreen::refreshStrip() {
    // With the padded row around it; the button may be sending the click that changed the service.
    if (strip_) {
        // `strip_` sits in the row built by `insetRow`, so the parent is what has to go. Removing
        // the strip alone would leave an empty row that still takes the column's spacing.
        strip_->parentWidget()->hide();
        strip_->parentWidget()->deleteLater();
        strip_ = nullptr;
    }
    const auto content = strip(ui_, models_, observed_);
    // Without content `strip_` stays null, which is how `warningStrip()` tells that nothing is
    // shown.
    if (!content) return;
    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    // The stretch gives the text the free width, so a button keeps its own size at the end of the
    // row.
    row->addWidget(AStrip::text(content->text), 1);
    if (content->modelsButton) {
        auto* open = new AButton(ui_.t()("models.open"), {AButtonStyle::Kind::secondary, AButtonStyle::Size::s});
        open->setObjectName("models.open");
        connect(open, &QAbstractButton::clicked, this, [this] { view_.openModels(); });
        row->addWidget(open, 0, Qt::AlignVCenter);
    }
    if (content->retryButton) {
        auto* retry = new AButton(ui_.t()("common.retry"), {AButtonStyle::Kind::secondary, AButtonStyle::Size::s});
        retry->setObjectName("interp.retryDownload");
        connect(retry, &QAbstractButton::clicked, this, [this] { commands_.retryModelDownload(); });
        row->addWidget(retry, 0, Qt::AlignVCenter);
    }
    strip_ = new AStrip(content->kind, "warn", body);
    auto* padded = new QWidget;
    insetRow(padded, 0)->addWidget(strip_);
    // After the chips.
    column_->insertWidget(1, padded);
}

QWidget* LiveScreen::footer() {
    auto* footer = new QWidget;
    auto* row = insetRow(footer, footerSpacing);
    // Starts without levels and not live; the constructor's `refreshFooter()` puts in the real
    // ones.
    bars_ = new InterpreterLevelBars({}, false);
    stateLabel_ = footerText();
    lagLabel_ = footerText();
    lagLabel_->setObjectName("interp.lag");
    row->addWidget(bars_, 0, Qt::AlignVCenter);
    row->addWidget(stateLabel_);
    row->addStretch(1);
    row->addWidget(lagLabel_);
    return footer;
}

void LiveScreen::refreshFooter() {
    const auto& levels = observed_.levels();
    bars_->setLevels({levels.begin(), levels.end()}, barsLive(observed_));
    // Set on each refresh, not once in `footer()`, so that the name follows a change of the
    // interface texts.
    bars_->setAccessibleName(QString::fromStdString(ui_.t()("interp.inputLevel")));
    stateLabel_->setText(stateText(ui_, observed_));
    const auto lag = lagText(ui_, observed_);
    lagLabel_->setText(lag.value_or(""));
    // Without a lag the label is emptied and hidden too, so no old number stays behind.
    lagLabel_->setVisible(lag.has_value());
}

}  // namespace tolvex
