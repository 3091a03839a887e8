/*
 * Lays out the translate page as a header, access banners, the language bar and two text cards,
 * with a style panel beside them while the route asks for it. The desk holds the page's state and
 * the widgets follow its signals. The header and panel are not updated in place: each is built for
 * certain values, which the page remembers (headerCloud_, panelKeys_ and the panel's "style"
 * property), and is replaced when those no longer match. followPanel is the one place that puts a
 * panel up.
 */
#include "MainWindow/TranslatePage.hpp"

#include <QApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Kit/A/HowItLooks.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "LanguageModels/Prompts.hpp"
#include "MainWindow/DeskPageFrame.hpp"
#include "MainWindow/LanguageBar.hpp"
#include "MainWindow/ResultPane.hpp"
#include "MainWindow/SourcePane.hpp"
#include "MainWindow/TranslateDesk.hpp"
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

// The styles in the order the picker offers them.
constexpr TranslationStyle styleOrder[] = {TranslationStyle::direct, TranslationStyle::formal, TranslationStyle::casual,
                                           TranslationStyle::strict, TranslationStyle::scientific};

// One option row per style, the page's own checked; a pick changes the page's style.
QWidget* makeStylePicker(const KitContext& ui, TranslateDesk& desk) {
    // The checked row is settled here, when the rows are built, so a later change of style needs a
    // new picker; the page's handler for the desk's changes sees to that.
    auto* picker = new QWidget;
    picker->setAccessibleName(QString::fromStdString(ui.t()("ws.style")));
    auto* rows = new QVBoxLayout(picker);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    for (const TranslationStyle style : styleOrder) {
        const std::string name(rawValue(style));
        // The row's callback holds the desk by reference, so the desk must outlive the picker, and
        // the style by value because the loop variable is gone by the time of a click.
        rows->addWidget(uiAnchor(new PanelOption(ui.t()("style." + name + ".short"), ui.t()("ws.style." + name),
                                                 desk.style() == style, [&desk, style] { desk.setStyle(style); }),
                                 "ws.style." + name));
    }
    return picker;
}

}  // namespace

TextCards::TextCards(QWidget* first, QWidget* second, QWidget* parent)
    : QWidget(parent), first_(first), second_(second) {
    // Taking both cards as children makes this widget their owner. They are in no layout, so
    // resizeEvent alone places them.
    first_->setParent(this);
    second_->setParent(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void TextCards::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (sideBySide()) {
        // Halves round down, and the second card is set from the far edge. If 801 remains after
        // the gap, each card gets 400 and the spare pixel widens the gap, so the outer edges stay
        // flush.
        const int each = (width() - gap) / 2;
        first_->setGeometry(0, 0, each, height());
        second_->setGeometry(width() - each, 0, each, height());
    } else {
        const int each = (height() - gap) / 2;
        first_->setGeometry(0, 0, width(), each);
        second_->setGeometry(0, height() - each, width(), each);
    }
}

// makeHeader() runs among the initialisers and reads ui_, models_, workspace_, links_ and
// account_, so these have to stay declared before header_.
TranslatePage::TranslatePage(InterfaceState& ui, SettingsState& settings, ModelsState& models, Clock& clock,
                             WorkspaceRoute& workspace, ServiceLinks& links, AccountState& account, TranslateDesk& desk,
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
      languageBar_(new LanguageBar(ui, settings, desk)),
      source_(new SourcePane(ui, settings, desk, dictation)),
      result_(new ResultPane(ui, settings, models, links, workspace, desk)),
      cards_(new TextCards(source_, result_)) {
    const DeskPageFrame frame = DeskPageFrame::build(*this, header_, banners_, std::nullopt);
    row_ = frame.row;
    frame.stack->addWidget(languageBar_);
    // The stretch of 1 gives the cards the height that the rows above them leave over.
    frame.stack->addWidget(cards_, 1);

    connect(&workspace_, &WorkspaceRoute::changed, this, &TranslatePage::followPanel);
    settings_.version.onChange(this, &TranslatePage::followSettings);
    // The picker's check follows the style, whoever changed it; a row picked from the keyboard keeps it.
    connect(&desk, &TranslateDesk::changed, this, [this] {
        // The desk signals every edit of the text too; comparing the style the panel was built for
        // keeps typing from rebuilding it.
        if (panel_ && panel_->property("style").toInt() != int(desk_.style())) {
            const QWidget* focused = QApplication::focusWidget();
            // The focused row's name has to be read before the panel is dropped, as the row goes
            // with it. The new row is found by that name, so row names must be the same in each
            // build.
            const QString kept = focused && panel_->isAncestorOf(focused) ? focused->objectName() : QString();
            dropPanel();
            followPanel();
            if (auto* row = kept.isEmpty() ? nullptr : panel_->findChild<QWidget*>(kept))
                row->setFocus(Qt::OtherFocusReason);
        }
    });
    // The route may already ask for the panel when the page is built, and no signal would announce
    // that. It comes last because it needs row_.
    followPanel();
}

PageHeader* TranslatePage::makeHeader() {
    // Remembers which kind of provider the header was built for, which followSettings compares
    // with the current one.
    headerCloud_ = models_.translator().mainProvider() != "local";
    return new PageHeader(ui_, workspace_, links_, account_,
                          {.title = ui_.t()("ws.page.translate"),
                           .cloud = headerCloud_,
                           .panelPage = WorkspacePage::translate,
                           .actions = {new AssistBadge(ui_, links_, workspace_)}});
}

void TranslatePage::followSettings() {
    // Only a move between "local" and any other provider replaces the header; going from one
    // non-local provider to another leaves it alone.
    if ((models_.translator().mainProvider() != "local") != headerCloud_)
        DeskPageFrame::replaceHeader(*this, header_, makeHeader());
    // The hint shows the shortcut's keycaps as they were when the panel was built, so a changed
    // shortcut needs a new panel. With no panel up there is nothing to renew, since makePanel
    // reads the keys afresh.
    if (panel_ && quickTranslateKeycaps(settings_.store(), ui_.t()) != panelKeys_) {
        dropPanel();
        followPanel();
    }
}

RightPanel* TranslatePage::makePanel() {
    panelKeys_ = quickTranslateKeycaps(settings_.store(), ui_.t());
    auto* hint = new HowItLooks(ui_, ui_.t()("ws.quickHint"), panelKeys_, "translate");
    auto* panel = new RightPanel(workspace_, ui_.t()("ws.translateSettings"), SettingsSection::translate, hint,
                                 {makePanelCaption(ui_.t()("ws.style")), makeStylePicker(ui_, desk_)});
    // The mark that the handler for the desk's changes checks; without it a new style would not be
    // told from the one shown.
    panel->setProperty("style", int(desk_.style()));
    return panel;
}

void TranslatePage::dropPanel() { DeskPageFrame::dropPanel(panel_); }

void TranslatePage::followPanel() {
    const bool shown = workspace_.panelShown(WorkspacePage::translate);
    // Does nothing when the panel's presence already matches the route, so it can be called at any
    // time. To renew a panel that stays shown, dropPanel has to come first.
    if (shown == (panel_ != nullptr)) return;
    if (!shown) {
        dropPanel();
        return;
    }
    panel_ = makePanel();
    row_->layout()->addWidget(panel_);
}

}  // namespace tolvex
