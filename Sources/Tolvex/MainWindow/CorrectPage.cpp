#include "MainWindow/CorrectPage.hpp"

#include <QVBoxLayout>

#include "Kit/A/ADropdown.hpp"
#include "Kit/A/ASeg.hpp"
#include "Kit/A/HowItLooks.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "MainWindow/CorrectCard.hpp"
#include "MainWindow/CorrectDesk.hpp"
#include "MainWindow/CorrectionsList.hpp"
#include "MainWindow/DeskPageFrame.hpp"
#include "PageKit/AccessBanners.hpp"
#include "PageKit/AssistBadge.hpp"
#include "PageKit/PageHeader.hpp"
#include "PageKit/RightPanel.hpp"
#include "State/AppState.hpp"

namespace tolvex {

namespace {

// The correction styles in the order the dropdown offers them.
constexpr TranslationStyle correctStyleOrder[] = {TranslationStyle::direct, TranslationStyle::formal,
                                                  TranslationStyle::casual, TranslationStyle::strict,
                                                  TranslationStyle::scientific};

QWidget* makeStyleDropdown(AppState& state, CorrectDesk& desk) {
    std::vector<DSOption<TranslationStyle>> options;
    for (const TranslationStyle style : correctStyleOrder)
        options.push_back(
            {.value = style, .title = state.ui().t()("style." + std::string(rawValue(style)) + ".short")});
    return uiAnchor(
        new ADropdown<TranslationStyle>({[&desk] { return desk.grammarStyle(); },
                                         [&desk](const TranslationStyle& style) { desk.setGrammarStyle(style); }},
                                        std::move(options), std::nullopt, state.ui().t()("ws.correctStyle")),
        "ws.correctStyle");
}

}  // namespace

CorrectPage::CorrectPage(AppState& state, CorrectDesk& desk, TrustWatch& trust, DictationWatch* dictation,
                         QWidget* parent)
    : QWidget(parent),
      state_(state),
      desk_(desk),
      header_(makeHeader()),
      banners_(new AccessBanners(state.ui(), state.settings(), state.models(), state.records().clock(),
                                 state.workspace(), state.links(), state.account(), trust)),
      card_(new CorrectCard(state, desk, dictation)) {
    // At most 760 wide, centred in the width the panel leaves.
    const DeskPageFrame frame = DeskPageFrame::build(*this, header_, banners_, contentMaxWidth + 48);
    row_ = frame.row;
    viewSwitch_ = uiAnchor(new ASeg<bool>({[&desk] { return desk.showChanges(); },
                                           [&desk](const bool& shown) { desk.setShowChanges(shown); }},
                                          {{true, state.ui().t()("ws.withChanges"), std::nullopt},
                                           {false, state.ui().t()("ws.resultOnly"), std::nullopt}},
                                          "seg"),
                           "ws.correctView");
    viewSwitch_->setAccessibleName(QString::fromStdString(state.ui().t()("ws.correctViewLabel")));
    frame.stack->addWidget(viewSwitch_, 0, Qt::AlignLeft);
    frame.stack->addWidget(card_, 1);

    connect(&state.workspace(), &WorkspaceRoute::changed, this, &CorrectPage::followPanel);
    state.settings().version.onChange(this, [this] {
        followHeader();
        followPanel();
    });
    connect(&desk, &CorrectDesk::changed, this, [this] {
        viewSwitch_->refresh();
        followHeader();
        followPanel();
    });
    followPanel();
}

CorrectPage::HeaderFor CorrectPage::headerFor() const {
    return {desk_.subtitle(), state_.models().translator().assistProvider() != "local"};
}

PageHeader* CorrectPage::makeHeader() {
    headerShown_ = headerFor();
    return new PageHeader(state_.ui(), state_.workspace(), state_.links(), state_.account(),
                          {.title = state_.ui().t()("ws.page.correct"),
                           .subtitle = headerShown_.subtitle.value_or(""),
                           .cloud = headerShown_.cloud,
                           .panelPage = WorkspacePage::correct,
                           .actions = {new AssistBadge(state_.ui(), state_.links(), state_.workspace())}});
}

void CorrectPage::followHeader() {
    if (headerFor() != headerShown_) DeskPageFrame::replaceHeader(*this, header_, makeHeader());
}

RightPanel* CorrectPage::makePanel() {
    const std::string hintKey = CorrectDesk::assistHintKey(state_.settings().store());
    std::vector<std::string> keys = CorrectDesk::assistHintKeycaps(state_.settings().store(), state_.ui().t());
    panelFor_ = std::tuple(desk_.grammarStyle(), hintKey, keys);
    auto* hint = new HowItLooks(state_.ui(), state_.ui().t()(hintKey), std::move(keys), "grammar");
    corrections_ = new CorrectionsList(state_.ui(), desk_);
    auto* note = uiAnchor(new KitLabel(state_.ui().t()("ws.gstyleNote." + std::string(rawValue(desk_.grammarStyle())))),
                          "ws.gstyleNote");
    note->setFont(kit::font(12));
    note->setColour(A::subtle);
    note->setWrapping(true);
    note->setContentsMargins(12, 0, 12, 0);
    return new RightPanel(state_.workspace(), state_.ui().t()("ws.correctSettings"), SettingsSection::assist, hint,
                          {corrections_, makePanelCaption(state_.ui().t()("ws.parameters")),
                           new PanelRow(state_.ui().t()("ws.style"), makeStyleDropdown(state_, desk_)), note});
}

void CorrectPage::dropPanel() {
    DeskPageFrame::dropPanel(panel_);
    corrections_ = nullptr;
    panelFor_.reset();
}

void CorrectPage::followPanel() {
    const bool shown = state_.workspace().panelShown(WorkspacePage::correct);
    if (panel_ &&
        (!shown || panelFor_ != std::tuple(desk_.grammarStyle(), CorrectDesk::assistHintKey(state_.settings().store()),
                                           CorrectDesk::assistHintKeycaps(state_.settings().store(), state_.ui().t()))))
        dropPanel();
    if (!shown || panel_) return;
    panel_ = makePanel();
    row_->layout()->addWidget(panel_);
}

}  // namespace tolvex
