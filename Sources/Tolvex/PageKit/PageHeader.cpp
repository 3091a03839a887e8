/*
 * Builds the top line of a workspace page from optional parts, along with the back button and
 * source chip, which other views can make on their own. Clicks go out through the caller's action
 * or the workspace route. Texts that depend on state are set once while building and again from
 * change signals: the chip follows the account's sign-in, the panel toggle follows the route and
 * the interface texts.
 */
#include "PageKit/PageHeader.hpp"

#include <QHBoxLayout>
#include <QShortcut>

#include "Kit/A/AChip.hpp"
#include "Kit/A/AIconButton.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Popups/ToolTip.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "LanguageModels/ProviderChoice.hpp"
#include "State/AccountState.hpp"
#include "State/CloudSignIn.hpp"
#include "State/InterfaceState.hpp"
#include "State/ServiceLinks.hpp"
#include "State/WorkspaceRoute.hpp"

namespace tolvex {

namespace {

constexpr AIconButtonStyle plainIcon{30, false, false};

// The chip's words and help for where the work runs now; the cloud without an account asks for the sign-in.
void showChipSource(const KitContext& ui, AChip* chip, bool cloud) {
    const std::string name = CloudSignIn::sourceName(ui, cloud ? "cloud" : "local");
    chip->setLabel(CapsuleLabel{cloud ? "cloud" : "cpu", name + " \u203A"});
    // The cloud without an account gets its bare name as help; otherwise the name is filled into
    // the "ws.sourceHelp" sentence.
    kit::setToolTip(chip,
                    needsCloudSignIn(cloud ? "cloud" : "local") ? name : ui.t()("ws.sourceHelp", {{"source", name}}));
}

}  // namespace

QAbstractButton* makeBackButton(const KitContext& ui, const std::string& anchorName, std::function<void()> action,
                                QWidget* parent) {
    auto* button = uiAnchor(new AIconButton("back", 16, plainIcon, parent), anchorName);
    kit::setToolTip(button, ui.t()("ws.back"));
    auto* keys = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Left), button);
    // Going through click() gives the keys the same path as the mouse, so a disabled button
    // ignores both.
    QObject::connect(keys, &QShortcut::activated, button, &QAbstractButton::click);
    QObject::connect(button, &QAbstractButton::clicked, button, [action = std::move(action)] { action(); });
    return button;
}

QAbstractButton* makeSourceChip(const KitContext& ui, WorkspaceRoute& workspace, ServiceLinks& links,
                                AccountState& account, bool cloud, bool small, QWidget* parent) {
    auto* chip =
        uiAnchor(new AChip(CapsuleLabel{}, small ? AButtonStyle::Size::s : AButtonStyle::Size::m, false, false, parent),
                 "ws.source");
    showChipSource(ui, chip, cloud);
    // `cloud` stays as it was when the chip was made; only the words for it are worked out anew.
    account.signedIn.onChange(chip, [&ui, chip, cloud] { showChipSource(ui, chip, cloud); });
    QObject::connect(chip, &QAbstractButton::clicked, chip, [&workspace, &links, &account, cloud] {
        // Asked at the click and not when the chip is made, so a chip made before the sign-in
        // opens the settings after it.
        if (needsCloudSignIn(cloud ? "cloud" : "local"))
            CloudSignIn::start(workspace, links, account);
        else
            workspace.openSettings(SettingsSection::models, std::nullopt);
    });
    return chip;
}

PageHeader::PageHeader(const InterfaceState& ui, WorkspaceRoute& workspace, ServiceLinks& links, AccountState& account,
                       Fields fields, QWidget* parent)
    : QWidget(parent), ui_(ui), workspace_(workspace), panelPage_(fields.panelPage) {
    setFixedHeight(headerHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(24, 0, 16, 0);
    row->setSpacing(10);
    if (fields.back) row->addWidget(makeBackButton(ui, "ws.back", *fields.back, this));

    auto* title = new KitLabel(fields.title, this);
    title->setFont(kit::font(22, kit::FontWeight::bold));
    title->setHeading(true);
    // The title never shrinks below its full text; in a narrow window the subtitle gives way
    // instead, with its minimum of 0 and its ignored size hint.
    title->setMinimumWidth(title->sizeHint().width());
    row->addWidget(title);
    if (!fields.subtitle.empty()) {
        auto* subtitle = new KitLabel(fields.subtitle, this);
        subtitle->setFont(kit::font(12));
        subtitle->setColour(A::subtle);
        subtitle->setContentsMargins(0, 4, 0, 0);
        subtitle->setMinimumWidth(0);
        subtitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(subtitle, 1);
    }
    // Something must take the spare width to keep the trailing group at the right edge: the
    // subtitle with its stretch of 1 if there is one, else this spacer.
    row->addStretch(fields.subtitle.empty() ? 1 : 0);
    row->addSpacing(8);

    auto* trailing = new QHBoxLayout;
    trailing->setSpacing(8);
    for (QWidget* action : fields.actions) trailing->addWidget(action);
    if (fields.cloud) trailing->addWidget(makeSourceChip(ui, workspace, links, account, *fields.cloud, false, this));
    if (panelPage_) {
        toggle_ = uiAnchor(new AIconButton("panel", 16, plainIcon, this), "ws.panelToggle");
        connect(toggle_, &QAbstractButton::clicked, this, [this] { workspace_.togglePanel(*panelPage_); });
        connect(&workspace, &WorkspaceRoute::changed, this, &PageHeader::followPanel);
        ui.texts.onChange(this, &PageHeader::followPanel);
        // Sets the first tooltip, as the signals fire only on later changes; toggle_ has to exist
        // by now.
        followPanel();
        trailing->addWidget(toggle_);
    }
    // Joining the row makes the page's action widgets children of the header, which then deletes
    // them with itself.
    row->addLayout(trailing);
}

// Reads panelPage_ and toggle_ unchecked, so it may be called or connected only when the header
// has a panel page.
void PageHeader::followPanel() {
    const bool shown = workspace_.panelShown(*panelPage_);
    kit::setToolTip(toggle_, ui_.t()(shown ? "ws.hidePanel" : "ws.showPanel"));
}

}  // namespace tolvex
