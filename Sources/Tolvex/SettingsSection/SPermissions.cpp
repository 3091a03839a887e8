/*
 * Draws the desktop's permissions as rows of pills and buttons from one permission record, and is
 * laid out again whenever that record says it changed. A press acts outwards (it asks the desktop,
 * opens a pane or starts a check) and then leaves it to the record to bring the new state back to
 * the page. The microphone request takes a longer way: it runs on a worker, and its answer returns
 * through the main queue, where it is dropped if the page is gone.
 */
#include "SettingsSection/SPermissions.hpp"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QTextCursor>
#include <QVBoxLayout>

#include <utility>

#include "Concurrency/DroppedTasks.hpp"
#include "Concurrency/MainQueue.hpp"
#include "Kit/A/AButton.hpp"
#include "Kit/A/AContainers.hpp"
#include "Kit/A/Spinner.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "Kit/Text/KitText.hpp"
#include "SettingsSection/SNote.hpp"
#include "State/InterfaceState.hpp"
#include "State/PermissionsStatus.hpp"

namespace tolvex {

namespace {

constexpr int permissionItemGap = 10;
constexpr int checkLabelGap = 6;
constexpr double checkSpinnerSize = 11;

// "s.pe.imOffTitle" in bold, a space, then "s.pe.imOffText", as one text across the strip.
KitText* keyboardOffText(const Localizer& t) {
    // Both strings are looked up now and stored in the writer, which therefore no longer needs
    // `t`; the colour is asked for on each run of the writer.
    auto* text = new KitText;
    text->setTextFont(kit::font(13));
    text->setLineSpacing(3);
    text->setWriter([title = t("s.pe.imOffTitle"), body = t("s.pe.imOffText")](
                        QTextCursor& cursor, const std::function<QColor(const DynColor&)>& colour) {
        QTextCharFormat format;
        format.setForeground(colour(A::fg));
        format.setFontWeight(QFont::Bold);
        cursor.insertText(QString::fromStdString(title), format);
        // The same format goes on with only its weight changed, so the body keeps the title's
        // colour.
        format.setFontWeight(QFont::Normal);
        cursor.insertText(" " + QString::fromStdString(body), format);
    });
    return text;
}

}  // namespace

SPermissions::SPermissions(InterfaceState& ui, SettingsDraft& draft, OpenSubpage open, PermissionsStatus& permissions,
                           std::function<void()> requestTrust, QWidget* parent)
    : SPage(ui, draft, std::move(open), parent), permissions_(permissions), requestTrust_(std::move(requestTrust)) {
    connect(&permissions, &PermissionsStatus::changed, this, &SPermissions::scheduleBuild);
    // The user may have granted something elsewhere while the app was in the background.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState now) {
        if (now == Qt::ApplicationActive) permissions_.refresh();
    });
    // Comes last, since `build` reads `permissions_`, which the base constructor could not have
    // set yet.
    buildNow();
}

// Hands the task over instead of destroying it with the page, as its request may still be waiting
// for the user. `alive_` goes with the members right after, which is what tells a late answer that
// the page no longer exists.
SPermissions::~SPermissions() { droppedTasks::keep(std::move(microphoneTask_)); }

// Returns a reference to one function shared by the whole process: assigning to it changes what
// `openPane` does for every page, not just for one. It is never empty at the start, so `openPane`
// can call it unchecked; whoever replaces it must put in a callable function.
std::function<void(const std::string& anchor)>& SPermissions::paneOpener() {
    static std::function<void(const std::string&)> opener = [](const std::string&) {};
    return opener;
}

void SPermissions::openPane(const std::string& anchor) { paneOpener()(anchor); }

// `checked` changes only the words of a state that is true: no value gives the neutral pill, false
// the warning one with or without `checked`, and true reads "s.pe.checked" or "settings.granted".
APill* SPermissions::pill(const Localizer& t, std::optional<bool> state, bool checked) {
    if (!state) return new APill(APill::Kind::neu, t("settings.notChecked"));
    if (!*state) return new APill(APill::Kind::warn, t("s.pe.notGranted"));
    return new APill(APill::Kind::ok, t(checked ? "s.pe.checked" : "settings.granted"));
}

void SPermissions::build(QVBoxLayout* column) {
    const auto& t = ui_.t();
    const PermissionsStatus& p = permissions_;
    // Waits for the record to be loaded, so that a state not read yet does not show up as a
    // warning.
    if (p.loaded() && !p.inputMonitoring())
        column->addWidget(new AStrip(AStrip::Kind::warn, "warn", keyboardOffText(t)));

    // Both helpers keep "not read yet" apart from "not granted". Before loading, false becomes no
    // value and no offer: a neutral pill without a button. After loading, false becomes a warning
    // pill with a button, and true a granted pill without one.
    const auto known = [&p](bool granted) { return p.loaded() ? std::optional(granted) : std::nullopt; };
    const auto offer = [&p](bool granted) { return p.loaded() && !granted; };
    auto* group = new AGroup;
    group->addRow(
        row("perm.accessibility", "s.pe.axDesc",
            items(known(p.accessibility()),
                  offer(p.accessibility())
                      ? openButton("accessibility", [this] { grantAccessibility(permissions_, requestTrust_); })
                      : nullptr)));
    // X11 asks no permission for the session's keyboard input: when the display lacks it there is nothing to grant.
    group->addRow(row("perm.inputMonitoring", "s.pe.imDesc", items(known(p.inputMonitoring()), nullptr)));
    group->addRow(
        row("perm.microphone", "s.pe.micDesc",
            items(known(p.microphone()),
                  offer(p.microphone()) ? openButton("microphone", [this] { askForMicrophone(); }) : nullptr)));
    // The sound server's monitor is open to every app: a check can only find whether sound comes through.
    group->addRow(row("native.perm.outsound", "s.pe.audioDesc", items(p.outsound(), nullptr, checkButton())));
    column->addWidget(group);
    column->addWidget(new SNote(t("s.noPasswords")));
}

// Lines up `before`, `button` and the pill, in that order, leaving out whichever of the first two
// is null. A non-null `before` also tells the pill that its state comes from a check, so passing
// any other widget there would change the pill's words. The holder starts without a parent and
// gets one from the row's layout.
QWidget* SPermissions::items(std::optional<bool> state, QWidget* button, QWidget* before) const {
    auto* holder = new QWidget;
    auto* line = new QHBoxLayout(holder);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(permissionItemGap);
    for (QWidget* item : {before, button})
        if (item) line->addWidget(item, 0, Qt::AlignVCenter);
    line->addWidget(pill(ui_.t(), state, before != nullptr), 0, Qt::AlignVCenter);
    return holder;
}

// The anchor is put together from `name`: "microphone" gives "perm.open.microphone", so each name
// may be used for one row only.
QWidget* SPermissions::openButton(const char* name, std::function<void()> press) const {
    auto* button = uiAnchor(new AButton(ui_.t()("s.pe.open"), {AButtonStyle::Kind::primary, AButtonStyle::Size::s}),
                            std::string("perm.open.") + name);
    connect(button, &QAbstractButton::clicked, this, std::move(press));
    return button;
}

// The spinner, the label and the enabled state are read once, when the row is built. They follow a
// running check only because the record's change signal has the whole row built again.
QWidget* SPermissions::checkButton() const {
    const bool checking = permissions_.checkingOutsound();
    auto* holder = new QWidget;
    auto* line = new QHBoxLayout(holder);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(checkLabelGap);
    // The button draws its label itself, so the spinner of a running check sits just before it.
    if (checking) line->addWidget(new Spinner(checkSpinnerSize, SkinColors::current().accent), 0, Qt::AlignVCenter);
    auto* button = uiAnchor(new AButton(ui_.t()(permissions_.outsound() ? "s.pe.checkAgain" : "perm.check"),
                                        {AButtonStyle::Kind::secondary, AButtonStyle::Size::s}),
                            "perm.check");
    // Disabled for as long as a check runs, so a second press cannot start another one on top of
    // it.
    button->setEnabled(!checking);
    PermissionsStatus& permissions = permissions_;
    connect(button, &QAbstractButton::clicked, this, [&permissions] { permissions.checkOutsound(); });
    line->addWidget(button, 0, Qt::AlignVCenter);
    return holder;
}

// Needs no page, only the record and the request. The refresh follows at once and sees what the
// desktop has granted by then; a grant the user makes later, in another window, is picked up by
// the refresh when the app becomes active again.
void SPermissions::grantAccessibility(PermissionsStatus& permissions, const std::function<void()>& requestTrust) {
    requestTrust();
    openPane(Pane::accessibility);
    permissions.refresh();
}

// The worker gets a copy of the request and does not touch the page; `this` only travels along to
// the main queue.
void SPermissions::askForMicrophone() {
    // The request may wait for the user, so it runs on a worker and its answer comes back here.
    const std::weak_ptr<const bool> alive = alive_;
    // A second press puts the new task in the member and hands the earlier one over, so a request
    // still waiting is not destroyed by the assignment.
    droppedTasks::keep(std::exchange(
        microphoneTask_, Task<void>::spawn([this, alive, request = microphone.request, queue = MainQueue::shared()] {
            const bool granted = request();
            queue->post([this, alive, granted] {
                // Has to come before any use of `this`, which dangles once the page is destroyed.
                if (alive.expired()) return;
                // The pane is offered only after a refusal, but the record is read again either
                // way, so the pill is right after a grant too.
                if (!granted) openPane(Pane::microphone);
                permissions_.refresh();
            });
        })));
}

}  // namespace tolvex
