/*
 * Builds the column of entries beside the settings pages from a small tuple of facts, and replaces
 * the whole column when one of them differs. Text changes, the interpreter link and its status,
 * and the calls setSection() and setNeedsAttention() all end in refresh(), which compares the
 * facts with those last built before it calls rebuild(). Clicks run the other way: they change the
 * WorkspaceRoute and leave the selection alone until setSection() is called. An entry paints from
 * the Look it was made with, so a new look needs a new entry. The save note is not among the facts
 * and is updated in place.
 */
#include "MainWindow/SettingsNav.hpp"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>

#include "InterpreterService/InterpreterService.hpp"
#include "Kit/A/AContainers.hpp"
#include "Kit/A/AIcon.hpp"
#include "Kit/Base/FocusRing.hpp"
#include "Kit/Base/KitAccessible.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Shapes.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "State/InterfaceState.hpp"
#include "State/ServiceLinks.hpp"
#include "State/SettingsState.hpp"
#include "State/WorkspaceRoute.hpp"

namespace tolvex {

namespace {

constexpr double navRadius = 10;
constexpr double navIcon = 16;
constexpr int navTitleLines = 2;

QFont navTitleFont(const SettingsNavItem::Look& look) {
    if (look.kind == SettingsNavItem::Kind::listening) return kit::font(12, kit::FontWeight::semibold);
    return kit::font(13, look.selected ? kit::FontWeight::semibold : kit::FontWeight::regular);
}

// The chevron is added for drawing alone: the accessible name is set from the bare title, so a
// reader does not hear it.
QString navShownTitle(const SettingsNavItem::Look& look) {
    const QString title = QString::fromStdString(look.title);
    return look.kind == SettingsNavItem::Kind::listening ? title + QStringLiteral(" \u203a") : title;
}

// A screen reader hears the sections as the tabs of the settings, the one shown selected.
kit::Reading sectionReading() {
    // The state is worked out at each query from the entry's look. The cast needs no check because
    // the constructor installs this reading on a SettingsNavItem.
    return {.role = QAccessible::PageTab, .state = [](const QWidget& widget, QAccessible::State& state) {
                state.selectable = true;
                state.selected = static_cast<const SettingsNavItem&>(widget).look().selected;
            }};
}

}  // namespace

SettingsNavItem::SettingsNavItem(Look look, QWidget* parent) : QAbstractButton(parent), look_(std::move(look)) {
    // Before anything a reader may see, which would fix the reading.
    if (look_.kind == Kind::section) kit::readAs(*this, "tolvex::SettingsNavSection", sectionReading());
    kit::followTheme(this);
    setCursor(Qt::PointingHandCursor);
    // Stays ahead of the NoFocus below, which must have the last word for an unselected section.
    // NoFocus bars Tab and clicks, but setFocus() still works, and that is how the sidebar's arrow
    // keys reach such an entry.
    kit::takeKeyboardFocus(this);
    // The sections are one stop of the keyboard, on the section shown; the arrows move between them.
    if (look_.kind == Kind::section && !look_.selected) setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QString::fromStdString(look_.title));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Without this flag a layout would not ask for heightForWidth(), and a title wrapped to two
    // lines would be cut to the height of one.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Left padding, mark and gap are summed here for each kind and must match the places where
// paintEvent() draws the icon or dot.
QRectF SettingsNavItem::titleRect(double width) const {
    switch (look_.kind) {
        case Kind::back:
            return {10 + navIcon + 8, 0, std::max(0.0, width - 10 - navIcon - 8 - 10), 32};
        case Kind::listening:
            return {10 + 7 + 8, 0, std::max(0.0, width - 10 - 7 - 8 - 10), 32};
        case Kind::section:
            break;
    }
    // At the usual width of 224 the title runs from 33 to 216. With the attention dot it ends at
    // 200, which leaves a gap of 9 before the dot at 209.
    const double right = width - 8 - (look_.attention ? 9 + 7 : 0);
    const double left = 8 + navIcon + 9;
    // The height of 0 is a placeholder: heightForWidth() uses only the width, and paintEvent()
    // fills the height in from the widget's real size.
    return {left, 4, std::max(0.0, right - left), 0};
}

// Measures with the same font and title rectangle as paintEvent(), so the wrapping counted here is
// the wrapping drawn.
int SettingsNavItem::heightForWidth(int width) const {
    if (look_.kind != Kind::section) return 32;
    const QFontMetricsF metrics(navTitleFont(look_));
    const QRectF frame = titleRect(width);
    // The frame is practically endless in height, so only the width decides where the title wraps.
    const QRectF needed = metrics.boundingRect(QRectF(0, 0, frame.width(), 1e6), Qt::TextWordWrap | Qt::AlignLeading,
                                               navShownTitle(look_));
    // An empty title still counts as one line, and a title that would need three gets room for
    // two.
    const double lines = std::clamp(std::ceil(needed.height() / metrics.lineSpacing()), 1.0, double(navTitleLines));
    // The 8 is the margin of 4 above and below the title. With a line spacing of 17, one line
    // needs 25 and is raised to 32, while two lines need 42.
    return std::max(32, static_cast<int>(std::ceil(lines * metrics.lineSpacing() + 8)));
}

QSize SettingsNavItem::sizeHint() const {
    // The 20 is the left and right margin of 10 each that rebuild() gives the column, so an entry
    // is 224 wide.
    const int width = SettingsNav::fixedWidth - 20;
    return {width, heightForWidth(width)};
}

void SettingsNavItem::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame(rect());
    QRectF title = titleRect(width());
    // A section's title starts at 4 and so loses 4 at both ends; the other kinds start at 0 and
    // use the full height.
    title.setHeight(frame.height() - 2 * title.top());
    switch (look_.kind) {
        case Kind::back:
            kit::fillRounded(painter, frame, navRadius, kit::resolve(A::soft5, this));
            AIcon::paint(painter, QRectF(10, (height() - navIcon) / 2, navIcon, navIcon), "back", 1.8,
                         kit::resolve(A::fg, this));
            painter.setPen(kit::resolve(A::fg, this));
            break;
        case Kind::listening: {
            QColor fill = kit::resolve(A::danger, this);
            fill.setAlphaF(0.12F);
            kit::fillRounded(painter, frame, navRadius, fill);
            painter.setPen(Qt::NoPen);
            painter.setBrush(kit::resolve(A::danger, this));
            painter.drawEllipse(QRectF(10, (height() - 7) / 2.0, 7, 7));
            painter.setPen(kit::resolve(A::dangerText, this));
            break;
        }
        case Kind::section:
            if (look_.selected) kit::fillRounded(painter, frame, navRadius, kit::resolve(A::sel, this));
            AIcon::paint(painter, QRectF(8, (height() - navIcon) / 2, navIcon, navIcon), look_.icon, 1.7,
                         kit::resolve(look_.selected ? A::accent : A::muted, this));
            if (look_.attention) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(kit::resolve(A::warn, this));
                painter.drawEllipse(QRectF(width() - 8 - 7, (height() - 7) / 2.0, 7, 7));
            }
            painter.setPen(kit::resolve(look_.selected ? A::fg : A::muted, this));
            break;
    }
    painter.setFont(navTitleFont(look_));
    painter.drawText(title, Qt::TextWordWrap | Qt::AlignVCenter | Qt::AlignLeading, navShownTitle(look_));
    kit::paintFocusRing(painter, this, frame, navRadius);
}

// Ignoring an event makes Qt pass it to the parent, through the body up to
// SettingsNav::keyPressEvent(), which moves the focus.
void SettingsNavItem::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Home:
        case Qt::Key_End:
            event->ignore();
            return;
        default:
            QAbstractButton::keyPressEvent(event);
    }
}

SettingsNav::SettingsNav(const InterfaceState& ui, const SettingsState& settings, const ServiceLinks& links,
                         WorkspaceRoute& workspace, SettingsSection section, QWidget* parent)
    : QWidget(parent), ui_(ui), settings_(settings), links_(links), workspace_(workspace), section_(section) {
    kit::followTheme(this);
    setFixedWidth(fixedWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape works wherever the keyboard is in the window, not only inside the sidebar.
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &SettingsNav::backToWork);

    ui.texts.onChange(this, &SettingsNav::refresh);
    settings.lastSave.onChange(this, &SettingsNav::showSaved);
    // The link may announce a service already followed. The unique connection then keeps refresh()
    // from being connected twice, which Qt can tell for a member function but not for a lambda.
    const auto follow = [this] {
        if (InterpreterService* service = links_.interpreter())
            service->status.onChange(this, &SettingsNav::refresh, Qt::UniqueConnection);
    };
    links.interpreter.onChange(this, [this, follow] {
        follow();
        refresh();
    });
    // Takes up a service that is already there. The refresh() after it always builds, since built_
    // is still empty and equals no facts.
    follow();
    refresh();
}

void SettingsNav::setSection(SettingsSection section) {
    section_ = section;
    refresh();
}

void SettingsNav::setNeedsAttention(bool attention) {
    attention_ = attention;
    refresh();
}

bool SettingsNav::interpreterListening() const {
    const InterpreterService* service = links_.interpreter();
    return service && service->status() == InterpreterService::Status::listening;
}

// The back row's text is included so that a language change which alters it counts as a change.
// Anything else the entries come to depend on must be added here, or refresh() will not notice it.
SettingsNav::Facts SettingsNav::facts() const {
    return {section_, interpreterListening(), attention_, ui_.t()("ws.backToWork")};
}

void SettingsNav::refresh() {
    if (built_ == facts()) return;
    rebuild();
}

void SettingsNav::keyPressEvent(QKeyEvent* event) {
    // Direct children come in the order they were made, which is top to bottom. Headings and the
    // note are other types and drop out, so neighbours in this list are neighbours on screen.
    const auto entries =
        body_ ? body_->findChildren<SettingsNavItem*>(Qt::FindDirectChildrenOnly) : QList<SettingsNavItem*>{};
    const auto at = entries.indexOf(qobject_cast<SettingsNavItem*>(focusWidget()));
    // -1 means no move. With five entries, Down on index 4 and Up on index 0 both leave it so: the
    // focus does not wrap round.
    qsizetype to = -1;
    switch (event->key()) {
        case Qt::Key_Up:
            to = at > 0 ? at - 1 : -1;
            break;
        case Qt::Key_Down:
            to = at >= 0 && at + 1 < entries.size() ? at + 1 : -1;
            break;
        case Qt::Key_Home:
            to = at >= 0 ? 0 : -1;
            break;
        case Qt::Key_End:
            to = at >= 0 ? entries.size() - 1 : -1;
            break;
        default:
            break;
    }
    // Keys that move nothing go to the base class, which lets them travel on to the parent.
    if (at < 0 || to < 0) return QWidget::keyPressEvent(event);
    entries[to]->setFocus(Qt::OtherFocusReason);
}

void SettingsNav::backToWork() {
    // Does nothing when no settings are open, so the route is not written needlessly.
    if (workspace_.settings()) workspace_.setSettings(std::nullopt);
}

void SettingsNav::rebuild() {
    built_ = facts();
    const auto& t = ui_.t();
    // The keyboard stays on the entry it was on, in the entries made anew.
    const auto* focused = qobject_cast<SettingsNavItem*>(QApplication::focusWidget());
    // Must be read before the old body is hidden, since hiding it takes the focus away. The name
    // outlives the widget and finds its successor below; it stays empty when the focus is
    // elsewhere.
    const QString focusedAnchor = focused && body_ && focused->parent() == body_ ? focused->objectName() : QString();
    // The old entries go a turn later: the click that asked for the change may still be running in one of them.
    if (body_) {
        // Deletion is deferred, so the old body has to leave the layout now or it would share the
        // space with the new one.
        layout()->removeWidget(body_);
        body_->hide();
        body_->deleteLater();
    }
    body_ = new QWidget(this);
    // A reader hears the entries as the settings' own, apart from the controls of the same name in a section.
    body_->setAccessibleName(QString::fromStdString(t("common.settings")));
    layout()->addWidget(body_);
    auto* items = new QVBoxLayout(body_);
    items->setContentsMargins(10, 52, 10, 14);
    items->setSpacing(2);

    auto* back = uiAnchor(new SettingsNavItem({SettingsNavItem::Kind::back, "back", t("ws.backToWork")}, body_),
                          "settings.back");
    connect(back, &QAbstractButton::clicked, this, &SettingsNav::backToWork);
    items->addWidget(back);
    if (interpreterListening()) {
        items->addSpacing(6);
        auto* live = new SettingsNavItem({SettingsNavItem::Kind::listening, {}, t("ws.listeningNow")}, body_);
        connect(live, &QAbstractButton::clicked, this, [this] { workspace_.go(WorkspacePage::interpreter); });
        items->addWidget(live);
    }
    for (const auto group : SettingsSections::allGroups) {
        auto* heading = new QWidget(body_);
        auto* headingColumn = new QVBoxLayout(heading);
        headingColumn->setContentsMargins(10, 16, 10, 6);
        headingColumn->addWidget(new ACap(t("ws.setGroup." + std::string(SettingsSections::rawValue(group))), heading));
        items->addWidget(heading);
        // Entries within a group keep the order of allCases.
        for (const auto section : SettingsSections::allCases) {
            if (SettingsSections::group(section) != group) continue;
            const std::string id(SettingsSections::rawValue(section));
            const bool dot = attention_ && section == SettingsSection::permissions;
            auto* item = uiAnchor(
                new SettingsNavItem({SettingsNavItem::Kind::section, std::string(SettingsSections::icon(section)),
                                     t("ws.set." + id), section == section_, dot},
                                    body_),
                "settings.nav." + id);
            // The dot is only painted, so a screen reader gets the same news as a description.
            if (dot) item->setAccessibleDescription(QString::fromStdString(t("ws.needsAttention")));
            connect(item, &QAbstractButton::clicked, this,
                    [this, section] { workspace_.openSettings(section, std::nullopt); });
            items->addWidget(item);
        }
    }
    items->addStretch(1);
    items->addSpacing(8);
    // The former note dies with the old body; note_ must point to the new one before control
    // returns to the event loop, or showSaved() could touch a deleted label.
    note_ = uiAnchor(new KitLabel({}, body_), "settings.savedNote");
    note_->setFont(kit::font(12));
    note_->setWrapping(true);
    note_->setContentsMargins(10, 10, 10, 10);
    // A new note has no text or colour, and the next save may be long in coming.
    showSaved();
    items->addWidget(note_);
    body_->show();
    if (!focusedAnchor.isEmpty()) {
        // An entry that no longer exists is not found, and the focus is then left where it is.
        if (auto* again = body_->findChild<SettingsNavItem*>(focusedAnchor, Qt::FindDirectChildrenOnly))
            again->setFocus(Qt::OtherFocusReason);
    }
    update();
}

// The note keeps its promise only while the settings are written: after a failed write it says so, in the warning
// colour, until a write succeeds.
void SettingsNav::showSaved() {
    // There is no note until the first rebuild().
    if (!note_) return;
    const bool unsaved = settings_.lastSave().unsaved;
    note_->setText(ui_.t()(unsaved ? "ws.notSavedYet" : "ws.savedAtOnce"));
    note_->setColour(unsaved ? A::warn : A::subtle);
}

void SettingsNav::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kit::resolve(A::sidebarBg, this));
    // A line one pixel wide along the right edge, drawn after the background so that it stays
    // visible.
    painter.fillRect(QRectF(width() - 1, 0, 1, height()), kit::resolve(A::sidebarLine, this));
}

}  // namespace tolvex
