#include "MainWindow/HistoryPalette.hpp"

#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "Kit/A/AChip.hpp"
#include "Kit/A/AContainers.hpp"
#include "Kit/A/AIcon.hpp"
#include "Kit/A/AKeys.hpp"
#include "Kit/Base/FlowLayout.hpp"
#include "Kit/Base/FocusRing.hpp"
#include "Kit/Base/GroundScroll.hpp"
#include "Kit/Base/KitAccessible.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/DS/DSLink.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Shapes.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "MainWindow/HistoryPaletteResults.hpp"
#include "Pages/SessionListLoad.hpp"
#include "State/InterfaceState.hpp"
#include "State/RecordsState.hpp"
#include "State/SettingsState.hpp"
#include "State/WorkspaceRoute.hpp"

namespace tolvex {

namespace {

constexpr double paletteTop = 84;
constexpr int paletteBottom = 16;
constexpr int leastResultsHeight = 120;
constexpr double paletteRadius = 18;
const QColor paletteBackdrop(10, 9, 15, 153);
constexpr int paletteShadowBlur = 40;
constexpr int paletteShadowDrop = 30;

// Where the shadow under a panel at `card` reaches.
QRect paletteShadowBounds(const QRect& card) {
    return card.translated(0, paletteShadowDrop)
        .adjusted(-paletteShadowBlur, -paletteShadowBlur, paletteShadowBlur, paletteShadowBlur)
        .united(card);
}

// What a change of the panel's bottom edge alone changes on the screen: from where its rounded corners begin, or
// higher where the shadow's blur reaches up past them, down to where either shadow ends.
QRect paletteBottomBand(const QRect& before, const QRect& after) {
    const int reach = int(paletteRadius) + std::max(paletteShadowBlur - paletteShadowDrop, 0) + 1;
    const QRect shadows = paletteShadowBounds(before).united(paletteShadowBounds(after));
    return shadows.adjusted(0, std::min(before.bottom(), after.bottom()) - reach - shadows.top(), 0, 0);
}

KitLabel* paletteText(const std::string& text, double points, DynColor colour, QWidget* parent) {
    auto* label = new KitLabel(text, parent);
    label->setFont(kit::font(points));
    label->setColour(colour);
    return label;
}

QWidget* paletteDivider(QWidget* parent) {
    auto* line = new ABar({{1, A::line}}, 1, parent);
    line->setFixedHeight(1);
    return line;
}

// The panel's card: A.pop under a soft shadow, with a line along its inside edge. Every row between its two rounded
// ends is the same, so it is drawn once for its width, colours and the screen's pixel ratio at the least height that
// holds both ends and one such row, and painted at any height from that: the top end, the row repeated, the bottom
// end. A keystroke that changes the results changes the card's height and paints much of it again, drawing nothing.
class PaletteCard : public QWidget {
public:
    explicit PaletteCard(QWidget* parent) : QWidget(parent) {
        kit::followTheme(this);
        // A change of height repaints only the band of its bottom edge (the palette marks it), not the whole card.
        setAttribute(Qt::WA_StaticContents);
    }

    int drawings() const { return drawings_; }

protected:
    void paintEvent(QPaintEvent* event) override {
        const qreal ratio = devicePixelRatioF();
        const int rows = int(std::lround(height() * ratio));
        // The device rows each end takes: the corner's arc, the line inset in it and their antialiasing.
        const int end = int(std::ceil((paletteRadius + 2) * ratio));
        const bool sliced = rows > 2 * end + 1;
        draw(QSize(int(std::lround(width() * ratio)), sliced ? 2 * end + 1 : rows), ratio);
        const QRect area =
            QRectF(QRectF(event->rect()).topLeft() * ratio, QSizeF(event->rect().size()) * ratio).toAlignedRect();
        QPainter painter(this);
        const int across = drawn_.width();
        if (!sliced) {
            paintSlice(painter, QRect(0, 0, across, rows), 0, area);
            return;
        }
        paintSlice(painter, QRect(0, 0, across, end), 0, area);
        paintRows(painter, QRect(0, end, across, rows - 2 * end), area);
        paintSlice(painter, QRect(0, rows - end, across, end), end + 1, area);
    }

private:
    // Draws the card `pixels` in size unless it is drawn so in the colours of now.
    void draw(const QSize& pixels, qreal ratio) {
        const QColor ground = kit::resolve(A::pop, this);
        const QColor edge = kit::resolve(A::line, this);
        if (drawn_.size() == pixels && ground == ground_ && edge == edge_ && ratio == drawn_.devicePixelRatio()) return;
        ground_ = ground;
        edge_ = edge;
        ++drawings_;
        drawn_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        drawn_.setDevicePixelRatio(ratio);
        drawn_.fill(Qt::transparent);
        QPainter painter(&drawn_);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF card(QPointF(), QSizeF(pixels) / ratio);
        kit::fillRounded(painter, card, paletteRadius, ground);
        kit::strokeRounded(painter, card, paletteRadius, edge, 1);
        painter.end();
        QImage middle = drawn_.copy(0, pixels.height() / 2, pixels.width(), 1);
        middle.setDevicePixelRatio(ratio);
        row_ = QPixmap::fromImage(std::move(middle));
    }

    // Paints the device rows `target` of the card, where they meet `area`, from the drawing's rows from `from` on.
    void paintSlice(QPainter& painter, const QRect& target, int from, const QRect& area) const {
        const QRect shown = target.intersected(area);
        if (shown.isEmpty()) return;
        const QRect source(shown.x(), from + shown.y() - target.y(), shown.width(), shown.height());
        const qreal ratio = drawn_.devicePixelRatio();
        painter.drawImage(QRectF(QPointF(shown.topLeft()) / ratio, QSizeF(shown.size()) / ratio), drawn_, source);
    }

    // Paints the device rows `target` of the card, where they meet `area`, each the drawing's middle row: repeated,
    // not stretched, which would cost a scaled drawing of them all.
    void paintRows(QPainter& painter, const QRect& target, const QRect& area) const {
        const QRect shown = target.intersected(area);
        if (shown.isEmpty()) return;
        const qreal ratio = drawn_.devicePixelRatio();
        painter.drawTiledPixmap(QRectF(QPointF(shown.topLeft()) / ratio, QSizeF(shown.size()) / ratio), row_,
                                QPointF(shown.x() / ratio, 0));
    }

    QImage drawn_;
    QPixmap row_;  // the drawing's middle row
    QColor ground_;
    QColor edge_;
    int drawings_ = 0;
};

// A key-cap group and its text, 4 apart; the text is the caller's to write.
QWidget* keyHint(std::vector<std::string> keys, KitLabel*& text, QWidget* parent) {
    auto* hint = new QWidget(parent);
    auto* row = new QHBoxLayout(hint);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(new AKeys(std::move(keys), false, 12, hint));
    text = paletteText({}, 12, A::subtle, hint);
    row->addWidget(text);
    return hint;
}

}  // namespace

double HistoryPalette::centredInWorkArea(double width) { return std::max((width - 232 - panelWidth) / 2 + 232, 16.0); }

HistoryPalette::HistoryPalette(const InterfaceState& ui, const SettingsState& settings, const RecordsState& records,
                               WorkspaceRoute& workspace, QWidget* parent)
    : QWidget(parent),
      ui_(ui),
      settings_(settings),
      records_(records),
      workspace_(workspace),
      panel_(new PaletteCard(this)),
      shadow_(paletteRadius, QColor(0, 0, 0, 140), paletteShadowBlur, QPoint(0, paletteShadowDrop)) {
    kit::followTheme(this);
    setObjectName("ws.palette");
    setFocusPolicy(Qt::StrongFocus);
    // The palette stands over the window as a dialog of its own, named by its title, that Escape closes.
    kit::readAs(staticMetaObject, {.role = QAccessible::Dialog});
    panel_->setFixedWidth(panelWidth);
    auto* column = new QVBoxLayout(panel_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(panel_);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(18, 14, 18, 14);
    headerRow->setSpacing(12);
    auto* icon = new AIcon("search", 20, 1.8, header);
    kit::setForeground(icon, A::subtle);
    headerRow->addWidget(icon);
    query_ = new QLineEdit(header);
    query_->setFrame(false);
    query_->setFont(kit::font(16));
    query_->setStyleSheet("QLineEdit { background: transparent; }");
    kit::followTokenPalette(query_);
    query_->installEventFilter(this);
    // Whoever gives the palette the keyboard gives it to the field: typing searches at once.
    setFocusProxy(query_);
    headerRow->addWidget(query_, 1);
    found_ = paletteText({}, 12, A::subtle, header);
    // Kept to the panel's edge, however wide the count of now.
    found_->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    headerRow->addWidget(found_);
    column->addWidget(header);
    column->addWidget(paletteDivider(panel_));

    chips_ = new QWidget(panel_);
    auto* chipRow = new FlowLayout(6, 6, chips_);
    chipRow->setContentsMargins(14, 12, 14, 4);
    // The keyboard goes from the query through the chips to the settings link.
    QWidget* previous = query_;
    for (const std::string& filter : HistorySearch::filters) {
        auto* chip = new AChip({}, AButtonStyle::Size::m, filter == kind_, false, chips_);
        chip->readAsChoice();
        uiAnchor(chip, "ws.kind." + filter);
        connect(chip, &QAbstractButton::clicked, this, [this, filter] { choose(filter); });
        chipRow->addWidget(chip);
        setTabOrder(previous, chip);
        previous = chip;
        filterChips_.push_back(chip);
    }
    column->addWidget(chips_);

    results_ = new HistoryPaletteResults;
    connect(results_, &HistoryPaletteResults::clicked, this, &HistoryPalette::openHit);
    scroll_ = kit::groundScroll(results_, panel_);
    // The rows out of view wait to be laid out until they are scrolled in.
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int top) { results_->scrolledTo(QRect(0, top, results_->width(), scroll_->viewport()->height())); });
    // Inside the card's edge line, which the results' own ground would cover.
    auto* inside = new QHBoxLayout;
    inside->setContentsMargins(1, 0, 1, 0);
    inside->addWidget(scroll_);
    column->addLayout(inside);
    column->addWidget(paletteDivider(panel_));

    auto* footer = new QWidget(panel_);
    auto* footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(18, 10, 18, 10);
    footerRow->setSpacing(14);
    footerRow->addWidget(keyHint({"↑", "↓"}, pickHint_, footer));
    footerRow->addWidget(keyHint({"↵"}, openHint_, footer));
    auto* here = new QWidget(footer);
    auto* hereRow = new QHBoxLayout(here);
    hereRow->setContentsMargins(0, 0, 0, 0);
    hereRow->setSpacing(0);
    onlyHere_ = paletteText({}, 12, A::subtle, here);
    hereRow->addWidget(onlyHere_);
    setUp_ = uiAnchor(new DSLink({A::accent}, {}, {}, here), "ws.setUp");
    setUp_->setFont(kit::font(12));
    connect(setUp_, &QAbstractButton::clicked, this, [this] {
        close();
        workspace_.openSettings(SettingsSection::privacy, std::nullopt);
    });
    hereRow->addWidget(setUp_);
    footerRow->addWidget(here);
    footerRow->addStretch(1);
    footerRow->addWidget(keyHint({"Esc"}, closeHint_, footer));
    column->addWidget(footer);
    setTabOrder(previous, setUp_);

    connect(query_, &QLineEdit::textChanged, this, [this] {
        select(0);
        search();
    });
    records.historyVersion.onChange(this, &HistoryPalette::search);
    // The saved sessions are read off the main thread, again at each change of them; each read shows as it lands.
    // The searches share the list read, which no keystroke copies.
    sessions_ = new SessionListLoad(
        ui, settings, records,
        [this](const SessionListLoad::Loaded& loaded) {
            sessionList_ = std::make_shared<const std::vector<InterpreterSessionSummary>>(loaded.sessions);
            search();
        },
        this);
    // A language switch relabels what is shown at once; the words of the hits come with the next search.
    ui.texts.onChange(this, [this] {
        writeTexts();
        refresh();
        search();
    });
    writeTexts();
    search();
    refresh();
}

void HistoryPalette::writeTexts() {
    const Localizer& t = ui_.t();
    setAccessibleName(QString::fromStdString(t("ws.page.history")));
    query_->setPlaceholderText(QString::fromStdString(t("ws.searchHistory")));
    query_->setAccessibleName(QString::fromStdString(t("ws.searchHistory")));
    pickHint_->setText(t("ws.pick"));
    openHint_->setText(t("ws.openIt"));
    onlyHere_->setText(t("ws.onlyHere") + " · ");
    setUp_->setTitle(t("ws.setUp"));
    closeHint_->setText(t("ws.closeIt"));
}

QRect HistoryPalette::card() const { return panel_->geometry(); }

int HistoryPalette::cardDrawingsForTesting() const { return static_cast<const PaletteCard*>(panel_)->drawings(); }

// The results take the height of their rows up to `resultsHeight`, and no more than leaves the panel ending
// `paletteBottom` above the window's bottom (a few rows at least, however low the window).
// The panel's measures as they are now: its column keeps those of its nested rows (the scroll area's among them)
// until each of them is told they changed.
QSize HistoryPalette::panelHint() const {
    for (int i = 0; QLayoutItem* item = panel_->layout()->itemAt(i); ++i) item->invalidate();
    return panel_->sizeHint();
}

void HistoryPalette::place() {
    const QRect before = panel_->geometry();
    const int others = panelHint().height() - scroll_->height();
    const int room = std::max(height() - int(paletteTop) - paletteBottom - others, leastResultsHeight);
    const int content = results_->sizeHint().height();
    const int shown = std::min({resultsHeight, room, content});
    // The scroll area shows its bar when the results cannot be squeezed into its height, as it would by itself on a
    // later turn; it then gives them its width and that height or the least they take, and only then are they laid
    // out, at once. The panel takes its new height before its own layout runs. Laid out in the sizes they pass
    // through, the rows, header and footer would all be moved, shaped and painted more than once.
    const int least = results_->minimumSizeHint().height();
    results_->layout()->setEnabled(false);
    scroll_->setVerticalScrollBarPolicy(least > shown ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    scroll_->setFixedHeight(shown);
    results_->layout()->setEnabled(true);
    const int across = scroll_->maximumViewportSize().width();
    results_->layOut({across, std::max(least, shown)}, QRect(0, scroll_->verticalScrollBar()->value(), across, shown));
    panel_->resize(panelHint());
    panel_->layout()->activate();
    panel_->move(int(std::lround(centredInWorkArea(width()))), int(paletteTop));
    // The shadow is painted here, not by the panel: where it fell before must be painted again too.
    const QRect after = panel_->geometry();
    if (after == before) return;
    if (after.topLeft() == before.topLeft() && after.width() == before.width())
        update(paletteBottomBand(before, after));
    else
        update(paletteShadowBounds(before).united(paletteShadowBounds(after)));
}

// The search folds and looks through every kept text, which may be long, and words the hits it lists: a worker does
// it, with what it reads of the state taken now. What is shown stays until its hits land, which take a moment only.
// The worker also measures and elides the hits' titles for each width the rows' titles took, which the main thread
// would otherwise shape three times each.
void HistoryPalette::search() {
    search_.start(
        [&history = records_.history(), sessions = sessionList_,
         reading = HistorySearch::Matches::Reading::of(ui_, settings_, records_, query_->text().toStdString()),
         look = results_->titleLook()](std::stop_token stop) {
            // A newer keystroke's search stops this one: on a busy machine it would take its time.
            Found found{HistorySearch::Matches(history, *sessions, reading, shownOfAKind, stop), {}};
            if (look.widths.empty()) return found;
            for (const std::string& title : found.matches.titles()) {
                if (stop.stop_requested()) break;
                found.fits.try_emplace(title, MarkedText::fit(title, look.font, look.widths));
            }
            return found;
        },
        [this](Found found) {
            matches_ = std::move(found.matches);
            fits_ = std::move(found.fits);
            refresh();
        });
}

void HistoryPalette::refresh() {
    const Localizer& t = ui_.t();
    const std::string query = query_->text().toStdString();
    flat_.clear();
    const std::vector<HistorySearch::Group> groups =
        matches_ ? matches_->groups(workspace_, kind_) : std::vector<HistorySearch::Group>{};
    for (const auto& group : groups) flat_.insert(flat_.end(), group.hits.begin(), group.hits.end());
    const std::string found = t("ws.found", {{"n", std::to_string(flat_.size())}});
    if (found != found_->text()) {
        found_->setText(found);
        // The count keeps the widest width it took: each narrower count would widen the query field, which would be
        // laid out and painted again for it.
        found_->setMinimumWidth(std::max(found_->minimumWidth(), found_->sizeHint().width()));
    }
    for (std::size_t i = 0; i < filterChips_.size(); ++i) {
        const std::string& filter = HistorySearch::filters[i];
        const int count = matches_ ? matches_->count(filter) : 0;
        const bool chosen = filter == kind_;
        const std::string title = t("ws.kindFilter." + filter) + " " + std::to_string(count);
        if (title != filterChips_[i]->label().title) filterChips_[i]->setLabel({{}, title});
        filterChips_[i]->setSelected(chosen);
        filterChips_[i]->setGhost(count == 0 && !chosen);
    }
    // Before the first search lands there is nothing to say yet.
    const bool sayNone = flat_.empty() && matches_;
    results_->list(groups, selected_, t,
                   sayNone ? t(query.empty() ? "ws.historyEmpty" : "ws.nothingFound") : std::string(), fits_);
    // The header (its count of hits), the chips and the results are laid out now, then the panel goes around them:
    // left to the event loop, any of them would lay the panel out, resize and paint it once more on a later turn.
    found_->parentWidget()->layout()->activate();
    chips_->layout()->activate();
    place();
}

void HistoryPalette::choose(const std::string& kind) {
    kind_ = kind;
    selected_ = 0;
    refresh();
}

void HistoryPalette::select(int index) {
    if (index == selected_) return;
    selected_ = index;
    results_->select(index);
}

void HistoryPalette::openHit(std::size_t index) {
    if (index >= flat_.size()) return;
    const HistoryHit hit = flat_[index];
    hit.open();
    close();
}

void HistoryPalette::close() { workspace_.setPaletteOpen(false); }

bool HistoryPalette::handleKey(int key) {
    switch (key) {
        case Qt::Key_Down:
            select(std::min(selected_ + 1, std::max(int(flat_.size()) - 1, 0)));
            return true;
        case Qt::Key_Up:
            select(std::max(selected_ - 1, 0));
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (selected_ >= 0 && std::size_t(selected_) < flat_.size()) openHit(std::size_t(selected_));
            return true;
        case Qt::Key_Escape:
            close();
            return true;
        default:
            return false;
    }
}

bool HistoryPalette::eventFilter(QObject* watched, QEvent* event) {
    if (watched == query_ && event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent*>(event)->key()))
        return true;
    return QWidget::eventFilter(watched, event);
}

void HistoryPalette::keyPressEvent(QKeyEvent* event) {
    if (!handleKey(event->key())) QWidget::keyPressEvent(event);
}

void HistoryPalette::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    query_->setFocus();
}

void HistoryPalette::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void HistoryPalette::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(event->rect(), paletteBackdrop);
    shadow_.paint(painter, panel_->geometry(), event->rect());
}

void HistoryPalette::mousePressEvent(QMouseEvent* event) {
    if (!card().contains(event->position().toPoint())) close();
}

}  // namespace tolvex
