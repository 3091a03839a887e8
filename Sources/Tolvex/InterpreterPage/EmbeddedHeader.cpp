#include "InterpreterPage/EmbeddedHeader.hpp"

#include <QHBoxLayout>

#include <cstdio>

#include "InterpreterKit/InterpreterActions.hpp"
#include "InterpreterKit/ListeningPill.hpp"
#include "InterpreterService/InterpreterCommands.hpp"
#include "InterpreterService/InterpreterModelSource.hpp"
#include "InterpreterService/InterpreterObserved.hpp"
#include "Kit/A/AContainers.hpp"
#include "Kit/A/AIconButton.hpp"
#include "Kit/Base/BareRow.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Popups/AMenu.hpp"
#include "Kit/Popups/ToolTip.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "PageKit/PageHeader.hpp"
#include "State/AccountState.hpp"
#include "State/InterfaceState.hpp"
#include "State/ModelsState.hpp"
#include "State/ServiceLinks.hpp"
#include "State/SettingsState.hpp"
#include "State/WorkspaceRoute.hpp"

namespace tolvex {

namespace {

using Status = InterpreterObserved::Status;

constexpr AIconButtonStyle plainIcon{30, false, false};

// An icon button of the header, named for screen readers and tooltips by `help`.
AIconButton* iconButton(const std::string& icon, double size, AIconButtonStyle style, const std::string& help,
                        const char* anchor) {
    auto* button = uiAnchor(new AIconButton(icon, size, style), anchor);
    kit::setToolTip(button, help);
    button->setAccessibleName(QString::fromStdString(help));
    return button;
}

}  // namespace

EmbeddedHeader::EmbeddedHeader(const InterfaceState& ui, SettingsState& settings, const ModelsState& models,
                               WorkspaceRoute& workspace, ServiceLinks& links, AccountState& account,
                               const InterpreterObserved& observed, InterpreterCommands& commands,
                               InterpreterView& view, bool live, std::function<void()> rename, QWidget* parent)
    : QWidget(parent),
      ui_(ui),
      settings_(settings),
      models_(models),
      workspace_(workspace),
      links_(links),
      account_(account),
      observed_(observed),
      commands_(commands),
      view_(view),
      live_(live),
      rename_(std::move(rename)),
      row_(kit::bareRow(this, 0)) {
    setObjectName("interp.embeddedHeader");
    setFixedHeight(height);
    onAnyChange(this, &EmbeddedHeader::rebuild, observed.status, observed.record);
    settings.version.onChange(this, &EmbeddedHeader::rebuild);
    ui.texts.onChange(this, &EmbeddedHeader::rebuild);
    connect(&workspace, &WorkspaceRoute::changed, this, &EmbeddedHeader::rebuild);
    connect(&view, &InterpreterView::clockChanged, this, &EmbeddedHeader::refreshPill);
    observed.inputMuted.onChange(this, &EmbeddedHeader::refreshPill);
    // The source chip names where the translations really go: a forced provider, the account and the local models
    // move that too.
    observed.debugProvider.onChange(this, &EmbeddedHeader::rebuild);
    account.signedIn.onChange(this, &EmbeddedHeader::followSource);
    models.localStatus.onChange(this, &EmbeddedHeader::followSource);
    rebuild();
}

std::string EmbeddedHeader::elapsed(std::optional<std::chrono::system_clock::time_point> since,
                                    std::chrono::system_clock::time_point clock) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(clock - since.value_or(clock)).count();
    const long long shown = std::max<long long>(seconds, 0);
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld", shown / 60, shown % 60);
    return text;
}

void EmbeddedHeader::followSource() {
    if (InterpreterModelSource::inCloud(settings_, models_, &observed_) != cloud_) rebuild();
}

void EmbeddedHeader::rebuild() {
    // The old row may be running the click that changed what it shows: it goes at the next turn.
    if (content_) {
        content_->hide();
        content_->deleteLater();
    }
    content_ = new QWidget(this);
    auto* row = kit::bareRow(content_, 10);
    row->setContentsMargins(24, 0, 16, 0);
    const auto& t = ui_.t();
    const Status status = observed_.status();
    const auto session = observed_.onScreen();
    InterpreterCommands& commands = commands_;

    if (live_ && (status == Status::idle || status == Status::error))
        row->addWidget(makeBackButton(
            ui_, "interp.back", [&commands] { commands.clear(); }, content_));

    auto* title = uiAnchor(new KitLabel(live_ && session ? session->title : t("ws.page.interpreter")), "interp.title");
    QFont font = kit::font(22, kit::FontWeight::bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.3);
    title->setFont(font);
    title->setHeading(true);
    row->addWidget(title);

    if (live_ && session) {
        auto* rename = iconButton("pencil", 14, {30, true, false}, t("ws.renameSession"), "interp.rename");
        connect(rename, &QAbstractButton::clicked, this, [this] {
            const auto shown = observed_.onScreen();
            view_.newTitle = shown ? shown->title : std::string();
            view_.renaming = true;
            rename_();
        });
        row->addWidget(rename);
    }

    pillSlot_ = new QWidget(content_);
    kit::bareRow(pillSlot_, 0);
    row->addWidget(pillSlot_);
    refreshPill();
    row->addItem(new QSpacerItem(8, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));

    auto* trailing = new QWidget(content_);
    auto* group = kit::bareRow(trailing, 8);
    trailing->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    cloud_ = InterpreterModelSource::inCloud(settings_, models_, &observed_);
    group->addWidget(makeSourceChip(ui_, workspace_, links_, account_, cloud_, false, trailing));
    if (live_) {
        const bool onTop = settings_.store().flag(SettingsKeys::interpreterAlwaysOnTop);
        auto* pin = iconButton("pin", 16, {30, false, onTop}, t("ws.onTop"), "interp.pin");
        connect(pin, &QAbstractButton::clicked, this, &EmbeddedHeader::togglePin);
        group->addWidget(pin);

        auto* label = new AIconButton("more", 16, plainIcon);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setFocusPolicy(Qt::NoFocus);
        InterpreterActions& actions = view_.actions();
        auto* more = uiAnchor(new AMenu(
                                  [&ui = ui_, &workspace = workspace_, &commands, &actions] {
                                      const auto& t = ui.t();
                                      return std::vector<AMenuEntry>{
                                          {.id = 0,
                                           .title = t("interp.copy"),
                                           .icon = "doc.on.doc",
                                           .action = [&actions] { actions.copyTranslation(); }},
                                          {.id = 1,
                                           .title = t("interp.newSession"),
                                           .icon = "plus",
                                           .action = [&commands] { commands.clear(); }},
                                          {.id = 2, .kind = AMenuEntry::Kind::separator},
                                          {.id = 3,
                                           .title = t("ws.allSessions"),
                                           .icon = "list.bullet",
                                           .action = [&workspace] { workspace.go(WorkspacePage::sessions); }},
                                      };
                                  },
                                  label, menuWidth),
                              "interp.more");
        more->setAccessibleName(QString::fromStdString(t("ws.more")));
        kit::setToolTip(more, t("ws.more"));
        more->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        group->addWidget(more);
    }
    const bool panelShown = workspace_.panelShown(WorkspacePage::interpreter);
    auto* toggle =
        iconButton("panel", 16, plainIcon, t(panelShown ? "ws.hidePanel" : "ws.showPanel"), "ws.panelToggle");
    connect(toggle, &QAbstractButton::clicked, this,
            [&workspace = workspace_] { workspace.togglePanel(WorkspacePage::interpreter); });
    group->addWidget(toggle);
    row->addWidget(trailing);
    row_->addWidget(content_);
}

void EmbeddedHeader::refreshPill() {
    if (!pillSlot_) return;
    for (QWidget* old : pillSlot_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        old->hide();
        old->deleteLater();
    }
    const Status status = observed_.status();
    const bool shown = status == Status::listening || status == Status::finishing;
    pillSlot_->setVisible(shown);
    if (!shown) return;
    const auto& t = ui_.t();
    const std::string time = " · " + elapsed(observed_.listeningSince(), view_.clock);
    // Muted, the run goes on and its time counts, but nothing is heard: no live mark.
    auto* pill = status == Status::finishing ? new APill(APill::Kind::neu, t("interp.finishing"))
                                             : ListeningPill::make(ui_, observed_, time);
    pillSlot_->layout()->addWidget(pill);
}

// The page's pin lifts the main window alone; the choice is the one the interpreter's own window follows.
void EmbeddedHeader::togglePin() {
    const bool floating = !settings_.store().flag(SettingsKeys::interpreterAlwaysOnTop);
    settings_.save({{"interpreterAlwaysOnTop", floating}});
    links_.mainWindowLevel(floating);
}

}  // namespace tolvex
