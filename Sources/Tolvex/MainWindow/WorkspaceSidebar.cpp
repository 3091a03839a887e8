/*
 * Builds and draws the window's left column from a snapshot of facts. Signals from the route, the
 * records, the texts and the interpreter lead to a comparison of fresh facts with those last built
 * from, and a difference replaces the whole body widget. Each item keeps the look it was made
 * with, so a new selection or live state means new items, not updated ones. Clicks and shortcuts
 * act on the route, whose change signal leads back to the comparison. Changes that the facts may
 * not show clear the snapshot first, which forces a rebuild.
 */
#include "MainWindow/WorkspaceSidebar.hpp"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "InterpreterService/InterpreterService.hpp"
#include "Kit/A/AContainers.hpp"
#include "Kit/A/AIcon.hpp"
#include "Kit/A/AIconButton.hpp"
#include "Kit/A/AKeys.hpp"
#include "Kit/Base/KitAccessible.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Popups/ToolTip.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Shapes.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "PageKit/RecentItems.hpp"
#include "Pages/SessionListLoad.hpp"
#include "State/InterfaceState.hpp"
#include "State/RecordsState.hpp"
#include "State/ServiceLinks.hpp"
#include "State/SettingsState.hpp"
#include "State/WorkspaceRoute.hpp"

namespace tolvex {

namespace {

constexpr std::size_t recentLimit = 4;

// A raw value of "history" gives the key "ws.page.history".
std::string pageTitleKey(WorkspacePage page) { return "ws.page." + std::string(WorkspacePages::rawValue(page)); }

QVBoxLayout* column(QWidget* owner, QMargins margins, int spacing) {
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(margins);
    layout->setSpacing(spacing);
    return layout;
}

// A screen reader hears the task pages as the tabs of the window, the one shown selected.
kit::Reading pageItemReading() {
    // The cast holds because only SidebarItem's constructor installs this reading, and on its own
    // item.
    return {.role = QAccessible::PageTab, .state = [](const QWidget& widget, QAccessible::State& state) {
                state.selectable = true;
                state.selected = static_cast<const SidebarItem&>(widget).look().selected;
            }};
}

}  // namespace

SidebarItem::SidebarItem(Look look, QWidget* parent) : QAbstractButton(parent), look_(std::move(look)) {
    // Before anything a reader may see, which would fix the reading.
    if (look_.page) kit::readAs(*this, "tolvex::SidebarPageItem", pageItemReading());
    kit::followTheme(this);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QString::fromStdString(look_.title));
    setCheckable(false);
    if (look_.rail) kit::setToolTip(this, look_.title);
    if (look_.search) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(10, 0, 10, 0);
        // The stretch pushes the key caps to the far end; the title is painted, not laid out, so
        // the layout knows nothing of it.
        row->addStretch(1);
        keys_ = new AKeys({"Ctrl", "K"}, false, 12, this);
        // The caps are a child lying over the button, so they let the mouse through and a click on
        // them still presses the entry.
        keys_->setAttribute(Qt::WA_TransparentForMouseEvents);
        kit::setForeground(keys_, A::muted);
        row->addWidget(keys_);
    }
}

// The 24 is the full column's two side margins of 12, so a row asks for 232 - 24 = 208.
QSize SidebarItem::sizeHint() const { return look_.rail ? QSize(44, 40) : QSize(WorkspaceSidebar::fullWidth - 24, 32); }

void SidebarItem::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame(rect());
    if (look_.search) kit::fillRounded(painter, frame, 10, kit::resolve(A::soft5, this));
    if (look_.selected) kit::fillRounded(painter, frame, look_.rail ? 12 : 10, kit::resolve(A::sel, this));
    // The settings item is known by its icon name: selected, it takes the foreground colour where
    // a page takes the accent.
    const bool settingsLike = look_.icon == "gear";
    const DynColor iconColour = look_.selected ? (settingsLike ? A::fg : A::accent) : A::muted;
    const DynColor liveColour = look_.liveMuted ? A::muted : A::dangerText;
    if (look_.rail) {
        // In a 44 × 40 target the centre is (22, 20), so the 18-point icon starts at (13, 11) and
        // the live dot below spans 31 to 38, 6 short of the right edge.
        AIcon::paint(painter, QRectF(frame.center() - QPointF(9, 9), QSizeF(18, 18)), look_.icon, 1.7,
                     kit::resolve(iconColour, this));
        if (look_.live) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(kit::resolve(liveColour, this));
            painter.drawEllipse(QRectF(frame.right() - 6 - 7, 6, 7, 7));
        }
        return;
    }
    const double iconSize = look_.search ? 16 : 17;
    AIcon::paint(painter, QRectF(10, (height() - iconSize) / 2, iconSize, iconSize), look_.icon,
                 look_.search ? 1.8 : 1.7, kit::resolve(iconColour, this));
    if (look_.live) {
        // The font is set before measuring, since the painter's metrics follow its current font.
        // The mark is then placed from the right: in a row 208 wide, a text 50 wide runs from 148
        // to 198 and its dot from 136 to 143.
        painter.setFont(liveFont());
        const QString live = QString::fromStdString(look_.liveText);
        const double liveWidth = painter.fontMetrics().horizontalAdvance(live);
        const double right = width() - 10;
        painter.setPen(kit::resolve(liveColour, this));
        painter.drawText(QRectF(right - liveWidth, 0, liveWidth, height()), Qt::AlignVCenter, live);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kit::resolve(liveColour, this));
        painter.drawEllipse(QRectF(right - liveWidth - 5 - 7, (height() - 7) / 2.0, 7, 7));
    }
    painter.setFont(titleFont());
    painter.setPen(kit::resolve(look_.selected ? A::fg : A::muted, this));
    const QRectF room = titleRoom();
    const QString title = painter.fontMetrics().elidedText(QString::fromStdString(look_.title), Qt::ElideRight,
                                                           static_cast<int>(room.width()));
    painter.drawText(room, Qt::AlignVCenter | Qt::AlignLeading, title);
}

QFont SidebarItem::titleFont() const {
    return kit::font(look_.search ? 13 : 14, look_.selected ? kit::FontWeight::semibold : kit::FontWeight::regular);
}

QFont SidebarItem::liveFont() { return kit::font(12, kit::FontWeight::medium); }

// The title runs from after the icon to the live mark, or to the key caps of the search entry.
QRectF SidebarItem::titleRoom() const {
    // The sums mirror paintEvent and have to change with it. With a live text 50 wide in a row of
    // 208, the title ends at 198 - 66 = 132, which is 4 before the dot.
    double right = width() - 10;
    if (look_.live) {
        right -= QFontMetricsF(liveFont()).horizontalAdvance(QString::fromStdString(look_.liveText)) + 5 + 7 + 4;
    }
    // `isHidden` tells only of an explicit hide, so the caps count even before the window is first
    // shown, when `isVisible` would be false.
    if (keys_ && !keys_->isHidden()) right = keys_->geometry().left() - 8;
    const double left = 10 + (look_.search ? 16 : 17) + 10;
    // A row too narrow for its parts gives a width of zero, not a negative one.
    return {left, 0, std::max(0.0, right - left), double(height())};
}

// The search entry's key caps give way to a title that needs their room; Ctrl+K works all the same.
void SidebarItem::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    if (!keys_) return;
    // titleRoom can't be asked here, because its answer depends on whether the caps are hidden,
    // which is being decided. The caps' size hint serves instead: at 208 wide with caps of 50, the
    // title has 208 - 10 - 50 - 8 - 36 = 104, and a wider one hides them.
    const double room = width() - 10 - keys_->sizeHint().width() - 8 - (10 + 16 + 10);
    keys_->setVisible(QFontMetricsF(titleFont()).horizontalAdvance(QString::fromStdString(look_.title)) <= room);
}

bool SidebarItem::isTitleElided() const {
    if (look_.rail) return false;
    const QString title = QString::fromStdString(look_.title);
    // Repeats the elision of paintEvent with the same font and the same whole-point width, so the
    // answer matches what is drawn.
    return QFontMetrics(titleFont()).elidedText(title, Qt::ElideRight, static_cast<int>(titleRoom().width())) != title;
}

WorkspaceSidebar::WorkspaceSidebar(const InterfaceState& ui, const SettingsState& settings, const RecordsState& records,
                                   const ServiceLinks& links, WorkspaceRoute& workspace, QWidget* parent)
    : QWidget(parent), ui_(ui), settings_(settings), records_(records), links_(links), workspace_(workspace) {
    kit::followTheme(this);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setAccessibleName(QString::fromStdString(ui.t()("ws.sections")));

    // The keys belong to the sidebar, not to one of its forms, so they work whichever form is shown.
    const auto key = [this](QKeySequence keys, auto action) {
        // A QShortcut answers by default anywhere in its parent's window, so the focus need not be
        // in the sidebar.
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    key(QKeySequence(Qt::CTRL | Qt::Key_K), [this] { workspace_.setPaletteOpen(true); });
    key(QKeySequence(Qt::CTRL | Qt::Key_Comma), [this] { openSettings(); });
    key(QKeySequence(Qt::Key_F9), [this] { workspace_.toggleSidebar(); });

    connect(&workspace, &WorkspaceRoute::changed, this, &WorkspaceSidebar::refresh);
    // An empty snapshot equals no facts, so the refresh is sure to rebuild. A plain refresh could
    // miss a landed session list, because the sessions counter does not move when the read lands,
    // and could miss texts other than the one among the facts.
    const auto renew = [this] {
        setAccessibleName(QString::fromStdString(ui_.t()("ws.sections")));
        built_.reset();
        refresh();
    };
    ui.texts.onChange(this, renew);
    records.historyVersion.onChange(this, renew);
    // The session folder can hold thousands: the recents take the newest few from a read off the main thread, shown
    // when it lands (it reads again on every change of the sessions counter).
    recentSessions_ = new SessionListLoad(
        ui, settings, records, [renew](const SessionListLoad::Loaded&) { renew(); }, this, recentLimit);
    // Runs once at the start and again whenever the interpreter link changes. UniqueConnection
    // keeps a service met twice from being connected twice; it works only with a member function
    // as the slot, so a lambda can't take its place.
    const auto follow = [this] {
        if (InterpreterService* service = links_.interpreter())
            for (const ObservedSignal* changes : {&service->status.changes(), &service->inputMuted.changes()})
                connect(changes, &ObservedSignal::changed, this, &WorkspaceSidebar::refresh, Qt::UniqueConnection);
    };
    links.interpreter.onChange(this, [this, follow] {
        follow();
        refresh();
    });
    follow();
    // The first build comes last, because buildRecent reads `recentSessions_`, which has to be set
    // by then.
    refresh();
}

// No interpreter service counts as not live.
bool WorkspaceSidebar::interpreterLive() const {
    const InterpreterService* service = links_.interpreter();
    return service && service->status() == InterpreterService::Status::listening;
}

// The live check comes first: it proves the service pointer is not null before it is followed. An
// interpreter that is not listening is therefore never reported as muted.
bool WorkspaceSidebar::interpreterMuted() const { return interpreterLive() && links_.interpreter()->inputMuted(); }

WorkspaceSidebar::Facts WorkspaceSidebar::facts() const {
    const WorkspaceRoute& route = workspace_;
    // The order has to match the Facts tuple; its three bools (folded, live, muted) and two
    // counters would swap without a compile error. The closing text makes the facts differ when a
    // change of language changes that heading.
    return {route.sidebarCollapsed(),   route.page(),        route.settings(),
            interpreterLive(),          interpreterMuted(),  records_.historyVersion(),
            records_.sessionsVersion(), ui_.t()("ws.recent")};
}

void WorkspaceSidebar::refresh() {
    // Signals that alter none of the facts stop here, so the items and their keyboard focus stay
    // as they are.
    if (built_ == facts()) return;
    rebuild();
}

void WorkspaceSidebar::rebuild() {
    built_ = facts();
    // The old form goes a turn later: the click that asked for the change may still be running in one of its items.
    if (body_) {
        layout()->removeWidget(body_);
        body_->hide();
        body_->deleteLater();
    }
    body_ = new QWidget(this);
    layout()->addWidget(body_);
    const bool rail = workspace_.sidebarCollapsed();
    // The width is fixed again on each rebuild, since folding switches between 232 and 80.
    setFixedWidth(rail ? railWidth : fullWidth);
    if (rail)
        buildRail();
    else
        buildFull();
    // A child made after its parent became visible is not shown along with it, so the new body is
    // shown here.
    body_->show();
    update();
}

void WorkspaceSidebar::buildFull() {
    // The fold control sits 10 from the top, at the right over the 52-point strip above the items.
    auto* items = column(body_, QMargins(12, 10, 12, 14), 2);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addStretch(1);
    QAbstractButton* fold = foldButton();
    top->addWidget(fold);
    items->addLayout(top);
    // The layout's own spacing is taken off as well, so that the search entry starts 52 from the
    // top: with a control 30 high the gap is 52 - 10 - 30 - 2 = 10.
    items->addSpacing(52 - 10 - fold->sizeHint().height() - items->spacing());
    const std::string history = ui_.t()("ws.page.history");
    // The look is filled by position: selected, live and rail are false, the live text is empty,
    // and the closing true marks the search entry.
    auto* search = uiAnchor(new SidebarItem({"search", history, false, false, false, {}, true}, body_), "ws.search");
    kit::setToolTip(search, ui_.t()("ws.searchHelp"));
    connect(search, &QAbstractButton::clicked, this, [this] { workspace_.setPaletteOpen(true); });
    items->addWidget(search);
    items->addSpacing(10);
    for (const WorkspacePage page : WorkspacePages::tasks) items->addWidget(pageItem(page, false));
    buildRecent(items);
    // The stretch takes the spare height and keeps the settings item at the bottom.
    items->addStretch(1);
    items->addSpacing(6);
    items->addWidget(settingsItem(false));
}

void WorkspaceSidebar::buildRail() {
    auto* items = column(body_, QMargins(0, 52, 0, 14), 6);
    items->setAlignment(Qt::AlignHCenter);
    QAbstractButton* fold = foldButton();
    // foldButton returns a button without a parent, so the body takes ownership here; in the full
    // form, adding the nested layout does that.
    fold->setParent(body_);
    items->addWidget(fold, 0, Qt::AlignHCenter);
    items->addSpacing(6);
    const std::string history = ui_.t()("ws.page.history");
    // The search flag stays false in the rail, so this item gets no key caps and is drawn as a
    // plain icon.
    auto* search = uiAnchor(new SidebarItem({"search", history, false, false, true}, body_), "ws.search");
    connect(search, &QAbstractButton::clicked, this, [this] { workspace_.setPaletteOpen(true); });
    items->addWidget(search, 0, Qt::AlignHCenter);
    for (const WorkspacePage page : WorkspacePages::tasks) items->addWidget(pageItem(page, true), 0, Qt::AlignHCenter);
    items->addStretch(1);
    items->addWidget(settingsItem(true), 0, Qt::AlignHCenter);
}

void WorkspaceSidebar::buildRecent(QVBoxLayout* items) {
    // Until the first read lands there are no sessions, and an empty list stands in for them; the
    // landing renews the sidebar.
    const auto& sessions = recentSessions_->loaded();
    const std::vector<RecentItem> recent = RecentItems::of(
        settings_, records_, sessions ? sessions->sessions : std::vector<InterpreterSessionSummary>{}, recentLimit);
    // With nothing recent, the heading and the link to the whole history are left out too.
    if (recent.empty()) return;
    auto* heading = new QWidget(body_);
    column(heading, QMargins(10, 16, 10, 6), 0)->addWidget(new ACap(ui_.t()("ws.recent"), heading));
    items->addWidget(heading);
    for (const RecentItem& item : recent) {
        auto* row = uiAnchor(new QPushButton(body_), "ws.recent." + item.id);
        row->setFlat(true);
        row->setFixedHeight(32);
        // The button has no text of its own, as its title is a child label, so its accessible name
        // is set by hand.
        row->setAccessibleName(QString::fromStdString(item.title));
        kit::setToolTip(row, item.title);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(10, 0, 10, 0);
        line->setSpacing(10);
        auto* icon = new AIcon(item.icon, 14, 1.8, row);
        auto* title = new KitLabel(item.title, row);
        title->setFont(kit::font(13));
        // Ignored lets the label be narrower than its text, so a long title can't widen the row
        // past the column.
        title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        for (QWidget* part : {static_cast<QWidget*>(icon), static_cast<QWidget*>(title)}) {
            part->setAttribute(Qt::WA_TransparentForMouseEvents);
            kit::setForeground(part, A::muted);
        }
        line->addWidget(icon);
        line->addWidget(title, 1);
        // The item is captured by copy, because `recent` is gone by the time of a click.
        connect(row, &QPushButton::clicked, this, [this, item] { item.open(workspace_); });
        items->addWidget(row);
    }
    auto* all = uiAnchor(new QPushButton(body_), "ws.allHistory");
    all->setFlat(true);
    auto* allText = new KitLabel(ui_.t()("ws.allHistory") + " \u203A", all);
    allText->setFont(kit::font(12));
    allText->setColour(A::accent);
    allText->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* allRow = new QHBoxLayout(all);
    allRow->setContentsMargins(10, 6, 10, 6);
    allRow->addWidget(allText);
    // A push button's size hint comes from its own text and icon, not from a layout inside it, so
    // the size is taken from the layout.
    all->setFixedSize(allRow->sizeHint());
    connect(all, &QPushButton::clicked, this, [this] { workspace_.setPaletteOpen(true); });
    items->addWidget(all, 0, Qt::AlignLeading);
}

QAbstractButton* WorkspaceSidebar::foldButton() {
    auto* fold = uiAnchor(new AIconButton("sidebar", 16, AIconButtonStyle{30, true, false}), "ws.sidebarToggle");
    // The text names what a click will do, not the present form: folded, it offers to show the
    // menu.
    const std::string text = ui_.t()(workspace_.sidebarCollapsed() ? "ws.showMenu" : "ws.hideMenu");
    kit::setToolTip(fold, text);
    fold->setAccessibleName(QString::fromStdString(text));
    connect(fold, &QAbstractButton::clicked, this, [this] { workspace_.toggleSidebar(); });
    return fold;
}

SidebarItem* WorkspaceSidebar::pageItem(WorkspacePage page, bool rail) {
    const WorkspaceRoute& route = workspace_;
    // The route still has a page while the settings are open, so the settings are checked first;
    // otherwise the page and the settings item would both look selected.
    const bool selected = !route.settings() && route.page() == page;
    const bool live = page == WorkspacePage::interpreter && interpreterLive();
    const bool muted = live && interpreterMuted();
    // The live text is filled in for each page, but it is drawn only for a live item in the full
    // column.
    auto* item = new SidebarItem({std::string(WorkspacePages::icon(page)), ui_.t()(pageTitleKey(page)), selected, live,
                                  rail, ui_.t()(muted ? "ws.notListening" : "ws.listening"), false, muted, true},
                                 body_);
    uiAnchor(item, "ws.nav." + std::string(WorkspacePages::rawValue(page)));
    connect(item, &QAbstractButton::clicked, this, [this, page] { workspace_.go(page); });
    return item;
}

SidebarItem* WorkspaceSidebar::settingsItem(bool rail) {
    const bool selected = workspace_.settings().has_value();
    auto* item =
        uiAnchor(new SidebarItem({"gear", ui_.t()("common.settings"), selected, false, rail}, body_), "main.settings");
    connect(item, &QAbstractButton::clicked, this, &WorkspaceSidebar::openSettings);
    return item;
}

void WorkspaceSidebar::openSettings() {
    WorkspaceRoute& route = workspace_;
    // With the settings already open, their present section is passed again, so the shortcut does
    // not jump away from it; otherwise they open at translate.
    route.openSettings(route.settings().value_or(SettingsSection::translate), std::nullopt);
}

void WorkspaceSidebar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kit::resolve(A::sidebarBg, this));
    // The dividing line is drawn over the fill, in the last point of the width: at 232 wide it
    // starts at 231.
    painter.fillRect(QRectF(width() - 1, 0, 1, height()), kit::resolve(A::sidebarLine, this));
}

}  // namespace tolvex
