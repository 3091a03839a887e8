/*
 * Builds the correct page as a column of header, banners, view switch and text card, with a right
 * panel beside it that exists only while the route shows it. The switch and the style dropdown
 * read and write the desk through getter and setter pairs, and the desk's changed signal leads
 * back here. Header and panel are not edited in place: the page remembers the inputs each was
 * built for and builds a new one when a change of the settings or the desk, or for the panel also
 * of the route, makes them differ.
 */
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
#include "State/AccountState.hpp"
#include "State/InterfaceState.hpp"
#include "State/ModelsState.hpp"
#include "State/ServiceLinks.hpp"
#include "State/SettingsState.hpp"
#include "State/WorkspaceRoute.hpp"

namespace tolvex {

namespace {

// The correction styles in the order the dropdown offers them.
constexpr TranslationStyle correctStyleOrder[] = {TranslationStyle::direct, TranslationStyle::formal,
                                                  TranslationStyle::casual, TranslationStyle::strict,
                                                  TranslationStyle::scientific};

// The title keys are made from the style's raw value, so a style added to the order also needs its
// "style.<raw value>.short" text. Both lambdas hold the desk by reference, so it must outlive the
// dropdown.
QWidget* makeStyleDropdown(const KitContext& ui, CorrectDesk& desk) {
    std::vector<DSOption<TranslationStyle>> options;
    for (const TranslationStyle style : correctStyleOrder)
        options.push_back({.value = style, .title = ui.t()("style." + std::string(rawValue(style)) + ".short")});
    return uiAnchor(
        new ADropdown<TranslationStyle>({[&desk] { return desk.grammarStyle(); },
                                         [&desk](const TranslationStyle& style) { desk.setGrammarStyle(style); }},
                                        std::move(options), std::nullopt, ui.t()("ws.correctStyle")),
        "ws.correctStyle");
}

}  // namespace

// Members are initialised in the order they are declared, so makeHeader, called for header_, finds
// headerShown_ already constructed and the references it reads already bound. Moving header_ above
// them in the class would break that.
CorrectPage::CorrectPage(InterfaceState& ui, SettingsState& settings, ModelsState& models, Clock& clock,
                         WorkspaceRoute& workspace, ServiceLinks& links, AccountState& account, CorrectDesk& desk,
                         TrustWatch& trust, DictationWatch* dictation, QWidget* parent)
    : QWidget(parent),
      ui_(ui),
      settings_(settings),
      models_(models),
      workspace_(workspace),
      links_(links),
      account_(account),
      desk_(desk),
      header_(makeHeader()),
      banners_(new AccessBanners(ui, settings, models, clock, workspace, links, account, trust)),
      card_(new CorrectCard(ui_, settings_, models_, workspace_, desk, dictation)) {
    // At most 760 wide, centred in the width the panel leaves.
    const DeskPageFrame frame = DeskPageFrame::build(*this, header_, banners_, contentMaxWidth + 48);
    row_ = frame.row;
    viewSwitch_ = uiAnchor(
        new ASeg<bool>(
            {[&desk] { return desk.showChanges(); }, [&desk](const bool& shown) { desk.setShowChanges(shown); }},
            {{true, ui_.t()("ws.withChanges"), std::nullopt}, {false, ui_.t()("ws.resultOnly"), std::nullopt}}, "seg"),
        "ws.correctView");
    viewSwitch_->setAccessibleName(QString::fromStdString(ui_.t()("ws.correctViewLabel")));
    frame.stack->addWidget(viewSwitch_, 0, Qt::AlignLeft);
    frame.stack->addWidget(card_, 1);

    connect(&workspace_, &WorkspaceRoute::changed, this, &CorrectPage::followPanel);
    settings_.version.onChange(this, [this] {
        followHeader();
        followPanel();
    });
    // The switch is refreshed because the desk's value can change without a click on it.
    // followHeader compares first, so a change that leaves the subtitle and the cloud mark as they
    // were keeps the header widget.
    connect(&desk, &CorrectDesk::changed, this, [this] {
        viewSwitch_->refresh();
        followHeader();
        followPanel();
    });
    // No signal has led here yet, so a panel the route already shows is made now.
    followPanel();
}

// Everything in the header that can change while the page lives; a new varying part belongs here
// too, or followHeader will not notice it. Any provider other than "local" counts as cloud.
CorrectPage::HeaderFor CorrectPage::headerFor() const {
    return {desk_.subtitle(), models_.translator().assistProvider() != "local"};
}

// Stores the inputs before building, so headerShown_ describes the header returned and the next
// followHeader compares against it.
PageHeader* CorrectPage::makeHeader() {
    headerShown_ = headerFor();
    return new PageHeader(ui_, workspace_, links_, account_,
                          {.title = ui_.t()("ws.page.correct"),
                           .subtitle = headerShown_.subtitle.value_or(""),
                           .cloud = headerShown_.cloud,
                           .panelPage = WorkspacePage::correct,
                           .actions = {new AssistBadge(ui_, links_, workspace_)}});
}

void CorrectPage::followHeader() {
    if (headerFor() != headerShown_) DeskPageFrame::replaceHeader(*this, header_, makeHeader());
}

RightPanel* CorrectPage::makePanel() {
    const std::string hintKey = CorrectDesk::assistHintKey(settings_.store());
    std::vector<std::string> keys = CorrectDesk::assistHintKeycaps(settings_.store(), ui_.t());
    // The tuple takes copies, and must do so before `keys` is moved into the hint below; otherwise
    // the stored caps would be empty and followPanel would rebuild the panel each time.
    panelFor_ = std::tuple(desk_.grammarStyle(), hintKey, keys);
    auto* hint = new HowItLooks(ui_, ui_.t()(hintKey), std::move(keys), "grammar");
    corrections_ = new CorrectionsList(ui_, desk_);
    auto* note = uiAnchor(new KitLabel(ui_.t()("ws.gstyleNote." + std::string(rawValue(desk_.grammarStyle())))),
                          "ws.gstyleNote");
    note->setFont(kit::font(12));
    note->setColour(A::subtle);
    note->setWrapping(true);
    note->setContentsMargins(12, 0, 12, 0);
    return new RightPanel(workspace_, ui_.t()("ws.correctSettings"), SettingsSection::assist, hint,
                          {corrections_, makePanelCaption(ui_.t()("ws.parameters")),
                           new PanelRow(ui_.t()("ws.style"), makeStyleDropdown(ui_, desk_)), note});
}

// The corrections list sits inside the panel, so its pointer is cleared along with it. followPanel
// tests panel_ straight after this call and builds a new panel only if it is null by then.
void CorrectPage::dropPanel() {
    DeskPageFrame::dropPanel(panel_);
    corrections_ = nullptr;
    panelFor_.reset();
}

// Can be called at any time: a hidden panel is dropped, one built for another style, hint or key
// caps is dropped and rebuilt in the same call, and a fitting one is left alone. The corrections
// are not part of the comparison, because CorrectionsList follows the desk itself.
void CorrectPage::followPanel() {
    const bool shown = workspace_.panelShown(WorkspacePage::correct);
    if (panel_ &&
        (!shown || panelFor_ != std::tuple(desk_.grammarStyle(), CorrectDesk::assistHintKey(settings_.store()),
                                           CorrectDesk::assistHintKeycaps(settings_.store(), ui_.t()))))
        dropPanel();
    if (!shown || panel_) return;
    panel_ = makePanel();
    row_->layout()->addWidget(panel_);
}

}  // namespace tolvex
