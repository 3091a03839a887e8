/*
 * Builds the panel's widgets once and from then on only brings them up to date from the model, its
 * session and the settings. Picks in the header and options row go into the model, whose change
 * signal leads to modelChanged, which stores a new choice and starts the job; the session's signal
 * leads to sessionChanged, which reads the paste target as a job starts and records the result as
 * it ends. Both handlers finish in refresh, which sets the state of the existing widgets. Pasting,
 * reading the target and timing the copied mark run as tasks held by the view, and the latter two
 * come back through the main queue behind a QPointer.
 */
#include "Tray/QuickPanelView.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

#include "Files/Crypto.hpp"
#include "Kit/A/AButton.hpp"
#include "Kit/A/AChip.hpp"
#include "Kit/A/ADropdown.hpp"
#include "Kit/A/AIconButton.hpp"
#include "Kit/A/ASeg.hpp"
#include "Kit/A/Spinner.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Popups/ToolTip.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Kit/Text/LanguageNames.hpp"
#include "LanguageModels/ProviderChoice.hpp"
#include "OtherApps/TextPaste.hpp"
#include "OtherApps/TextSystem.hpp"
#include "PageKit/DetectedSource.hpp"
#include "PageKit/JobStopButton.hpp"
#include "State/AccountState.hpp"
#include "State/CloudSignIn.hpp"
#include "State/InterfaceState.hpp"
#include "State/ModelsState.hpp"
#include "State/RecordsState.hpp"
#include "State/SettingsState.hpp"
#include "Text/Trim.hpp"
#include "TextEngine/LanguageRecognizer.hpp"
#include "TextEngine/StyleOrder.hpp"
#include "TextEngine/Translation/Translator.hpp"
#include "Tray/QuickPanelModel.hpp"
#include "Tray/QuickPanelResult.hpp"

namespace tolvex {

namespace {

constexpr double iconSize = 16;

void pasteOnAWorker(std::vector<Task<void>>& pastes, const std::string& text, bool replaceAll) {
    // The view holds the tasks, and finished ones are dropped only here, at the next paste, so the
    // list stays as short as the pastes still under way.
    std::erase_if(pastes, [](const Task<void>& paste) { return paste.done(); });
    // The text is captured by value: the worker may still be pasting when the caller's string is
    // gone.
    pastes.push_back(Task<void>::spawn(
        [text, replaceAll](std::stop_token stop) { TextPaste::pasteIntoPreviousApp(text, replaceAll, stop); }));
}

// A row of the panel with its margins and spacing.
QHBoxLayout* panelRow(QWidget* owner, int sides, int top, int spacing) {
    // No bottom margin: the gap below a row is the top margin of whatever comes next.
    auto* row = new QHBoxLayout(owner);
    row->setContentsMargins(sides, top, sides, 0);
    row->setSpacing(spacing);
    return row;
}

}  // namespace

QuickPanelView::QuickPanelView(const InterfaceState& ui, SettingsState& settings, const ModelsState& models,
                               RecordsState& records, WorkspaceRoute& workspace, ServiceLinks& links,
                               AccountState& account, QuickPanelModel& model, Actions actions, Clock& clock,
                               QWidget* parent)
    : QWidget(parent),
      ui_(ui),
      settings_(settings),
      models_(models),
      records_(records),
      workspace_(workspace),
      links_(links),
      account_(account),
      model_(model),
      actions_(std::move(actions)),
      clock_(clock) {
    // A paste given by the caller is kept. The default may capture this because the view itself
    // holds the function.
    if (!actions_.paste) {
        actions_.paste = [this](const std::string& text, bool replaceAll) {
            pasteOnAWorker(pastes_, text, replaceAll);
        };
    }
    // The values the change handlers compare with must be set before the signals are connected
    // below. The style and mode numbers have no initialiser in the class, and an unset one would
    // pass for a change.
    seenTarget_ = model_.targetLang();
    seenStyle_ = int(model_.style());
    seenGrammarStyle_ = int(model_.grammarStyle());
    seenMode_ = int(model_.mode());
    seenRunning_ = model_.session().isRunning();

    // The window's ground is left transparent so that paintEvent can draw a rounded one; the
    // corners outside the shape show what lies behind.
    setAttribute(Qt::WA_TranslucentBackground);
    kit::setForeground(this, A::fg);
    kit::followTheme(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    header_ = makeHeader();
    column->addWidget(header_);
    options_ = new QWidget(this);
    column->addWidget(options_);
    // Fills the row already placed in the column. Later rebuilds change only its contents, so its
    // position between header and result stays.
    rebuildOptions();

    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    kit::followTokenPalette(scroll_);
    // The viewport must not fill itself, or it would cover the translucent ground painted by the
    // view.
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->setAccessibleName(QString::fromStdString(ui_.t()("hud.resultArea")));
    // Made without a parent: setWidget below hands it to the scroll area, which then owns it.
    auto* padding = new QWidget;
    auto* inside = new QVBoxLayout(padding);
    inside->setContentsMargins(18, 14, 18, 14);
    result_ = new QuickPanelResult(ui_, settings_, model_, padding);
    inside->addWidget(result_);
    // Takes up the spare height, so a short answer stays at the top.
    inside->addStretch(1);
    scroll_->setWidget(padding);
    // Must come after setWidget, which turns the filling on for the widget it is given.
    padding->setAutoFillBackground(false);
    column->addWidget(scroll_, 1);

    // Room for the line above the footer, which the panel paints with its ground.
    hairline_ = new QWidget(this);
    hairline_->setFixedHeight(1);
    column->addWidget(hairline_);
    column->addWidget(makeFooter());

    // The view fills the panel's window, whose keys these are.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] { actions_.close(); });
    // Qt tells the main Return key from the keypad's Enter, so each gets its own shortcut.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* run = new QShortcut(QKeySequence(Qt::CTRL | key), this);
        connect(run, &QShortcut::activated, this, [this] { model_.run(false); });
    }

    connect(&model_, &QuickPanelModel::changed, this, &QuickPanelView::modelChanged);
    connect(&model_.session(), &TranslationSession::changed, this, &QuickPanelView::sessionChanged);
    ui_.texts.onChange(this, &QuickPanelView::relabel);
    // The opacity of the ground is a setting that paintEvent reads itself, hence the repaint.
    settings_.version.onChange(this, [this] {
        showSource();
        update();
    });
    // Last, since it touches widgets of the header, the options row and the footer, which must all
    // exist by now.
    refresh();
}

QuickPanelView::~QuickPanelView() = default;

// --- Header ---

QWidget* QuickPanelView::makeHeader() {
    auto* header = new QWidget(this);
    auto* row = panelRow(header, 12, 12, 10);
    auto* mode = new ASeg<QuickPanelMode>({[this] { return model_.mode(); },
                                           [this](const QuickPanelMode& chosen) {
                                               // Choosing the mode already chosen leaves the
                                               // model's mode alone but still runs the job again.
                                               if (chosen != model_.mode()) model_.setMode(chosen);
                                               model_.run(false);
                                           }},
                                          {{QuickPanelMode::translate, ui_.t()("ws.page.translate"), std::nullopt},
                                           {QuickPanelMode::grammar, ui_.t()("ws.page.correct"), std::nullopt}},
                                          "seg", {}, header);
    mode->setAccessibleName(QString::fromStdString(ui_.t()("hud.mode")));
    row->addWidget(mode);
    // The switch is the connection's context, so when relabel deletes the old header the
    // connection goes with it.
    connect(&model_, &QuickPanelModel::changed, mode, &ASegBase::refresh);

    sourceChip_ = uiAnchor(new AChip(providerLabel(), AButtonStyle::Size::m, false, false, header), "hud.source");
    connect(sourceChip_, &QAbstractButton::clicked, this, [this] {
        // Decided at the click and not when the chip is made, since both the mode and the sign-in
        // may have changed in between.
        if (needsCloudSignIn(providerId())) {
            actions_.close();
            CloudSignIn::start(workspace_, links_, account_);
        } else {
            actions_.openSettings();
        }
    });
    // A sign-in does not come through the model's or the session's signals, so the chip's label
    // needs a listener of its own. It is registered on the chip because each new header brings a
    // new one.
    account_.signedIn.onChange(sourceChip_, [this] { sourceChip_->setLabel(providerLabel()); });
    row->addWidget(sourceChip_);

    spinner_ = new Spinner(13, SkinColors::current().accent, header);
    row->addWidget(spinner_);
    row->addStretch(1);
    row->addSpacing(4);

    auto* openMain = uiAnchor(new AIconButton("expand", iconSize, {30, false, false}, header), "hud.openMain");
    kit::setToolTip(openMain, ui_.t()("hud.openMain"));
    connect(openMain, &QAbstractButton::clicked, this, [this] { actions_.openMain(); });
    row->addWidget(openMain);
    auto* close = uiAnchor(new AIconButton("close", iconSize, {30, true, false}, header), "common.close");
    kit::setToolTip(close, ui_.t()("common.close"));
    connect(close, &QAbstractButton::clicked, this, [this] { actions_.close(); });
    row->addWidget(close);
    return header;
}

// The resolved provider of the mode's job.
std::string QuickPanelView::providerId() const {
    const Translator& translator = models_.translator();
    // Corrections run on the assist provider and translations on the main one, so a change of mode
    // alone can change the chip's label and what its click does.
    return model_.mode() == QuickPanelMode::grammar ? translator.assistProvider() : translator.mainProvider();
}

// Where the mode's job runs: this computer's model or the cloud, or the sign-in the cloud waits for.
CapsuleLabel QuickPanelView::providerLabel() const {
    const std::string provider = providerId();
    // Only "local" gets the processor icon; any other provider id counts as the cloud. The text
    // ends in a small right-pointing angle.
    return {provider == "local" ? "cpu" : "cloud", CloudSignIn::sourceName(ui_, provider) + " \u203A"};
}

// --- Options ---

void QuickPanelView::rebuildOptions() {
    // A widget holds one layout at a time, so the old one goes before panelRow makes the next.
    // Deleting a layout leaves its widgets alive, which is why the children are deleted
    // separately.
    delete options_->layout();
    // Direct children only: deeper ones die with their parents, and listing them too would delete
    // them twice. The list is a copy, so the deletions do not disturb the loop.
    for (QWidget* child : options_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) delete child;
    auto* row = panelRow(options_, 16, 12, 8);
    sourceLabel_ = new KitLabel({}, options_);
    sourceLabel_->setFont(kit::font(13));
    sourceLabel_->setColour(A::subtle);
    row->addWidget(sourceLabel_);

    const bool grammar = model_.mode() == QuickPanelMode::grammar;
    // The old chip was just deleted. In grammar mode the pointer stays null, and refresh tests it
    // before use.
    targetChip_ = nullptr;
    if (!grammar) {
        // No label of its own: the chip names the target chosen now, also one the next show brings.
        targetChip_ = new AChipMenu<std::string>(
            {[this] { return model_.targetLang(); }, [this](const std::string& code) { model_.setTargetLang(code); }},
            languageOptions(ui_, std::nullopt, {}), std::nullopt, AButtonStyle::Size::s, true, std::nullopt,
            "hud.target", options_);
        row->addWidget(targetChip_);
    }
    std::vector<DSOption<TranslationStyle>> styles;
    for (const TranslationStyle style : StyleOrder::all)
        styles.push_back(
            DSOption<TranslationStyle>::item(style, ui_.t()("style." + std::string(rawValue(style)) + ".short")));
    // One picker serves both modes: reading and writing look up the mode each time and reach the
    // correction's style or the translation's, which the model keeps apart.
    styleChip_ = new AChipMenu<TranslationStyle>(
        {[this] { return model_.mode() == QuickPanelMode::grammar ? model_.grammarStyle() : model_.style(); },
         [this](const TranslationStyle& style) {
             if (model_.mode() == QuickPanelMode::grammar) {
                 model_.setGrammarStyle(style);
             } else {
                 model_.setStyle(style);
             }
         }},
        std::move(styles), std::nullopt, AButtonStyle::Size::s, false, std::nullopt, "hud.style", options_);
    row->addWidget(styleChip_);
    row->addStretch(1);
}

// Recognised anew from the whole shown text at each call; nothing is cached here.
std::optional<std::string> QuickPanelView::detected() const {
    return detectedSource(model_.shown().text, ui_.languages(), defaultLanguageRecognizer());
}

void QuickPanelView::showSource() {
    // In grammar mode the same label says whether a selection or the whole field is corrected,
    // which refresh writes; without this return a settings change would overwrite it.
    if (model_.mode() != QuickPanelMode::translate) return;
    std::string from;
    if (const auto fixed = model_.sourceLang()) {
        from = LanguageNames::inInterface(*fixed, ui_);
    } else {
        const auto code = detected();
        from = code ? ui_.t()("ws.detected", {{"lang", LanguageNames::inInterface(*code, ui_)}})
                    : ui_.t()("ws.autoDetect");
    }
    // The arrow leads on to the target chip beside the label: a fixed French source reads as the
    // interface's name for French, then the arrow, then the target.
    sourceLabel_->setText(from + " \u2192");
}

std::string QuickPanelView::emptySource() const { return QuickPanelResult::emptySource(ui_, settings_, model_.mode()); }

// --- Footer ---

QWidget* QuickPanelView::makeFooter() {
    // Unlike the header, the footer is made only once, so relabel has to give its buttons their
    // new texts one by one.
    auto* footer = new QWidget(this);
    footer->setFixedHeight(56);
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(10);
    took_ = new KitLabel({}, footer);
    took_->setFont(kit::font(12));
    took_->setColour(A::subtle);
    row->addWidget(took_);
    // The rest of the row: the note elides before it pushes the buttons.
    spacesNote_ = uiAnchor(new KitLabel({}, footer), "hud.terminalSpaces");
    spacesNote_->setFont(kit::font(12));
    spacesNote_->setColour(A::subtle);
    spacesNote_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(spacesNote_, 1);
    row->addSpacing(4);

    stop_ = new JobStopButton(ui_, model_.session(), AButtonStyle::Size::m, footer);
    row->addWidget(stop_);
    // Made without a label: refresh sets it, as it depends on the mode.
    run_ =
        uiAnchor(new AButton(std::string(), {AButtonStyle::Kind::secondary, AButtonStyle::Size::m}, footer), "hud.run");
    connect(run_, &AButton::clicked, this, [this] { model_.run(false); });
    row->addWidget(run_);
    copy_ = new AButton(CapsuleLabel{"copy", ui_.t()("common.copy")},
                        {AButtonStyle::Kind::secondary, AButtonStyle::Size::m}, footer);
    copy_->setObjectName("hud.copy");
    connect(copy_, &AButton::clicked, this, &QuickPanelView::copyResult);
    row->addWidget(copy_);
    replace_ = new AButton(ui_.t()("hud.replace"), {AButtonStyle::Kind::primary, AButtonStyle::Size::m}, footer);
    replace_->setObjectName("hud.replace");
    connect(replace_, &AButton::clicked, this, &QuickPanelView::replaceSource);
    row->addWidget(replace_);
    return footer;
}

void QuickPanelView::copyResult() {
    Clipboard& clipboard = TextSystem::system.clipboard();
    clipboard.clear();
    clipboard.write({{{"text/plain", model_.session().result()}}});
    setCopied(true);
    std::erase_if(copyTimers_, [](const Task<void>& timer) { return timer.done(); });
    // The end is fixed before the task starts, so a slow start does not lengthen the mark: copied
    // at 10.0 s, it clears at 11.5 s.
    const Clock::Instant end =
        clock_.now() + std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(copiedSeconds));
    // The clock is held by reference and so must outlive the task. The view is held by a QPointer,
    // tested only on the main thread, where the widgets live.
    copyTimers_.push_back(Task<void>::spawn([&clock = clock_, end, self = QPointer(this)](std::stop_token stop) {
        // Cut short or not, the wait ends with the mark cleared.
        clock.waitUntil(end, stop);
        MainQueue::shared()->post([self] {
            if (self) self->setCopied(false);
        });
    }));
}

void QuickPanelView::setCopied(bool copied) {
    // Remembered so that relabel can put the same state into the new language.
    copied_ = copied;
    copy_->setLabel(CapsuleLabel{"copy", ui_.t()(copied ? "common.copied" : "common.copy")});
}

// Whether the application Replace pastes into is a terminal; none until that is read for it.
std::optional<bool> QuickPanelView::targetIsTerminal() const {
    // A reading counts only for the process it was made for: read for 100 while the last target is
    // now 200, it gives none.
    if (!target_ || target_->pid != TextSystem::lastTargetPid) return std::nullopt;
    return target_->terminal;
}

// Until the target's kind is known, the terminal's form, which types no line break into a window that might run it.
ReplaceEdges::Receiver QuickPanelView::receiver() const {
    // An empty optional is not equal to false, so only a target known not to be a terminal counts
    // as an editor.
    return targetIsTerminal() == false ? ReplaceEdges::Receiver::editor : ReplaceEdges::Receiver::terminal;
}

// The window's kind takes X round trips for each of the desktop's windows: a worker reads it.
void QuickPanelView::readTarget() {
    std::erase_if(targetReads_, [](const Task<void>& read) { return read.done(); });
    // Read here on the calling thread and sent along with the answer, so that targetIsTerminal can
    // tell an answer that came after the target changed.
    const pid_t pid = TextSystem::lastTargetPid;
    targetReads_.push_back(Task<void>::spawn([self = QPointer(this), pid](std::stop_token) {
        const bool terminal = TextSystem::system.windowKeys(pid).terminal();
        MainQueue::shared()->post([self, pid, terminal] {
            if (!self) return;
            self->target_ = Target{pid, terminal};
            // The answer can arrive after the session's last change, and the footer's note depends
            // on it.
            self->refresh();
        });
    }));
}

void QuickPanelView::replaceSource() {
    // The text and the flag are worked out before the panel closes, while the model still holds
    // the source and result they belong to. The whole field is replaced only for a correction of a
    // whole field; a translation never asks for that.
    const std::string text = ReplaceEdges::keep(model_.shown().text, model_.session().result(), receiver());
    const bool replaceAll = model_.mode() == QuickPanelMode::grammar && model_.shown().wholeField;
    actions_.close();
    actions_.paste(text, replaceAll);
}

// --- Following the model and the language ---

// The mode switch, the pickers and the tooltips are built from the texts: a new language builds them again.
void QuickPanelView::relabel() {
    QWidget* old = header_;
    // Also points sourceChip_ and spinner_ at the new widgets, so the refresh at the end does not
    // touch deleted ones.
    header_ = makeHeader();
    // replaceWidget keeps the header's place in the column and returns the old layout item, which
    // the caller must delete. The old widget is not deleted with it, hence the next line.
    delete layout()->replaceWidget(old, header_);
    delete old;
    rebuildOptions();
    setCopied(copied_);
    replace_->setLabel(CapsuleLabel{{}, ui_.t()("hud.replace")});
    scroll_->setAccessibleName(QString::fromStdString(ui_.t()("hud.resultArea")));
    refresh();
}

void QuickPanelView::refresh() {
    const TranslationSession& session = model_.session();
    const bool running = session.isRunning();
    spinner_->setVisible(running);
    sourceChip_->setLabel(providerLabel());
    if (targetChip_) targetChip_->refresh();
    styleChip_->refresh();
    if (model_.mode() == QuickPanelMode::grammar) {
        sourceLabel_->setText(ui_.t()(model_.shown().wholeField ? "hud.wholeField" : "hud.selection"));
    } else {
        showSource();
    }
    took_->setText(session.took() ? ui_.t()("ws.seconds", {{"s", ui_.decimal(*session.took(), 1, 1)}}) : "");
    const bool empty = session.result().empty();
    // While the target's kind is unknown the note stays away, although receiver already treats
    // such a target as a terminal: the note speaks only of what has been read.
    const bool joined = targetIsTerminal().value_or(false) && ReplaceEdges::joinsLines(session.result());
    spacesNote_->setText(joined ? ui_.t()("hud.terminalSpaces") : "");
    // Run shows only while there is a source but no result. Ctrl+Enter works without regard to the
    // button.
    run_->setVisible(empty && !text::isBlank(model_.shown().text));
    run_->setLabel(CapsuleLabel{{}, ui_.t()("hud." + std::string(rawValue(model_.mode())) + ".run")});
    run_->setEnabled(!running);
    copy_->setEnabled(!empty);
    // A result still growing can be copied but not pasted: while a job runs with some text there,
    // Copy is enabled and Replace is not.
    replace_->setEnabled(!empty && !running);
}

void QuickPanelView::modelChanged() {
    // The mode comes first: the options row must suit it before refresh sets its label and
    // pickers.
    if (int(model_.mode()) != seenMode_) {
        seenMode_ = int(model_.mode());
        rebuildOptions();
    }
    if (model_.targetLang() != seenTarget_) {
        // Noted before saving and running, so that a change signal raised by either finds nothing
        // new here and does not start the job twice.
        seenTarget_ = model_.targetLang();
        // A value that merely matches the settings was not picked anew. With "de" stored, picking
        // "fr" saves it and runs; a model later set to the stored "fr" does neither.
        if (seenTarget_ != settings_.targetLanguage()) {
            settings_.save({{"targetLanguage", seenTarget_}});
            model_.run(false);
        }
    }
    if (int(model_.style()) != seenStyle_) {
        seenStyle_ = int(model_.style());
        if (model_.style() != settings_.activeStyle()) {
            settings_.save({{"activeStyle", std::string(rawValue(model_.style()))}});
            model_.run(false);
        }
    }
    if (int(model_.grammarStyle()) != seenGrammarStyle_) {
        seenGrammarStyle_ = int(model_.grammarStyle());
        if (model_.grammarStyle() != settings_.grammarStyle()) {
            settings_.save({{"grammarStyle", std::string(rawValue(model_.grammarStyle()))}});
            model_.run(false);
        }
    }
    refresh();
}

void QuickPanelView::sessionChanged() {
    const TranslationSession& session = model_.session();
    // The signal also comes for changes within a run, so start and end are found by comparing with
    // the last seen state. This must be read before seenRunning_ is overwritten below.
    const bool ended = seenRunning_ && !session.isRunning();
    if (!seenRunning_ && session.isRunning()) readTarget();
    seenRunning_ = session.isRunning();
    // Only the step from running to not running records, so later signals for the same result add
    // no second entry. A run with an error, without a result or without a source leaves none.
    if (ended && !session.error() && !session.result().empty() && !model_.shown().text.empty()) {
        const bool grammar = model_.mode() == QuickPanelMode::grammar;
        records_.remember(
            HistoryEntry{.id = crypto::randomUuid(),
                         .kind = grammar ? HistoryEntry::Kind::correction : HistoryEntry::Kind::translation,
                         .date = clock_.date(),
                         .source = model_.shown().text,
                         .result = session.result(),
                         .sourceLang = std::nullopt,
                         .targetLang = grammar ? std::nullopt : std::optional(model_.targetLang()),
                         .place = "quick"});
    }
    refresh();
}

void QuickPanelView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double opacity = settings_.store().number(SettingsKeys::hudOpacity);
    QColor fill = kit::resolve(A::pop, this);
    // The setting scales the theme's own alpha rather than replacing it: 0.9 at an opacity of 0.8
    // gives 0.72. The clamp keeps the product within what setAlphaF accepts.
    fill.setAlphaF(std::clamp(fill.alphaF() * opacity, 0.0, 1.0));
    QPainterPath shape;
    // The border's pen is centred on the path, so half a pixel of inset keeps its whole width
    // inside: at a width of 400 the path runs from 0.5 to 399.5 and the line covers 0 to 400.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.fillPath(shape, fill);
    painter.setPen(QPen(kit::resolve(A::line, this), 1));
    painter.drawPath(shape);
    // Set only after the border is drawn, as clipping to the path would cut off the outer half of
    // its stroke.
    painter.setClipPath(shape);
    // The hairline widget only reserves the space. As a direct child its geometry is already in
    // the view's coordinates, so the line follows the layout.
    painter.fillRect(hairline_->geometry(), kit::resolve(A::line, this));
}

}  // namespace tolvex
