#include "MainWindow/CorrectCard.hpp"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "Kit/A/AButton.hpp"
#include "Kit/A/AContainers.hpp"
#include "Kit/A/AIconButton.hpp"
#include "Kit/A/Spinner.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Popups/ToolTip.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Shapes.hpp"
#include "Kit/Text/ContentDirection.hpp"
#include "Kit/Text/CorrectionsText.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "MainWindow/CorrectDesk.hpp"
#include "MainWindow/ResultPane.hpp"
#include "OtherApps/TextSystem.hpp"
#include "PageKit/JobStopButton.hpp"
#include "State/InterfaceState.hpp"
#include "State/ModelsState.hpp"
#include "State/SettingsState.hpp"
#include "State/WorkspaceRoute.hpp"

namespace tolvex {

namespace {

constexpr double correctCardRadius = 18;
constexpr double correctLineSpacing = 9;

AIconButton* barTool(const KitContext& ui, const char* icon, const char* key, const char* anchor) {
    auto* button = uiAnchor(new AIconButton(icon, 16, {34, false, false}), anchor);
    kit::setToolTip(button, ui.t()(key));
    button->setAccessibleName(QString::fromStdString(ui.t()(key)));
    return button;
}

}  // namespace

CorrectCard::CorrectCard(const InterfaceState& ui, const SettingsState& settings, const ModelsState& models,
                         WorkspaceRoute& workspace, CorrectDesk& desk, DictationWatch* dictation, QWidget* parent)
    : QWidget(parent),
      ui_(ui),
      settings_(settings),
      models_(models),
      workspace_(workspace),
      desk_(desk),
      copyMark_(this,
                [this](bool copied) {
                    copy_->setLabel({"", ui_.t()(copied ? "common.copied" : "common.copy")});
                }),
      words_([this] { follow(); }) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeArea(), 1);
    errorRow_ = new QWidget;
    auto* errorLine = new QVBoxLayout(errorRow_);
    errorLine->setContentsMargins(24, 0, 24, 8);
    column->addWidget(errorRow_);
    column->addWidget(makeBar(dictation));
    connect(&desk, &CorrectDesk::changed, this, &CorrectCard::follow);
    follow();
}

QWidget* CorrectCard::makeArea() {
    area_ = new QWidget;
    auto* stack = new QVBoxLayout(area_);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    // Its text inset from the card's edges with room for the tools above it.
    editor_ = uiAnchor(new CardEditor(QMargins(19, 48, 19, 4), correctLineSpacing, ui_.t()("ws.typeOrPasteCheck")),
                       "main.grammarSource");
    connect(editor_, &QTextEdit::textChanged, this,
            [this] { desk_.setGrammarSource(editor_->toPlainText().toStdString()); });
    stack->addWidget(editor_, 1);

    placeholder_ = new KitLabel(ui_.t()("ws.typeOrPasteCheck"), area_);
    placeholder_->setFont(kit::font(16));
    placeholder_->setColour(A::subtle);
    placeholder_->setAttribute(Qt::WA_TransparentForMouseEvents);

    busy_ = new QWidget;
    auto* line = new QHBoxLayout(busy_);
    line->setContentsMargins(24, 48, 24, 0);
    line->setSpacing(8);
    line->addWidget(new Spinner(14, SkinField::accent));
    busyText_ = new KitLabel;
    busyText_->setColour(A::muted);
    line->addWidget(busyText_, 1);
    stack->addWidget(busy_, 0, Qt::AlignTop);

    resultArea_ = uiAnchor(new QScrollArea, "main.correctedArea");
    // A stop of the keyboard, which scrolls a long text.
    resultArea_->setAccessibleName(QString::fromStdString(ui_.t()("ws.correctedArea")));
    resultArea_->setFrameShape(QFrame::NoFrame);
    resultArea_->setWidgetResizable(true);
    resultArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    kit::followTokenPalette(resultArea_->verticalScrollBar());
    resultArea_->viewport()->setAutoFillBackground(false);
    textHolder_ = new QWidget;
    auto* holderColumn = new QVBoxLayout(textHolder_);
    holderColumn->setContentsMargins(24, 52, 24, 12);
    holderColumn->addStretch(1);
    textHolder_->installEventFilter(this);
    resultArea_->setWidget(textHolder_);
    textHolder_->setAutoFillBackground(false);  // setWidget turns it on; the card's fill shows
    stack->addWidget(resultArea_, 1);
    area_->installEventFilter(this);

    tools_ = new CardTools(
        ui_, [this] { paste(); }, [this] { desk_.clearGrammar(); }, area_);
    return area_;
}

QWidget* CorrectCard::makeBar(DictationWatch* dictation) {
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(24, 6, 24, 22);
    row->setSpacing(10);
    if (dictation) {
        mic_ = new MicButton(ui_, settings_, *dictation);
        row->addWidget(mic_);
    }
    counts_ = uiAnchor(new KitLabel, "main.counts");
    counts_->setFont(kit::font(12));
    counts_->setColour(A::subtle);
    row->addWidget(counts_);
    row->addStretch(1);
    row->addSpacing(8);
    checkAgain_ = barTool(ui_, "refresh", "ws.checkAgain", "main.checkAgain");
    connect(checkAgain_, &QAbstractButton::clicked, this, [this] { desk_.checkGrammar(); });
    row->addWidget(checkAgain_);
    acceptAll_ = barTool(ui_, "check", "ws.acceptAll", "main.acceptAll");
    kit::setForeground(acceptAll_, A::accent);
    connect(acceptAll_, &QAbstractButton::clicked, this, [this] { desk_.acceptAll(); });
    row->addWidget(acceptAll_);
    copy_ = uiAnchor(new AButton(ui_.t()("common.copy"), {AButtonStyle::Kind::primary, AButtonStyle::Size::m}),
                     "main.copy");
    connect(copy_, &QAbstractButton::clicked, this, [this] { copyMark_.copy(desk_.correctedText(), desk_.clock()); });
    row->addWidget(copy_);
    stop_ = new JobStopButton(ui_, desk_.grammar(), AButtonStyle::Size::m);
    row->addWidget(stop_);
    check_ = uiAnchor(new TranslateButton(ui_, {"grammar.run", "grammar.busy"}), "main.check");
    connect(check_, &QAbstractButton::clicked, this, [this] { desk_.checkGrammar(); });
    row->addWidget(check_);
    return bar;
}

CorrectCard::Face CorrectCard::face() const {
    if (desk_.showResult()) return Face::result;
    // The changes of a long result are found before it shows.
    const bool finding = desk_.diffPending() && !desk_.editingCorrected() && !desk_.grammar().error();
    return desk_.grammar().isRunning() || finding ? Face::busy : Face::editor;
}

void CorrectCard::follow() {
    const Face shown = face();
    const bool result = shown == Face::result;
    // The editor's text is read and written again only when the desk's changed, since it may be long.
    if (desk_.grammarSource() != editorShows_) {
        editorShows_ = desk_.grammarSource();
        editor_->showText(QString::fromStdString(editorShows_));
    }
    const bool noSource = editorShows_.empty();
    editor_->setVisible(shown == Face::editor);
    placeholder_->setVisible(shown == Face::editor && noSource);
    busy_->setVisible(shown == Face::busy);
    const auto& wait = desk_.grammar().providerWait();
    busyText_->setText(
        wait ? ui_.t()("common.providerBusy", {{"s", std::to_string(*wait)}})
             : ui_.t()("grammar.busyWith",
                       {{"model", models_.translator().providerLabel(models_.translator().assistProvider()).source}}));
    resultArea_->setVisible(result);
    if (result) showText();
    tools_->setClearShown(!noSource || result);
    showError(desk_.grammar().error());

    // A long text's count comes a moment later; the line stays empty meanwhile.
    const auto count = words_.of(result ? desk_.correctedText() : desk_.grammarSource());
    if (!count) {
        counts_->setText({});
    } else if (result) {
        counts_->setText(ui_.t()("ws.checkedIn", {{"n", std::to_string(*count)},
                                                  {"words", wordCount(ui_.t(), *count)},
                                                  {"s", ui_.decimal(desk_.grammarTook().value_or(0), 1, 1)}}));
    } else {
        counts_->setText(wordCount(ui_.t(), *count));
    }
    const auto& corrections = desk_.corrections();
    const bool undecided = std::any_of(corrections.begin(), corrections.end(),
                                       [&](const Correction& c) { return !desk_.decided().contains(c.id); });
    checkAgain_->setVisible(result);
    acceptAll_->setVisible(result && undecided);
    copy_->setVisible(result);
    check_->setVisible(!result);
    check_->setRunning(desk_.grammar().isRunning());
    check_->setEnabled(desk_.canCheck());
}

// Drawn anew only when what it shows changed; the old text goes later, since its own click may have led here.
void CorrectCard::showText() {
    auto wanted = std::tuple(desk_.diffVersion(), desk_.accepted(), desk_.skipped(), desk_.showChanges());
    if (text_ && textFor_ == wanted) return;
    textFor_ = std::move(wanted);
    if (text_) {
        text_->hide();
        text_->deleteLater();
    }
    text_ = uiAnchor(new CorrectionsText(desk_.segments(), desk_.accepted(), desk_.skipped(), desk_.showChanges()),
                     "ws.editText");
    kit::setToolTip(text_, ui_.t()("ws.editText"));
    contentDirection(text_, desk_.grammar().result());
    text_->installEventFilter(this);
    // A link never leaves the page: ours accepts its correction, any other is dropped unopened.
    connect(text_, &KitText::linkActivated, this,
            [this](const QString& address) { desk_.linkActivated(address.toStdString()); });
    static_cast<QVBoxLayout*>(textHolder_->layout())->insertWidget(0, text_);
}

// Every press on the text or its padding; the link under it, if any, is handled by the text itself right after this, so
// the switch to editing waits a turn and asks the desk whether a link was just clicked.
bool CorrectCard::eventFilter(QObject* watched, QEvent* event) {
    if (watched == area_ && event->type() == QEvent::Resize) placeInArea();
    if ((watched == text_ || watched == textHolder_) && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        QTimer::singleShot(0, this, [this] {
            if (desk_.showResult()) desk_.editCorrected();
        });
    return QWidget::eventFilter(watched, event);
}

void CorrectCard::showError(const std::optional<std::string>& error) {
    if (error == shownError_ && (errorBox_ != nullptr) == error.has_value()) return;
    shownError_ = error;
    delete errorBox_;
    errorBox_ = nullptr;
    errorRow_->setVisible(error.has_value());
    if (!error) return;
    errorBox_ = uiAnchor(makeErrorBox(ui_, workspace_, ui_.t()("grammar.failed"), *error), "main.failure");
    errorRow_->layout()->addWidget(errorBox_);
}

void CorrectCard::paste() {
    // Nothing when the clipboard holds no plain text or hides it.
    if (const auto text = TextSystem::clipboardText()) desk_.paste(*text);
}

// The placeholder where the editor's first line starts, the tools in the area's top trailing corner.
void CorrectCard::placeInArea() {
    placeholder_->setGeometry(24, 48, std::max(0, area_->width() - 48), placeholder_->sizeHint().height());
    const QSize tools = tools_->sizeHint();
    tools_->setGeometry(area_->width() - 12 - tools.width(), 12, tools.width(), tools.height());
    tools_->raise();
}

void CorrectCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    kit::fillRounded(painter, QRectF(rect()), correctCardRadius, kit::resolve(A::surface, this));
}

}  // namespace tolvex
