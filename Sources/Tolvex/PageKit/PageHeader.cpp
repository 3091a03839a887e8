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
#include "State/AppState.hpp"
#include "State/CloudSignIn.hpp"

namespace tolvex {

namespace {

constexpr AIconButtonStyle plainIcon{30, false, false};

// The chip's words and help for where the work runs now; the cloud without an account asks for the sign-in.
void showChipSource(AppState& state, AChip* chip, bool cloud) {
    const std::string name = CloudSignIn::sourceName(state, cloud ? "cloud" : "local");
    chip->setLabel(CapsuleLabel{cloud ? "cloud" : "cpu", name + " \u203A"});
    kit::setToolTip(
        chip, needsCloudSignIn(cloud ? "cloud" : "local") ? name : state.ui().t()("ws.sourceHelp", {{"source", name}}));
}

}  // namespace

QAbstractButton* makeBackButton(AppState& state, const std::string& anchorName, std::function<void()> action,
                                QWidget* parent) {
    auto* button = uiAnchor(new AIconButton("back", 16, plainIcon, parent), anchorName);
    kit::setToolTip(button, state.ui().t()("ws.back"));
    auto* keys = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Left), button);
    QObject::connect(keys, &QShortcut::activated, button, &QAbstractButton::click);
    QObject::connect(button, &QAbstractButton::clicked, button, [action = std::move(action)] { action(); });
    return button;
}

QAbstractButton* makeSourceChip(AppState& state, bool cloud, bool small, QWidget* parent) {
    auto* chip =
        uiAnchor(new AChip(CapsuleLabel{}, small ? AButtonStyle::Size::s : AButtonStyle::Size::m, false, false, parent),
                 "ws.source");
    showChipSource(state, chip, cloud);
    QObject::connect(&state, &AppState::accountChanged, chip,
                     [&state, chip, cloud] { showChipSource(state, chip, cloud); });
    QObject::connect(chip, &QAbstractButton::clicked, chip, [&state, cloud] {
        if (needsCloudSignIn(cloud ? "cloud" : "local"))
            CloudSignIn::start(state);
        else
            state.workspace().openSettings(SettingsSection::models, std::nullopt);
    });
    return chip;
}

PageHeader::PageHeader(AppState& state, Fields fields, QWidget* parent)
    : QWidget(parent), state_(state), panelPage_(fields.panelPage) {
    setFixedHeight(headerHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(24, 0, 16, 0);
    row->setSpacing(10);
    if (fields.back) row->addWidget(makeBackButton(state, "ws.back", *fields.back, this));

    auto* title = new KitLabel(fields.title, this);
    title->setFont(kit::font(22, kit::FontWeight::bold));
    title->setHeading(true);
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
    row->addStretch(fields.subtitle.empty() ? 1 : 0);
    row->addSpacing(8);

    auto* trailing = new QHBoxLayout;
    trailing->setSpacing(8);
    for (QWidget* action : fields.actions) trailing->addWidget(action);
    if (fields.cloud) trailing->addWidget(makeSourceChip(state, *fields.cloud, false, this));
    if (panelPage_) {
        toggle_ = uiAnchor(new AIconButton("panel", 16, plainIcon, this), "ws.panelToggle");
        connect(toggle_, &QAbstractButton::clicked, this, [this] { state_.workspace().togglePanel(*panelPage_); });
        connect(&state.workspace(), &WorkspaceRoute::changed, this, &PageHeader::followPanel);
        state.ui().texts.onChange(this, &PageHeader::followPanel);
        followPanel();
        trailing->addWidget(toggle_);
    }
    row->addLayout(trailing);
}

void PageHeader::followPanel() {
    const bool shown = state_.workspace().panelShown(*panelPage_);
    kit::setToolTip(toggle_, state_.ui().t()(shown ? "ws.hidePanel" : "ws.showPanel"));
}

}  // namespace tolvex
