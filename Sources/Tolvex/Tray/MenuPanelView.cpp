/*
 * Builds and paints the tray's menu card, whose rows form one block that is replaced as a whole
 * when the state behind it changes. While the interpreter listens, the block holds its languages,
 * value menus and stop row; otherwise it holds the usual commands. Change signals go through
 * rebuildSoon, which folds a burst of them into one rebuild on a later turn of the event loop. The
 * rows share the view's hover id and its arrow-key filter, and most clicks end in the caller's
 * actions. Callbacks that may run later hold guarded pointers, since the service can go away
 * before a click.
 */
#include "Tray/MenuPanelView.hpp"

#include <QAbstractButton>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "Desktop/Hotkey.hpp"
#include "Dictation/DictationService.hpp"
#include "Interpreter/InterpreterModels.hpp"
#include "InterpreterKit/InterpreterViews.hpp"
#include "InterpreterService/InterpreterModelSource.hpp"
#include "InterpreterService/InterpreterService.hpp"
#include "InterpreterService/InterpreterSpeech.hpp"
#include "Kit/A/AContainers.hpp"
#include "Kit/A/AKeys.hpp"
#include "Kit/Base/BareRow.hpp"
#include "Kit/Base/FocusRing.hpp"
#include "Kit/Base/KitAccessible.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Popups/AMenu.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Shapes.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Kit/Text/LanguageNames.hpp"
#include "LanguageModels/ProviderChoice.hpp"
#include "PageKit/DictationWatch.hpp"
#include "PageKit/SpeechVoiceLabel.hpp"
#include "State/CloudSignIn.hpp"
#include "State/InterfaceState.hpp"
#include "State/ServiceLinks.hpp"
#include "State/SettingsDraft.hpp"
#include "State/SettingsState.hpp"
#include "State/UpdatesState.hpp"
#include "Tray/MenuPanel.hpp"
#include "Tray/UsageTexts.hpp"

namespace tolvex {

namespace {

constexpr int rowHeight = 30;
constexpr int rowInset = 6;       // the highlight stands this far in from the card's sides
constexpr int labelPadding = 12;  // the label's from the highlight's edges

// The label comes back without a parent; the layout it is added to gives it one.
KitLabel* panelLabel(const std::string& shown, double points, std::optional<DynColor> colour,
                     kit::FontWeight weight = kit::FontWeight::regular) {
    auto* label = new KitLabel(shown);
    label->setFont(kit::font(points, weight));
    label->setColour(colour);
    return label;
}

// A setting without a key gives no caps at all, and row() then shows neither caps nor the held
// mark.
std::vector<std::string> hotkeyCaps(const KitContext& ui, const SettingsState& settings, std::string_view key) {
    const std::string accelerator = settings.store().text(hotkeySetting(key));
    return accelerator.empty() ? std::vector<std::string>{} : Hotkey::keycaps(accelerator, ui.t());
}

// A label's row inside a clickable row: 12 in from the highlight, which stands 6 in from the card.
QHBoxLayout* labelRow(QWidget* owner, int spacing = 8) {
    auto* layout = kit::bareRow(owner, spacing);
    // 6 + 12 = 18, the inset that the measuring row and the listening header set directly, so that
    // their texts line up with the rows.
    layout->setContentsMargins(rowInset + labelPadding, 0, rowInset + labelPadding, 0);
    owner->setFixedHeight(rowHeight);
    return layout;
}

// A row that runs its action on a click, lit while highlighted or under the pointer. Its parts take no clicks; a
// screen reader reads it as one item of the menu.
class TrayRow : public QAbstractButton {
public:
    // An empty id makes a row without an anchor or a hover light, as showWindowRow does; it still
    // takes the keyboard and clicks.
    TrayRow(MenuPanelView& view, std::string id, bool highlighted)
        : view_(view), id_(std::move(id)), highlighted_(highlighted) {
        if (!id_.empty()) uiAnchor(this, "tray." + id_);
        kit::takeKeyboardFocus(this);
        kit::followTheme(this);
        kit::readAs(*this, "TrayRow", {.role = QAccessible::MenuItem, .leaf = true});
    }

    // The hover id is empty while the pointer is on no named row, so without the check for an
    // empty id an unnamed row would be lit just then.
    bool lit() const { return highlighted_ || (!id_.empty() && view_.hover() == id_); }

    // Needs the row's layout in place, so labelRow comes first. A part lets the mouse through to
    // the button; otherwise a press on the label would not reach the row.
    void add(QWidget* part) {
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout()->addWidget(part);
    }

    QSize sizeHint() const override { return {MenuPanelView::panelWidth, rowHeight}; }

protected:
    // The pointer may enter the next row before it leaves this one: leaving clears only this row's own highlight.
    void enterEvent(QEnterEvent* event) override {
        QAbstractButton::enterEvent(event);
        if (!id_.empty()) view_.setHover(id_);
    }
    void leaveEvent(QEvent* event) override {
        QAbstractButton::leaveEvent(event);
        if (!id_.empty() && view_.hover() == id_) view_.setHover({});
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // Only the painted highlight is inset: the row itself reaches the card's sides, so the
        // pointer lights it there too.
        const QRectF highlight = QRectF(rect()).adjusted(rowInset, 0, -rowInset, 0);
        if (lit()) kit::fillRounded(painter, highlight, 8, kit::resolve(A::soft, this));
        kit::paintFocusRing(painter, this, highlight, 8);
    }

private:
    MenuPanelView& view_;
    std::string id_;
    // Fixed for the row's life; a change, such as a dictation that starts recording, comes with a
    // new row from the next rebuild.
    bool highlighted_;
};

// The dictation's live pill: the dot and the row's title on a capsule of danger.
class RecordingPill : public QWidget {
public:
    explicit RecordingPill(const std::string& title) {
        kit::followTheme(this);
        auto* layout = kit::bareRow(this, 6);
        layout->setContentsMargins(9, 0, 9, 0);
        layout->addWidget(new ALiveDot(7));
        layout->addWidget(panelLabel(title, 13, A::dangerText, kit::FontWeight::medium));
        setFixedHeight(24);
        // Keeps the capsule as wide as its dot and title, so that the stretch in row() takes the
        // remaining width instead.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        kit::fillRounded(painter, QRectF(rect()), 100, kit::resolve(A::danger.opacity(0.15), this));
    }
};

// A filled circle in the model source's colour.
class SourceDot : public QWidget {
public:
    explicit SourceDot(DynColor colour) : colour_(colour) {
        kit::followTheme(this);
        setFixedSize(8, 8);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kit::resolve(colour_, this));
        painter.drawEllipse(QRectF(rect()));
    }

private:
    DynColor colour_;
};

// A line across the card, in the line token of the moment.
class DividerLine : public QWidget {
public:
    DividerLine() {
        kit::followTheme(this);
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), kit::resolve(MenuPanel::inSkin(A::line, SkinField::line), this));
    }
};

// The holder supplies the space around the line: 6 above, 1 for the line and 6 below make 13 in
// height, with 14 left free at each side.
QWidget* divider() {
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(14, 6, 14, 6);
    layout->addWidget(new DividerLine);
    return holder;
}

// An enabled item of a value row's menu, numbered by its place.
void addEntry(std::vector<AMenuEntry>& entries, std::string title, std::string icon, bool checked,
              std::function<void()> action) {
    AMenuEntry entry;
    // The list's size before the push is the new id: 0 for the first entry, 1 for the second. Ids
    // stay unique within one list as long as entries are only appended here.
    entry.id = int(entries.size());
    entry.title = std::move(title);
    entry.icon = std::move(icon);
    entry.checked = checked;
    entry.action = std::move(action);
    entries.push_back(std::move(entry));
}

// A new layout takes its margins and spacing from the style; both are zeroed so that the rows of a
// block touch each other.
QVBoxLayout* column(QWidget* owner) {
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

}  // namespace

// Hooks up the change signals and then builds the first block at once rather than through
// rebuildSoon, so the card has its rows before anything shows it.
MenuPanelView::MenuPanelView(const InterfaceState& ui, SettingsState& settings, const ModelsState& models,
                             ServiceLinks& links, WorkspaceRoute& workspace, const UpdatesState& updates,
                             std::optional<UsageSample> latest, Actions actions, DictationWatch* dictation,
                             QWidget* parent)
    : QWidget(parent),
      ui_(ui),
      settings_(settings),
      models_(models),
      links_(links),
      workspace_(workspace),
      updates_(updates),
      latest_(std::move(latest)),
      actions_(std::move(actions)) {
    // voiceEntries reaches the speech through this function; unless it is replaced, that is the
    // service's own speech.
    speechOf = [](InterpreterService& service) -> InterpreterSpeech& { return service.speech(); };
    // The card paints its own rounded shape, so the corners outside that shape must stay clear
    // rather than be filled with a background.
    setAttribute(Qt::WA_TranslucentBackground);
    kit::setForeground(this, A::fg);
    kit::followTheme(this);
    setFixedWidth(panelWidth);
    auto* layout = column(this);
    layout->setContentsMargins(0, 6, 0, 6);
    ui_.texts.onChange(this, &MenuPanelView::rebuildSoon);
    onAnyChange(
        this, [this] { rebuildSoon(); }, links_.dictation, updates_.update);
    // Another service has signals of its own, so the watch moves over to it before the rebuild is
    // scheduled; otherwise its later status changes would not reach the card.
    links_.interpreter.onChange(this, [this] {
        watchInterpreter();
        rebuildSoon();
    });
    // The watch may be null: usual() still reads the dictation's phase then, but only when some
    // other change brings a rebuild.
    if (dictation) connect(dictation, &DictationWatch::changed, this, &MenuPanelView::rebuildSoon);
    watchInterpreter();
    rebuild();
}

// Drops the earlier connections before making new ones, so repeated calls leave a single set and a
// service that is no longer linked schedules nothing. Without a service it stops there, and the
// link's own change brings it back here.
void MenuPanelView::watchInterpreter() {
    for (const auto& connection : interpreterWatch_) disconnect(connection);
    interpreterWatch_.clear();
    watched_ = links_.interpreter();
    if (!watched_) return;
    // Status decides which block is built; the other four are values that the rows of the
    // listening block read.
    for (const ObservedSignal* changes :
         {&watched_->status.changes(), &watched_->source.changes(), &watched_->sourceLang.changes(),
          &watched_->targetLang.changes(), &watched_->detectedLang.changes()})
        interpreterWatch_.push_back(connect(changes, &ObservedSignal::changed, this, &MenuPanelView::rebuildSoon));
}

// Moving from the open row to the quit row may deliver quit's enter first: the hover becomes quit,
// and the late leave from open finds another id and clears nothing. All rows are repainted because
// one loses the light as another gains it.
void MenuPanelView::setHover(std::string id) {
    if (hover_ == id) return;
    hover_ = std::move(id);
    for (auto* row : findChildren<QAbstractButton*>()) row->update();
}

// Three signals in one turn of the event loop give one rebuild, as the flag turns away the second
// and third. The view is the timer's context, so a view destroyed in the meantime gets no call.
void MenuPanelView::rebuildSoon() {
    if (rebuildPending_) return;
    rebuildPending_ = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the rebuild, so that a change arriving during it can schedule the next
        // one.
        rebuildPending_ = false;
        rebuild();
    });
}

// The keyboard stays on the row of the same name in the new block, else it goes to the first row.
void MenuPanelView::rebuild() {
    QString focused;
    if (block_) {
        // The name is taken before the old block goes. Focus held outside the block leaves it
        // empty, which focusRow takes as the first row.
        if (QWidget* had = focusWidget(); had && block_->isAncestorOf(had)) focused = had->objectName();
        // deleteLater keeps the old block alive until control returns to the event loop. Hiding it
        // now takes it out of the layout, so the two blocks are not seen together.
        block_->hide();
        block_->deleteLater();
    }
    // These functions belong to the old block's value rows; kept, they would be listed by
    // valueEntries beside the new ones.
    valueRows_.clear();
    InterpreterService* service = links_.interpreter();
    listening_ = service && service->status() == InterpreterService::Status::listening;
    block_ = listening_ ? listening(*service) : usual();
    block_->setParent(this);
    layout()->addWidget(block_);
    // A change of parent leaves a widget hidden, and a row has to be visible to get the keyboard
    // right away.
    block_->show();
    // Event filters sit on the single rows, so each new block needs them again.
    for (QWidget* row : stops()) row->installEventFilter(this);
    // While the card is hidden the choice is left to showEvent, which starts at the first row.
    if (isVisible()) focusRow(focused);
}

// An empty name is ruled out as a match, since it would fit any row that has no name. A row that
// exists in one block only has no successor: when listening ends with the keyboard on the stop
// row, it goes to the quick row.
void MenuPanelView::focusRow(const QString& name) {
    const auto rows = stops();
    const auto same = std::find_if(rows.begin(), rows.end(), [&](QWidget* row) { return row->objectName() == name; });
    if (same != rows.end() && !name.isEmpty()) {
        (*same)->setFocus(Qt::OtherFocusReason);
    } else if (!rows.empty()) {
        rows.front()->setFocus(Qt::OtherFocusReason);
    }
}

// As a menu opens with its first item chosen; the popup hands the keyboard to it as it opens.
void MenuPanelView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    focusRow({});
}

// The order counts: findChildren walks the children in the order they were added, which is top to
// bottom here, and both focusRow and the arrow keys rely on it. Labels, dividers and the measuring
// row take no Tab focus and are left out.
std::vector<QWidget*> MenuPanelView::stops() const {
    std::vector<QWidget*> rows;
    for (QWidget* widget : block_->findChildren<QWidget*>())
        if (widget->focusPolicy() & Qt::TabFocus) rows.push_back(widget);
    return rows;
}

// Up and Down go from row to row and wrap around at the ends, as in a menu; Return and Space act on the row.
bool MenuPanelView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Up && key != Qt::Key_Down) return QWidget::eventFilter(watched, event);
    const auto rows = stops();
    const auto at = std::find(rows.begin(), rows.end(), watched);
    // A row of a replaced block can still get a key before it is deleted. It is not among the
    // current stops, so the key goes on to the row itself.
    if (at == rows.end()) return false;
    const auto count = std::ptrdiff_t(rows.size());
    // Adding count - 1 steps back without a negative left side for the remainder. With 8 rows, Up
    // from row 0 gives (0 + 7) % 8 = 7, and Down from row 7 gives (7 + 1) % 8 = 0.
    const std::ptrdiff_t next = ((at - rows.begin()) + (key == Qt::Key_Down ? 1 : count - 1)) % count;
    rows[std::size_t(next)]->setFocus(key == Qt::Key_Down ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // The key is used up here: QAbstractButton moves the focus on arrow keys by itself and would
    // move it a second time.
    return true;
}

// Runs each value row's function anew, top to bottom, so the lists show the state of this moment;
// the usual block has no value rows and gives an empty result.
std::vector<std::vector<AMenuEntry>> MenuPanelView::valueEntries() const {
    std::vector<std::vector<AMenuEntry>> entries;
    for (const auto& made : valueRows_) entries.push_back(made());
    return entries;
}

void MenuPanelView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    kit::fillRounded(painter, QRectF(rect()), MenuPanel::menuRadius,
                     kit::resolve(MenuPanel::inSkin(A::pop, SkinField::elevated), this));
    kit::strokeRounded(painter, QRectF(rect()), MenuPanel::menuRadius,
                       kit::resolve(MenuPanel::inSkin(A::line, SkinField::line), this), 1);
}

// --- Rows ---

QWidget* MenuPanelView::row(const std::string& id, const std::string& title, std::optional<std::string_view> keys,
                            DynColor colour, std::function<void()> action, bool highlighted, QWidget* label) {
    auto* row = new TrayRow(*this, id, highlighted);
    auto* layout = labelRow(row);
    // A label passed in takes the place of the text only; the title still names the row for a
    // screen reader.
    row->add(label ? label : panelLabel(title, 14, colour));
    layout->addStretch(1);
    // Caps can be non-empty only when keys is set, and that is what allows *keys to be read in the
    // held check.
    const auto caps = keys ? hotkeyCaps(ui_, settings_, *keys) : std::vector<std::string>{};
    // A key another program holds is listed as such, in a word where the row has room: pressing it does nothing here.
    const bool held = !caps.empty() && links_.hotkeyHeld(*keys);
    if (held) row->add(uiAnchor(panelLabel(ui_.t()("hk.heldShort"), 12, A::dangerText), "tray.held." + id));
    if (!caps.empty()) row->add(new AKeys(caps, false, 12));
    // The row is read as one item without its parts, so the name and the shortcut have to be set
    // on the row itself.
    row->setAccessibleName(QString::fromStdString(title));
    QStringList shortcut;
    for (const std::string& cap : caps) shortcut << QString::fromStdString(cap);
    // Caps of Ctrl, Shift and D are read as Ctrl+Shift+D, followed by a comma and the held text
    // when another program has the key. Without caps the description is empty.
    row->setAccessibleDescription(shortcut.join('+') +
                                  (held ? QString::fromStdString(", " + ui_.t()("hk.held")) : QString()));
    // The action must be set, as calling an empty std::function throws; openLoadDetails checks its
    // own action, this does not.
    connect(row, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
    return row;
}

QWidget* MenuPanelView::valueRow(const std::string& title, const std::string& value,
                                 std::function<std::vector<AMenuEntry>()> entries) {
    auto* label = new QWidget;
    auto* inside = kit::bareRow(label, 8);
    inside->setContentsMargins(labelPadding, 0, labelPadding, 0);
    label->setFixedHeight(rowHeight);
    inside->addWidget(panelLabel(title, 14, A::fg));
    inside->addStretch(1);
    inside->addWidget(panelLabel(value + " ▾", 13, A::muted));
    // The menu reads its label's name: the row's title and the value it holds, as a screen reader says them.
    label->setAccessibleName(QString::fromStdString(title + ": " + value));
    // Copied here because the function is moved into the menu further down.
    valueRows_.push_back(entries);
    auto* holder = new QWidget;
    auto* outside = kit::bareRow(holder, 0);
    // The 18 of the other rows in two parts: 6 around the menu and 12 inside its label.
    outside->setContentsMargins(rowInset, 0, rowInset, 0);
    // The menu is given the function, not a finished list, so the entries can reflect the state at
    // the time it asks for them.
    auto* menu = new AMenu(std::move(entries), label, 200);
    // Inside the panel it is an item of the menu that opens a menu of its own.
    kit::readAs(*menu, "TrayValueRow",
                {.role = QAccessible::MenuItem,
                 .state = [](const QWidget&, QAccessible::State& state) { state.hasPopup = true; },
                 .leaf = true});
    menu->setAccessibleName(label->accessibleName());
    outside->addWidget(menu);
    return holder;
}

QWidget* MenuPanelView::loadRow() {
    // Until there is a sample, a plain widget stands in for the row, so there is nothing to click,
    // light up or reach with the arrow keys.
    if (!latest_) {
        auto* measuring = new QWidget;
        // A menu item that cannot be chosen yet.
        kit::readAs(*measuring, "TrayMeasuring",
                    {.role = QAccessible::MenuItem,
                     .state = [](const QWidget&, QAccessible::State& state) { state.disabled = true; },
                     .leaf = true});
        const std::string text = ui_.t()("tray.usageMeasuring");
        measuring->setAccessibleName(QString::fromStdString(text));
        auto* layout = kit::bareRow(measuring, 0);
        layout->setContentsMargins(18, 0, 18, 0);
        measuring->setFixedHeight(rowHeight);
        // Has the same anchor name as the finished load row, so either one is found under it.
        layout->addWidget(uiAnchor(panelLabel(text, 14, A::subtle), "tray.load"));
        return measuring;
    }
    auto* row = new TrayRow(*this, "load", false);
    auto* layout = labelRow(row, 6);
    const std::string summary = UsageTexts::summary(ui_, *latest_);
    row->add(panelLabel(summary, 14, A::fg));
    layout->addStretch(1);
    row->add(panelLabel("\u25B8", 10, A::subtle));
    row->setAccessibleName(QString::fromStdString(summary));
    // Each rebuild makes another row, so the anchor is moved to the current one; the details would
    // otherwise be lined up with a row that is gone.
    loadAnchor_.setView(row);
    connect(row, &QAbstractButton::clicked, this, &MenuPanelView::openLoadDetails);
    return row;
}

// The details line up with the load row where it stands on screen; a row not on screen opens nothing.
void MenuPanelView::openLoadDetails() {
    QWidget* anchor = loadAnchor_.view();
    if (anchor == nullptr || !latest_ || !actions_.toggleLoadDetails) return;
    // The details are placed in screen coordinates, so the row's corner is mapped to them; its
    // size carries over as it is.
    const QRect onScreen(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    actions_.toggleLoadDetails(onScreen, UsageTexts::partLines(ui_, *latest_));
}

// --- The usual block ---

QWidget* MenuPanelView::usual() {
    const Localizer& t = ui_.t();
    auto* block = new QWidget;
    auto* layout = column(block);
    const DictationService* dictation = links_.dictation();
    // No dictation service counts as not recording, which gives the plain label without a
    // highlight.
    const bool recording = dictation && dictation->phase() == DictationService::Phase::recording;
    layout->addWidget(row("quick", t("ws.menuQuick"), "hotkey", A::fg, actions_.quick));
    layout->addWidget(row("grammar", t("ws.menuGrammar"), "grammarHotkey", A::fg, actions_.grammar));
    layout->addWidget(row("dictation", t("ws.page.dictation"), "dictationHotkey", A::fg, actions_.dictation, recording,
                          recording ? new RecordingPill(t("ws.page.dictation")) : nullptr));
    layout->addWidget(row("interpreter", t("ws.page.interpreter"), "interpreterHotkey", A::fg, actions_.interpreter));
    layout->addWidget(divider());
    layout->addWidget(loadRow());
    // The row is there only while an update is known. The constructor watches this value, so the
    // row can come and go while the card is open.
    if (const auto& update = updates_.update())
        layout->addWidget(row("update", t("upd.available", {{"version", update->version}}) + "…", std::nullopt,
                              A::accent, actions_.update));
    layout->addWidget(divider());
    layout->addWidget(row("open", t("ws.menuOpen"), std::nullopt, A::fg, actions_.open));
    layout->addWidget(row("settings", t("ws.menuSettings"), std::nullopt, A::fg, actions_.settings));
    layout->addWidget(row("quit", t("tray.quit"), std::nullopt, A::fg, actions_.quit));
    return block;
}

// --- The listening block ---

QWidget* MenuPanelView::listeningHeader(const InterpreterService& service) {
    // One answer picks both the colour and the name, so the dot and its text cannot disagree.
    const bool cloud = InterpreterModelSource::inCloud(settings_, models_, &service);
    const DynColor colour = cloud ? A::cloud : A::local;
    auto* header = new QWidget;
    auto* layout = kit::bareRow(header, 8);
    layout->setContentsMargins(18, 8, 18, 6);
    layout->addWidget(new APill(APill::Kind::live, ui_.t()("ws.listening")));
    layout->addStretch(1);
    auto* source = new QWidget;
    auto* named = kit::bareRow(source, 6);
    named->addWidget(new SourceDot(colour));
    named->addWidget(panelLabel(CloudSignIn::sourceName(ui_, cloud ? "cloud" : "local"), 13, colour));
    layout->addWidget(source);
    return header;
}

QWidget* MenuPanelView::listening(InterpreterService& service) {
    const Localizer& t = ui_.t();
    auto* block = new QWidget;
    auto* layout = column(block);
    layout->addWidget(listeningHeader(service));

    // A detected language counts only while the source is set to auto. With auto, a detected de
    // and a target of en, the row names German and English; before anything is detected it shows
    // the auto-detect text, and with a source of fr the detected one is ignored.
    const bool detected = service.sourceLang() == "auto" && service.detectedLang();
    const std::string shown = detected ? *service.detectedLang() : service.sourceLang();
    const std::string from = shown == "auto" ? t("ws.autoDetect") : LanguageNames::inInterface(shown, ui_);
    const std::string languages = from + " → " + LanguageNames::inInterface(service.targetLang(), ui_);
    layout->addWidget(row("langs", languages, std::nullopt, A::fg, actions_.interpreter, true));

    // The menus and the stop row run later, when the service may be gone; the pointer is null by
    // then, and the menus come out empty.
    const QPointer<InterpreterService> guarded(&service);
    // Any source other than system is shown as the microphone, whatever device follows the mic:
    // prefix.
    layout->addWidget(
        valueRow(t("ws.whatToTranslate"), t(service.source() == "system" ? "ws.systemSound" : "ws.microphone"),
                 [this, guarded] { return guarded ? sourceEntries(*guarded) : std::vector<AMenuEntry>{}; }));

    const std::string chosen = SpeechVoices::voice(settings_.store().text(SettingsKeys::interpreterTtsVoice));
    const bool extra = InterpreterModels::extraQuality(settings_.store().all());
    // Stays empty when no voice has the chosen id. The label is made as in voiceEntries, so the
    // row and the checked entry read the same.
    std::string voice;
    for (const SpeechVoice& each : SpeechVoices::all())
        if (each.id == chosen) voice = speechVoiceLabel(each, extra);
    layout->addWidget(valueRow(t("ws.voice"), voice, [this, guarded] {
        return guarded ? voiceEntries(*guarded) : std::vector<AMenuEntry>{};
    }));

    layout->addWidget(valueRow(t("ws.viewLabel"), t(InterpreterViews::titleKey(InterpreterViews::current(settings_))),
                               [this] { return viewEntries(); }));
    layout->addWidget(divider());
    layout->addWidget(showWindowRow());
    // The service is told to finish first; the caller's interpreter action follows even if the
    // service no longer exists.
    layout->addWidget(row("stop", t("ws.stop"), "interpreterHotkey", A::dangerText, [guarded, this] {
        if (guarded) guarded->finishAndStop();
        actions_.interpreter();
    }));
    return block;
}

// Brings the interpreter up in the main window. The caps only hint at the main window's own shortcut.
QWidget* MenuPanelView::showWindowRow() {
    // Built by hand because row() takes its caps from a settings key, while this shortcut is a
    // fixed one.
    auto* button = new TrayRow(*this, {}, false);
    auto* layout = labelRow(button);
    button->add(panelLabel(ui_.t()("s.tray.viewWindow"), 14, std::nullopt));
    layout->addStretch(1);
    button->add(new AKeys(Hotkey::keycaps("Ctrl+1", ui_.t()), false, 12));
    button->setAccessibleName(QString::fromStdString(ui_.t()("s.tray.viewWindow")));
    connect(button, &QAbstractButton::clicked, this,
            [this] { InterpreterViews::show(InterpreterViews::Kind::window, settings_, links_, workspace_); });
    return button;
}

std::vector<AMenuEntry> MenuPanelView::sourceEntries(InterpreterService& service) const {
    const QPointer<InterpreterService> guarded(&service);
    // Makes one action per source. Each action keeps its own copy of the name, so it stays valid
    // after this method returns.
    const auto setSource = [guarded](std::string source) {
        return [guarded, source] {
            if (guarded) guarded->setSource(source);
        };
    };
    const std::string& source = service.source();
    std::vector<AMenuEntry> entries;
    addEntry(entries, ui_.t()("ws.systemSound"), "speaker.wave.2", source == "system", setSource("system"));
    // A source of mic:usb checks this entry too, by its prefix, while choosing the entry sets
    // mic:default.
    addEntry(entries, ui_.t()("ws.microphone"), "mic", source.starts_with("mic:"), setSource("mic:default"));
    return entries;
}

// The ids and the extra quality are read from the settings on each call, so the check mark follows
// the voice saved last.
std::vector<AMenuEntry> MenuPanelView::voiceEntries(InterpreterService& service) {
    const std::string chosen = SpeechVoices::voice(settings_.store().text(SettingsKeys::interpreterTtsVoice));
    const bool extra = InterpreterModels::extraQuality(settings_.store().all());
    const QPointer<InterpreterService> guarded(&service);
    const QPointer<MenuPanelView> view(this);
    std::vector<AMenuEntry> entries;
    for (const SpeechVoice& voice : SpeechVoices::all()) {
        addEntry(entries, speechVoiceLabel(voice, extra),
                 voice.name.starts_with("F") ? "figure.stand.dress" : "figure.stand", voice.id == chosen,
                 [&settings = settings_, view, guarded, id = voice.id] {
                     settings.save({{"interpreterTtsVoice", id}});
                     // The voice is saved even if the card or the service has gone by then.
                     // speechOf belongs to the view and needs a service, so this step requires
                     // both.
                     if (view && guarded) view->speechOf(*guarded).syncDuck();
                 });
    }
    return entries;
}

// The actions capture the settings, links and workspace rather than the view, so they need no
// guard for a card that has closed; those three objects must outlive the menu.
std::vector<AMenuEntry> MenuPanelView::viewEntries() const {
    const auto current = InterpreterViews::current(settings_);
    std::vector<AMenuEntry> entries;
    for (const auto kind : InterpreterViews::allKinds) {
        addEntry(entries, ui_.t()(InterpreterViews::titleKey(kind)), InterpreterViews::menuIcon(kind), kind == current,
                 [&settings = settings_, &links = links_, &workspace = workspace_, kind] {
                     InterpreterViews::show(kind, settings, links, workspace);
                 });
    }
    return entries;
}

}  // namespace tolvex
