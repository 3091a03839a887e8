/*
 * Shows the outcome of a translation as a card: progress strip, empty state, scrolling answer and
 * a row of tools. The widgets are built once in the constructor, and from then on each change of
 * the TranslateDesk runs follow, which reads the session and decides what is visible. The pane
 * keeps no copy of the result; copying and speaking read it from the desk at the click. Pasting
 * works the other way, setting the desk's source and starting the translation, whose changes come
 * back through follow. The error box and the hotkey hint are the exceptions that are deleted and
 * rebuilt, and just when their content differs.
 */
#include "MainWindow/ResultPane.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "Desktop/Hotkey.hpp"
#include "InterpreterService/InterpreterService.hpp"
#include "Kit/A/AButton.hpp"
#include "Kit/A/AContainers.hpp"
#include "Kit/A/AIcon.hpp"
#include "Kit/A/AIconButton.hpp"
#include "Kit/A/Spinner.hpp"
#include "Kit/Base/FocusRing.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Popups/ToolTip.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/RoundedGround.hpp"
#include "Kit/Style/Shapes.hpp"
#include "Kit/Text/ContentDirection.hpp"
#include "Kit/Text/KeysText.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Kit/Text/KitText.hpp"
#include "MainWindow/TranslateDesk.hpp"
#include "OtherApps/TextSystem.hpp"
#include "State/InterfaceState.hpp"
#include "State/ModelsState.hpp"
#include "State/ServiceLinks.hpp"
#include "State/SettingsState.hpp"
#include "State/WorkspaceRoute.hpp"

namespace tolvex {

namespace {

constexpr double resultCardRadius = 18;

// Made without a parent; the layout it is added to gives it one and with that an owner.
KitLabel* smallText(const std::string& text, DynColor colour, double size = 12) {
    auto* label = new KitLabel(text);
    label->setFont(kit::font(size));
    label->setColour(colour);
    return label;
}

// Selectable text of the caller's, in one colour.
KitText* selectableText(const std::string& text, double size, double lineSpacing, DynColor colour) {
    auto* view = new KitText;
    view->setTextFont(kit::font(size));
    view->setLineSpacing(lineSpacing);
    view->setSelectable(true);
    view->setPlainText(text, colour);
    return view;
}

}  // namespace

// Reads the stored hotkey afresh on each call. The pane compares the returned list with the one it
// last showed to tell whether its hint is out of date.
std::vector<std::string> quickTranslateKeycaps(const SettingsStore& settings, const Localizer& t) {
    return Hotkey::keycaps(settings.text(SettingsKeys::hotkey), t);
}

// A red strip with the title over the message and a button beside them that opens the models
// settings. The message can be selected, so the user can copy it. The strip belongs to `parent`,
// or to the layout it is later added to.
AStrip* makeErrorBox(const KitContext& kit, WorkspaceRoute& workspace, const std::string& title,
                     const std::string& message, QWidget* parent) {
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    auto* heading = new KitLabel(title);
    heading->setFont(kit::font(13, kit::FontWeight::semibold));
    heading->setWrapping(true);
    column->addWidget(heading);
    column->addWidget(uiAnchor(selectableText(message, 12, 0, A::muted), "main.errorMessage"));
    row->addLayout(column, 1);
    auto* models =
        uiAnchor(new AButton(kit.t()("ws.openModels"), {AButtonStyle::Kind::secondary, AButtonStyle::Size::s}),
                 "main.openModels");
    // The button is also the connection's context, so the connection ends with it. The route is
    // held by reference and must outlive the box.
    QObject::connect(models, &QAbstractButton::clicked, models,
                     [&workspace] { workspace.openSettings(SettingsSection::models, std::nullopt); });
    row->addWidget(models, 0, Qt::AlignVCenter);
    return new AStrip(AStrip::Kind::bad, "warn", content, parent);
}

ResultPane::ResultPane(const InterfaceState& ui, const SettingsState& settings, const ModelsState& models,
                       const ServiceLinks& links, WorkspaceRoute& workspace, TranslateDesk& desk, QWidget* parent)
    : QWidget(parent),
      ui_(ui),
      settings_(settings),
      models_(models),
      links_(links),
      workspace_(workspace),
      desk_(desk),
      copyMark_(this, [this](bool copied) { setCopied(copied); }) {
    // The four parts are built before anything can call follow, which touches widgets of each of
    // them without null checks. The empty state and the answer both take the stretch, and as
    // follow shows one or the other, the visible one fills the card.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 20);
    column->setSpacing(12);
    column->addWidget(makeStrip());
    column->addWidget(makeEmptyState(), 1);
    column->addWidget(makeAnswer(), 1);
    column->addWidget(makeToolsRow());
    connect(&desk, &TranslateDesk::changed, this, &ResultPane::follow);
    // Runs on any change of the settings, not just of the hotkey, which is why followHotkey
    // compares the keys before rebuilding.
    settings.version.onChange(this, &ResultPane::followHotkey);
    // No change has been signalled yet, so this first call brings the widgets in line with
    // whatever the desk already holds, such as a result kept from an earlier page.
    follow();
}

void ResultPane::followHotkey() {
    std::vector<std::string> keys = quickTranslateKeycaps(settings_.store(), ui_.t());
    // The test on hint_ lets the first call through even when the hotkey has no keycaps and both
    // lists are empty.
    if (hint_ && keys == hintKeys_) return;
    delete hint_;
    hint_ = new KeysText(ui_.t()("ws.quickHint"), keys, 13, A::muted);
    hint_->setMaximumWidth(260);
    // Index 1 lies between the two stretches of the row. Deleting the old hint took it out of the
    // layout, so the index holds on each rebuild. The factor of 100 against 1 and 1 gives the hint
    // nearly the whole width up to its 260 maximum, and the stretches share what is left.
    hintRow_->insertWidget(1, hint_, 100);
    hintKeys_ = std::move(keys);
}

// Cleared in the destructor's body, so the readings are gone before the pane's other members and
// its child widgets are destroyed.
ResultPane::~ResultPane() { readings_.clear(); }

// The labels and the bar start empty; follow fills them and decides whether the strip shows.
QWidget* ResultPane::makeStrip() {
    strip_ = uiAnchor(new QWidget, "main.progress");
    auto* lines = new QVBoxLayout(strip_);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(6);
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(new Spinner(11, SkinField::accent));
    chunk_ = smallText({}, A::muted);
    row->addWidget(chunk_);
    row->addStretch(1);
    percent_ = smallText({}, A::muted);
    percent_->setFont(kit::font(12, kit::FontWeight::regular, kit::FontDesign::monospaced));
    row->addWidget(percent_);
    lines->addLayout(row);
    bar_ = new ABar({{0, SkinField::accent}}, 6);
    lines->addWidget(bar_);
    return strip_;
}

QWidget* ResultPane::makeEmptyState() {
    empty_ = uiAnchor(new QWidget, "main.emptyResult");
    auto* column = new QVBoxLayout(empty_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addStretch(1);

    auto* tile = new QWidget;
    tile->setFixedSize(48, 48);
    kit::bordered(tile, A::sel, 12, A::sel);
    auto* tileIcon = new AIcon("translate", 24, 1.8, tile);
    kit::setForeground(tileIcon, A::accent);
    // Centres the icon by hand, as the tile has no layout: (48 - 24) / 2 leaves 12 on each side.
    tileIcon->setGeometry(12, 12, 24, 24);
    column->addWidget(tile, 0, Qt::AlignHCenter);

    auto* title = new KitLabel(ui_.t()("ws.resultEmpty"));
    title->setFont(kit::font(16, kit::FontWeight::semibold));
    title->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    column->addWidget(title, 0, Qt::AlignHCenter);

    // Centred by stretches, not by alignment: an aligned item gets its one-line size hint, and the hint wraps.
    hintRow_ = new QHBoxLayout;
    hintRow_->addStretch(1);
    hintRow_->addStretch(1);
    column->addLayout(hintRow_);
    // Called here and not just on a settings change, since the hint has to exist from the start.
    // It needs hintRow_ with both stretches in place.
    followHotkey();

    column->addSpacing(4);
    paste_ = uiAnchor(new AButton(CapsuleLabel{"paste", ui_.t()("ws.pasteClipboard")},
                                  {AButtonStyle::Kind::secondary, AButtonStyle::Size::m}),
                      "main.pasteClipboard");
    // It translates too, unlike the source's paste button of the same title.
    paste_->setAccessibleName(QString::fromStdString(ui_.t()("ws.pasteAndTranslate")));
    connect(paste_, &QAbstractButton::clicked, this, &ResultPane::pasteAndTranslate);
    column->addWidget(paste_, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return empty_;
}

// The column holds the result, the working line and the "no result" text one under the other.
// Without an error follow shows exactly one of them; with an error it hides the three, and
// showError puts its box on top. The stretch at the end keeps short content at the top.
QWidget* ResultPane::makeAnswer() {
    answer_ = uiAnchor(new QScrollArea, "main.answer");
    // A stop of the keyboard, which scrolls a long translation.
    answer_->setAccessibleName(QString::fromStdString(ui_.t()("ws.resultArea")));
    answer_->setFrameShape(QFrame::NoFrame);
    // The column takes the viewport's width, so long text wraps and grows downwards. That is why
    // the horizontal scroll bar can stay off.
    answer_->setWidgetResizable(true);
    answer_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    kit::followTokenPalette(answer_->verticalScrollBar());
    answer_->viewport()->setAutoFillBackground(false);
    answerColumn_ = new QWidget;
    auto* column = new QVBoxLayout(answerColumn_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    result_ = uiAnchor(selectableText({}, 16, 6, A::fg), "main.result");
    column->addWidget(result_);

    working_ = new QWidget;
    auto* line = new QHBoxLayout(working_);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    line->addWidget(new Spinner(14, SkinField::accent));
    workingText_ = smallText({}, A::muted, 13);
    line->addWidget(workingText_, 1);
    column->addWidget(working_);

    noResult_ = smallText(ui_.t()("main.empty"), A::subtle, 16);
    column->addWidget(noResult_);
    column->addStretch(1);
    answer_->setWidget(answerColumn_);
    answerColumn_->setAutoFillBackground(false);  // setWidget turns it on; the card's fill shows
    return answer_;
}

QWidget* ResultPane::makeToolsRow() {
    tools_ = new QWidget;
    auto* row = new QHBoxLayout(tools_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    doneIn_ = uiAnchor(smallText({}, A::subtle), "main.doneIn");
    row->addWidget(doneIn_);
    row->addStretch(1);
    speakButton_ = uiAnchor(new AIconButton("speaker", 16, {34, false, false}), "main.say");
    kit::setToolTip(speakButton_, ui_.t()("ws.sayTranslation"));
    speakButton_->setAccessibleName(QString::fromStdString(ui_.t()("ws.sayTranslation")));
    connect(speakButton_, &QAbstractButton::clicked, this, &ResultPane::speakResult);
    row->addWidget(speakButton_);
    copy_ = uiAnchor(new AButton(CapsuleLabel{"copy", ui_.t()("common.copy")},
                                 {AButtonStyle::Kind::secondary, AButtonStyle::Size::m}),
                     "main.copy");
    // The result is read when the button is clicked, so a connection made once copies the current
    // text.
    connect(copy_, &QAbstractButton::clicked, this,
            [this] { copyMark_.copy(desk_.session().result(), desk_.clock()); });
    row->addWidget(copy_);
    return tools_;
}

void ResultPane::follow() {
    const TranslationSession& session = desk_.session();
    const std::string& result = session.result();
    const auto& progress = session.progress();

    // A text sent as a single chunk shows no strip; it appears from two chunks on. The labels
    // below are filled in either case.
    strip_->setVisible(progress && progress->totalChunks >= 2);
    if (progress) {
        chunk_->setText(ui_.t()("main.chunk", {{"current", std::to_string(progress->currentChunk)},
                                               {"total", std::to_string(progress->totalChunks)}}));
        percent_->setText(std::to_string(progress->percentage) + "%");
        // The bar takes a fraction from 0 to 1: 45 percent becomes 0.45. Dividing by 100.0 makes
        // this a floating-point division.
        bar_->setParts({{progress->percentage / 100.0, SkinField::accent}});
    }

    // Blank: nothing typed (spaces count as typed) and nothing asked.
    const bool blank = result.empty() && !session.isRunning() && !session.error() && desk_.source().empty();
    empty_->setVisible(blank);
    answer_->setVisible(!blank);
    tools_->setVisible(!blank);

    showError(session.error());
    // An error outranks a partial result: text that arrived before the failure stays hidden while
    // the error stands.
    const bool failed = session.error().has_value();
    result_->setVisible(!failed && !result.empty());
    if (!failed && !result.empty()) {
        result_->setPlainText(result, A::fg);
        contentDirection(result_, result);
    }
    // Shows until the first text arrives. From then on the growing result takes its place, though
    // the session may still be running.
    working_->setVisible(!failed && result.empty() && session.isRunning());
    const auto& wait = session.providerWait();
    // While the session reports a wait for the provider, the line tells of that wait; otherwise it
    // names the model at work.
    workingText_->setText(
        wait ? ui_.t()("common.providerBusy", {{"s", std::to_string(*wait)}})
             : ui_.t()("main.translatingWith", {{"model", models_.translator().providerLabel().source}}));
    noResult_->setVisible(!failed && result.empty() && !session.isRunning());

    const auto took = desk_.tookSeconds();
    // The time appears once the run is over and has given text, so a time the desk already holds
    // is not shown beside a translation still under way.
    doneIn_->setVisible(took && !result.empty() && !session.isRunning());
    if (took) doneIn_->setText(ui_.t()("ws.doneIn", {{"s", ui_.decimal(*took, 1, 1)}}));
    // Speaking needs the installed voice models as well as a text; copying needs just the text.
    speakButton_->setEnabled(!result.empty() && models_.supertonicModels().isInstalled());
    copy_->setEnabled(!result.empty());
}

void ResultPane::showError(const std::optional<std::string>& error) {
    // follow runs on each change of the desk, so an unchanged error must not rebuild the box: that
    // would drop the user's selection in the message and the focus on its button. The second test
    // makes sure that the box exists exactly when there is an error.
    if (error == shownError_ && (errorBox_ != nullptr) == error.has_value()) return;
    shownError_ = error;
    delete errorBox_;
    errorBox_ = nullptr;
    if (!error) return;
    errorBox_ = uiAnchor(makeErrorBox(ui_, workspace_, ui_.t()("main.failed"), *error), "main.failure");
    // Index 0 puts the box above the hidden result. The cast holds because makeAnswer gave this
    // widget a QVBoxLayout.
    static_cast<QVBoxLayout*>(answerColumn_->layout())->insertWidget(0, errorBox_);
    // Its button comes before the tools under it, not at the end of the window's focus chain.
    if (auto* models = errorBox_->findChild<QWidget*>("main.openModels"))
        QWidget::setTabOrder(kit::focusableBefore(speakButton_), models);
}

// Called by copyMark_ in both directions: the check mark when a copy was made, the plain label
// again afterwards.
void ResultPane::setCopied(bool copied) {
    copy_->setLabel(copied ? CapsuleLabel{"check", ui_.t()("common.copied")}
                           : CapsuleLabel{"copy", ui_.t()("common.copy")});
}

void ResultPane::speakResult() {
    // Finished readings are dropped at the next click, which keeps the list from growing with each
    // one.
    std::erase_if(readings_, [](const Task<void>& reading) { return reading.done(); });
    // A function set in `speak` takes precedence over the interpreter's speech. With neither, the
    // click does nothing.
    auto say = speak;
    if (!say) {
        InterpreterService* interpreter = links_.interpreter();
        if (!interpreter) return;
        say = [&speech = interpreter->speech()](const std::string& text, const std::string& lang,
                                                std::stop_token stop) { speech.say(text, lang, stop); };
    }
    // The text and the language are copied before the task starts, so a new translation or another
    // target does not alter a reading under way. The stop token is handed on, so the speaking
    // function can end early when a stop is requested.
    readings_.push_back(Task<void>::spawn([say, text = desk_.session().result(), lang = desk_.targetLang()](
                                              std::stop_token stop) { say(text, lang, stop); }));
}

// Without text on the clipboard the present source and result stay as they are. Otherwise the
// source has to be set first, as translate takes no text of its own.
void ResultPane::pasteAndTranslate() {
    const auto text = TextSystem::clipboardText();
    if (!text) return;
    desk_.setSource(*text);
    desk_.translate();
}

// Paints the card's ground behind the children; the answer's viewport and column leave their own
// fill off so that it shows through. The colour is resolved at each paint, so a repaint picks up
// the current skin.
void ResultPane::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    kit::fillRounded(painter, QRectF(rect()), resultCardRadius, kit::resolve(A::surface2, this));
}

}  // namespace tolvex
