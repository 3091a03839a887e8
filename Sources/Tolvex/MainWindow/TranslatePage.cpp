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
#include "State/AppState.hpp"

namespace tolvex {

namespace {

// The styles in the order the picker offers them.
constexpr TranslationStyle styleOrder[] = {TranslationStyle::direct, TranslationStyle::formal, TranslationStyle::casual,
                                           TranslationStyle::strict, TranslationStyle::scientific};

// One option row per style, the page's own checked; a pick changes the page's style.
QWidget* makeStylePicker(AppState& state, TranslateDesk& desk) {
    auto* picker = new QWidget;
    picker->setAccessibleName(QString::fromStdString(state.ui().t()("ws.style")));
    auto* rows = new QVBoxLayout(picker);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    for (const TranslationStyle style : styleOrder) {
        const std::string name(rawValue(style));
        rows->addWidget(
            uiAnchor(new PanelOption(state.ui().t()("style." + name + ".short"), state.ui().t()("ws.style." + name),
                                     desk.style() == style, [&desk, style] { desk.setStyle(style); }),
                     "ws.style." + name));
    }
    return picker;
}

}  // namespace

TextCards::TextCards(QWidget* first, QWidget* second, QWidget* parent)
    : QWidget(parent), first_(first), second_(second) {
    first_->setParent(this);
    second_->setParent(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void TextCards::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (sideBySide()) {
        const int each = (width() - gap) / 2;
        first_->setGeometry(0, 0, each, height());
        second_->setGeometry(width() - each, 0, each, height());
    } else {
        const int each = (height() - gap) / 2;
        first_->setGeometry(0, 0, width(), each);
        second_->setGeometry(0, height() - each, width(), each);
    }
}

TranslatePage::TranslatePage(AppState& state, TranslateDesk& desk, TrustWatch& trust, DictationWatch* dictation,
                             QWidget* parent)
    : QWidget(parent),
      state_(state),
      desk_(desk),
      header_(makeHeader()),
      banners_(new AccessBanners(state.ui(), state.settings(), state.models(), state.records().clock(),
                                 state.workspace(), state.links(), state.account(), trust)),
      languageBar_(new LanguageBar(state.ui(), state.settings(), desk)),
      source_(new SourcePane(state, desk, dictation)),
      result_(new ResultPane(state.ui(), state.settings(), state.models(), state.links(), state.workspace(), desk)),
      cards_(new TextCards(source_, result_)) {
    const DeskPageFrame frame = DeskPageFrame::build(*this, header_, banners_, std::nullopt);
    row_ = frame.row;
    frame.stack->addWidget(languageBar_);
    frame.stack->addWidget(cards_, 1);

    connect(&state.workspace(), &WorkspaceRoute::changed, this, &TranslatePage::followPanel);
    state.settings().version.onChange(this, &TranslatePage::followSettings);
    // The picker's check follows the style, whoever changed it; a row picked from the keyboard keeps it.
    connect(&desk, &TranslateDesk::changed, this, [this] {
        if (panel_ && panel_->property("style").toInt() != int(desk_.style())) {
            const QWidget* focused = QApplication::focusWidget();
            const QString kept = focused && panel_->isAncestorOf(focused) ? focused->objectName() : QString();
            dropPanel();
            followPanel();
            if (auto* row = kept.isEmpty() ? nullptr : panel_->findChild<QWidget*>(kept))
                row->setFocus(Qt::OtherFocusReason);
        }
    });
    followPanel();
}

PageHeader* TranslatePage::makeHeader() {
    headerCloud_ = state_.models().translator().mainProvider() != "local";
    return new PageHeader(state_.ui(), state_.workspace(), state_.links(), state_.account(),
                          {.title = state_.ui().t()("ws.page.translate"),
                           .cloud = headerCloud_,
                           .panelPage = WorkspacePage::translate,
                           .actions = {new AssistBadge(state_.ui(), state_.links(), state_.workspace())}});
}

void TranslatePage::followSettings() {
    if ((state_.models().translator().mainProvider() != "local") != headerCloud_)
        DeskPageFrame::replaceHeader(*this, header_, makeHeader());
    if (panel_ && quickTranslateKeycaps(state_.settings().store(), state_.ui().t()) != panelKeys_) {
        dropPanel();
        followPanel();
    }
}

RightPanel* TranslatePage::makePanel() {
    panelKeys_ = quickTranslateKeycaps(state_.settings().store(), state_.ui().t());
    auto* hint = new HowItLooks(state_.ui(), state_.ui().t()("ws.quickHint"), panelKeys_, "translate");
    auto* panel =
        new RightPanel(state_.workspace(), state_.ui().t()("ws.translateSettings"), SettingsSection::translate, hint,
                       {makePanelCaption(state_.ui().t()("ws.style")), makeStylePicker(state_, desk_)});
    panel->setProperty("style", int(desk_.style()));
    return panel;
}

void TranslatePage::dropPanel() { DeskPageFrame::dropPanel(panel_); }

void TranslatePage::followPanel() {
    const bool shown = state_.workspace().panelShown(WorkspacePage::translate);
    if (shown == (panel_ != nullptr)) return;
    if (!shown) {
        dropPanel();
        return;
    }
    panel_ = makePanel();
    row_->layout()->addWidget(panel_);
}

}  // namespace tolvex
