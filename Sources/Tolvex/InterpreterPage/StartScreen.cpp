/*
 * Builds the page for choosing a run's settings and starts the run from it. The constructor sets
 * up one scrolled column, the choices on top and the recent sessions below, and then subscribes
 * rebuild() to the service's observed values, the devices, the settings and the texts. rebuild()
 * makes a whole new choices_ widget out of the source cards, the language row, the view cards and
 * the start row, so no control is updated in place. A click only sends a command or saves a
 * setting; what is selected is read again at the next rebuild. The recent sessions widget lives on
 * through all of this, and recentLanded() carries what its load found back into the choices.
 */
#include "InterpreterPage/StartScreen.hpp"

#include <QApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

#include "Desktop/Hotkey.hpp"
#include "InterpreterKit/InterpreterView.hpp"
#include "InterpreterKit/InterpreterViews.hpp"
#include "InterpreterPage/InterpreterLanguageChips.hpp"
#include "InterpreterPage/RadioCard.hpp"
#include "InterpreterPage/ViewPreview.hpp"
#include "InterpreterService/InterpreterCommands.hpp"
#include "InterpreterService/InterpreterLiveSession.hpp"
#include "InterpreterService/InterpreterObserved.hpp"
#include "Kit/A/AButton.hpp"
#include "Kit/A/AContainers.hpp"
#include "Kit/A/ADropdown.hpp"
#include "Kit/Base/FocusRing.hpp"
#include "Kit/Base/GroundScroll.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Text/KeysText.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Pages/RecentSessionsList.hpp"
#include "Pages/SessionListLoad.hpp"
#include "State/InterfaceState.hpp"
#include "State/SettingsState.hpp"

namespace tolvex {

namespace {

using Kind = InterpreterViews::Kind;

constexpr int screenColumnSpacing = 16;
constexpr int screenSides = 24;
constexpr int screenTop = 4;
constexpr int screenBottom = 24;
constexpr int screenCardSpacing = 10;
constexpr int screenLanguageSpacing = 8;
constexpr int screenStartSpacing = 14;
constexpr int screenLineSpacing = 2;
constexpr double screenSmallText = 12;
constexpr int screenRecentSessions = 5;

// `widget` with `above` points over it.
QWidget* padded(QWidget* widget, int above) {
    // The holder has no parent here: the layout the caller adds it to takes it over, as the
    // holder's own layout takes `widget`.
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, above, 0, 0);
    column->addWidget(widget);
    return holder;
}

// Cards side by side, each as wide as the others and as tall as the tallest.
QWidget* cardRow(const std::vector<RadioCard*>& cards) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(screenCardSpacing);
    // The same stretch factor for each card is what makes them share the row's width evenly,
    // whatever the length of their texts.
    for (auto* card : cards) layout->addWidget(card, 1);
    return row;
}

QVBoxLayout* bareColumn(QWidget* owner, int spacing) {
    auto* column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

// The controls the keyboard stops at, in the order they were made: the same places on every build.
std::vector<QWidget*> keyboardStops(QWidget& parent) {
    std::vector<QWidget*> stops;
    // TabFocus is one bit of the policy, so controls with StrongFocus count too and those with
    // ClickFocus alone do not. Whether a control is enabled is not asked: Begin keeps its place in
    // the list while it is disabled.
    for (auto* widget : parent.findChildren<QWidget*>())
        if (widget->focusPolicy() & Qt::TabFocus) stops.push_back(widget);
    return stops;
}

}  // namespace

StartScreen::StartScreen(const InterfaceState& ui, SettingsState& settings, const RecordsState& records,
                         WorkspaceRoute& workspace, ServiceLinks& links, const InterpreterObserved& observed,
                         InterpreterCommands& commands, const InterpreterLiveSession& live, InterpreterView& view,
                         QWidget* parent)
    : QWidget(parent),
      ui_(ui),
      settings_(settings),
      workspace_(workspace),
      links_(links),
      observed_(observed),
      commands_(commands),
      live_(live),
      view_(view) {
    auto* content = new QWidget;
    column_ = bareColumn(content, screenColumnSpacing);
    column_->setContentsMargins(screenSides, screenTop, screenSides, screenBottom);
    // Runs while recent_ is still null, so orderBeforeRecent() has nothing to do. The choices
    // enter an empty column here and the recent sessions are added after them, which gives the
    // order on screen.
    rebuild();
    recent_ = new RecentSessionsList(ui, settings, records, workspace, screenRecentSessions);
    connect(recent_, &RecentSessionsList::landed, this, &StartScreen::recentLanded);
    column_->addWidget(padded(recent_, 10));
    column_->addStretch(1);
    bareColumn(this, 0)->addWidget(kit::groundScroll(content, this));

    // Each value listed here is one that the choices or the saving line may depend on. A new
    // control that reads another value needs it added, or it will show the old state until
    // something else causes a rebuild.
    onAnyChange(this, &StartScreen::rebuild, observed.source, observed.sourceLang, observed.targetLang,
                observed.detectedLang, observed.status, observed.session);
    connect(&view, &InterpreterView::devicesChanged, this, &StartScreen::rebuild);
    settings.version.onChange(this, &StartScreen::rebuild);
    ui.texts.onChange(this, &StartScreen::rebuild);
}

// Compares in the form the service uses for a source: with the source "mic:abc" the device whose
// uid is "abc" gives its name. "system", or a device no longer in the list, falls through to
// "ws.choose".
std::string StartScreen::deviceLabel(const KitContext& ui, const std::string& source,
                                     const std::vector<AudioDevices::Input>& devices) {
    for (const auto& device : devices)
        if ("mic:" + device.uid == source) return device.name;
    return ui.t()("ws.choose");
}

std::string StartScreen::savingLine(const KitContext& ui, bool saving, bool recording) {
    const auto& t = ui.t();
    return t(saving ? "ws.savedAsText" : "ws.notSaved") + " \u00B7 " +
           t(recording ? "ws.speechRecorded" : "ws.speechNotRecorded");
}

std::string StartScreen::savingLine(const KitContext& ui, const InterpreterLiveSession& live) {
    // Begin takes the settings anew: the choice an earlier run took holds for that run only.
    const bool saving = live.savesNow();
    // The saving answer is passed on to recordsSpeech(), so both halves of the line rest on the
    // same reading of the settings.
    return savingLine(ui, saving, live.recordsSpeech(saving));
}

void StartScreen::begin() {
    // Read first: the teleprompter shows what was chosen when Begin was pressed. Nothing of this screen is touched
    // after the start, which may make the page replace it.
    SettingsState& settings = settings_;
    // These name the objects given to the constructor, not members of the screen, so they stay
    // usable should the screen be gone once start() returns.
    ServiceLinks& links = links_;
    WorkspaceRoute& workspace = workspace_;
    const Kind kind = InterpreterViews::current(settings);
    commands_.start(std::nullopt, std::nullopt, std::nullopt);
    // The window needs nothing more: the page turns to the live screen as the service leaves idle.
    if (kind == Kind::teleprompter) InterpreterViews::show(kind, settings, links, workspace);
}

void StartScreen::chooseOtherDevice() {
    if (!view_.devices.empty()) commands_.setSource("mic:" + view_.devices.front().uid);
}

// Everything but the recent sessions is built anew; the old choices may be running the pick that changed what they
// show, so they go a turn later. The control that had the keyboard's focus hands it to its new self.
void StartScreen::rebuild() {
    // Taken before anything is replaced, as hiding the old choices also moves the focus away from
    // them. On the first call there are no old choices and the list is empty.
    const std::vector<QWidget*> before = choices_ ? keyboardStops(*choices_) : std::vector<QWidget*>{};
    // Ends at before.end() when nothing has the focus or a control outside the choices has it; the
    // focus is then left where it is.
    const auto focused = std::ranges::find(before, QApplication::focusWidget());

    auto* choices = new QWidget;
    auto* stack = bareColumn(choices, screenColumnSpacing);
    const auto& t = ui_.t();
    stack->addWidget(padded(new ACap(t("ws.whatToTranslate")), 4));
    stack->addWidget(sourceCards());
    stack->addWidget(padded(new ACap(t("ws.languagesShort")), 6));
    stack->addWidget(languageRow());
    stack->addWidget(padded(new ACap(t("ws.viewLabel")), 6));
    stack->addWidget(viewCards());
    stack->addWidget(padded(startRow(), 8));

    if (choices_) {
        // The new choices take the old ones' slot in the column, above the recent sessions,
        // without moving these.
        column_->replaceWidget(choices_, choices);
        // Deletion waits for the event loop, so the old choices are hidden at once; otherwise they
        // would stay visible over the new ones until then.
        choices_->hide();
        choices_->deleteLater();
    } else {
        column_->insertWidget(0, choices);
    }
    choices_ = choices;
    // A widget added to a visible parent is not shown at once by its layout. Showing it here lets
    // the focus below go to a visible control.
    choices->show();
    const std::vector<QWidget*> after = keyboardStops(*choices);
    orderBeforeRecent(after);
    // The place in the list stands for the control: with the focus on stop 3 of 9, the new stop 3
    // gets it. With a different number of stops the same index could mean another control, so the
    // focus is not handed on.
    if (focused != before.end() && after.size() == before.size())
        after[std::size_t(focused - before.begin())]->setFocus(Qt::OtherFocusReason);
}

// A sessions folder that cannot be used saves nothing: the line beside Begin must not say otherwise. Built anew only
// when that changes, not on every load.
void StartScreen::recentLanded() {
    const auto& loaded = recent_->load().loaded();
    // Until a first load has landed there is no result, and the folder counts as usable.
    const bool unusable = loaded && loaded->folderProblem;
    if (unusable == folderUnusable_) return;
    // Set before rebuild(), because startRow() reads it to choose the saving line.
    folderUnusable_ = unusable;
    rebuild();
}

// New controls join the end of the window's keyboard order: the choices go back before the recent sessions.
void StartScreen::orderBeforeRecent(const std::vector<QWidget*>& stops) {
    // Null only during the rebuild that the constructor runs before it makes the list.
    if (!recent_) return;
    const std::vector<QWidget*> recent = keyboardStops(*recent_);
    if (recent.empty()) return;
    // The control just before the first recent session is the anchor the new stops are chained to.
    // With anchor X and stops a and b, the calls are (X, a) and (a, b), which gives X, a, b and
    // then the recent sessions.
    QWidget* previous = kit::focusableBefore(recent.front());
    // The search came back to the control it started from, so there is no other control to hang
    // the chain on.
    if (previous == recent.front()) return;
    for (QWidget* stop : stops) {
        QWidget::setTabOrder(previous, stop);
        previous = stop;
    }
}

QWidget* StartScreen::sourceCards() {
    const auto& t = ui_.t();
    const std::string& source = observed_.source();
    // The cards' actions run long after this call has returned. They capture the objects these
    // references name, which must therefore outlive the cards, including old cards that still wait
    // for deletion.
    const InterpreterObserved& observed = observed_;
    InterpreterCommands& commands = commands_;
    // One key serves three uses: "ws.microphone" is the title, "ws.microphoneDesc" the detail and
    // "ws.microphone" again the anchor's name. A new card needs both texts.
    const auto card = [&](const char* icon, const char* key, bool selected, QWidget* extra,
                          std::function<void()> action) {
        return uiAnchor(new RadioCard({.icon = icon,
                                       .title = t(key),
                                       .detail = t(std::string(key) + "Desc"),
                                       .selected = selected,
                                       .extra = extra},
                                      std::move(action)),
                        key);
    };
    std::vector<DSOption<std::string>> options;
    // The option's id is a complete source, prefix included, so that it can go to setSource()
    // unchanged and equals what observed.source() gives for that device.
    for (const auto& device : view_.devices)
        options.push_back(DSOption<std::string>::item("mic:" + device.uid, device.name));
    auto* devices = new ADropdown<std::string>(
        {[&observed] { return observed.source(); }, [&commands](const std::string& id) { commands.setSource(id); }},
        std::move(options), deviceLabel(ui_, source, view_.devices), t("ws.otherDevice"));
    // Exactly one card is selected for any source: "system" the first, "mic:default" the second,
    // and everything else, such as "mic:abc", the third. The third test must exclude whatever the
    // other two accept.
    return cardRow(
        {card("speaker", "ws.systemSound", source == "system", nullptr, [&commands] { commands.setSource("system"); }),
         card("mic", "ws.microphone", source == "mic:default", nullptr,
              [&commands] { commands.setSource("mic:default"); }),
         card("cpu", "ws.otherDevice", source != "system" && source != "mic:default", devices,
              [this] { chooseOtherDevice(); })});
}

QWidget* StartScreen::languageRow() {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(screenLanguageSpacing);
    addLanguageChips(*layout, ui_, observed_, commands_, AButtonStyle::Size::l);
    // The stretch takes the remaining width, so the chips stay together at the start of the row.
    layout->addStretch(1);
    return row;
}

QWidget* StartScreen::viewCards() {
    const auto& t = ui_.t();
    const Kind chosen = InterpreterViews::current(settings_);
    std::vector<RadioCard*> cards;
    for (const Kind kind : InterpreterViews::allKinds) {
        // The raw value is both the end of the detail's text key and what is saved as
        // "interpreterView", so renaming it affects the texts as well as settings already stored.
        const std::string raw = InterpreterViews::rawValue(kind);
        cards.push_back(uiAnchor(new RadioCard({.icon = kind == Kind::window ? "window" : "prompter",
                                                .title = t(InterpreterViews::titleKey(kind)),
                                                .detail = t("ws.viewDesc." + raw),
                                                .selected = kind == chosen,
                                                .preview = new ViewPreview(kind)},
                                               // Only the choice: the view shows on Begin.
                                               [this, raw] {
                                                   // The card does not mark itself: `selected` comes
                                                   // from the stored choice when the cards are next
                                                   // built.
                                                   settings_.save({{"interpreterView", raw}});
                                               }),
                                 InterpreterViews::titleKey(kind)));
    }
    return cardRow(cards);
}

QWidget* StartScreen::startRow() {
    const auto& t = ui_.t();
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(screenStartSpacing);
    auto* start = uiAnchor(new AButton(t("ws.begin"), {AButtonStyle::Kind::primary, AButtonStyle::Size::l, false}),
                           "interp.start");
    // Evaluated once per build. It stays right because the status is among the values that cause a
    // rebuild, so Begin comes back enabled when the status leaves finishing.
    start->setEnabled(observed_.status() != InterpreterObserved::Status::finishing);
    connect(start, &QAbstractButton::clicked, this, &StartScreen::begin);
    layout->addWidget(start, 0, Qt::AlignVCenter);

    auto* lines = new QWidget;
    auto* stack = bareColumn(lines, screenLineSpacing);
    const auto hotkey = settings_.store().text(SettingsKeys::interpreterHotkey);
    stack->addWidget(
        uiAnchor(new KeysText(t("ws.startAnywhere"), Hotkey::keycaps(hotkey, t), screenSmallText, A::subtle),
                 "interp.startHint"));
    // With an unusable folder both halves are forced to the negative, giving "ws.notSaved" and
    // "ws.speechNotRecorded" whatever the settings say; live_ is not asked.
    const std::string savingText = folderUnusable_ ? savingLine(ui_, false, false) : savingLine(ui_, live_);
    auto* saving = uiAnchor(new KitLabel(savingText), "interp.saving");
    saving->setFont(kit::font(screenSmallText));
    saving->setColour(A::subtle);
    stack->addWidget(saving);
    // The stretch gives the two lines all the width that Begin leaves over.
    layout->addWidget(lines, 1, Qt::AlignVCenter);
    return row;
}

}  // namespace tolvex
