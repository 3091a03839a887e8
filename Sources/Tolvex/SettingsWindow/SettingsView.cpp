#include "SettingsWindow/SettingsView.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <stdexcept>
#include <utility>

#include "App/AppInfo.hpp"
#include "Hotkeys/HotkeyCenter.hpp"
#include "Kit/DS/DSButton.hpp"
#include "Kit/DS/DSLabel.hpp"
#include "Kit/DS/DSLink.hpp"
#include "Kit/Popups/ComboOpenState.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/RoundedGround.hpp"
#include "Kit/Style/SkinBackdrop.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Notices/Licenses.hpp"
#include "SettingsWindow/AppearanceTab.hpp"
#include "SettingsWindow/AssistantTab.hpp"
#include "SettingsWindow/HotkeysTab.hpp"
#include "SettingsWindow/InterpreterTab.hpp"
#include "SettingsWindow/LegalLinks.hpp"
#include "SettingsWindow/LicensesTab.hpp"
#include "SettingsWindow/PermissionsTab.hpp"
#include "SettingsWindow/ProviderTab.hpp"
#include "SettingsWindow/SettingsBand.hpp"
#include "SettingsWindow/SettingsRoute.hpp"
#include "SettingsWindow/SettingsSidebarItem.hpp"
#include "SettingsWindow/StylesTab.hpp"
#include "SettingsWindow/TabBadges.hpp"
#include "SettingsWindow/VoiceTab.hpp"
#include "State/BuildIdentity.hpp"
#include "State/InterfaceState.hpp"
#include "State/ModelsState.hpp"
#include "State/PermissionsStatus.hpp"
#include "State/RecordsState.hpp"
#include "State/SettingsDraft.hpp"
#include "State/SettingsState.hpp"

namespace tolvex {

namespace {

constexpr Clock::Duration savedCloseDelay = std::chrono::milliseconds(500);  // the saved label shows this long

KitLabel* settingsText(KitLabel* label, int pixels, QFont::Weight weight, std::optional<DynColor> colour) {
    QFont font = label->font();
    font.setPixelSize(pixels);
    font.setWeight(weight);
    label->setFont(font);
    label->setColour(colour);
    return label;
}

}  // namespace

SettingsView::SettingsView(InterfaceState& ui, ModelsState& models, SettingsState& settings, const SharedData& shared,
                           ServiceLinks& links, const RecordsState& records, SettingsDraft& draft, SettingsTab tab,
                           std::optional<std::string> providerPanel, SettingsRoute& route,
                           PermissionsStatus* permissions, QWidget* parent)
    : QWidget(parent),
      ui_(ui),
      models_(models),
      settings_(settings),
      shared_(shared),
      links_(links),
      records_(records),
      draft_(draft),
      route_(route),
      permissions_(permissions),
      tab_(tab),
      providerPanel_(std::move(providerPanel)),
      calls_(MainQueue::shared()) {
    permissions_->setParent(this);
    setMinimumSize(720, 520);
    auto* backdrop = new SkinBackdrop(this);
    backdrop->lower();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    build();
    shortcuts();

    connect(&draft_, &SettingsDraft::valuesChanged, this, [this] {
        buildSidebar();
        refreshFooter();
    });
    connect(&draft_, &SettingsDraft::baselineChanged, this, [this] { refreshFooter(); });
    const auto rebuild = [this] { buildSidebar(); };
    models_.whisperStatus.onChange(this, rebuild);
    models_.supertonicStatus.onChange(this, rebuild);
    settings_.lastSave.onChange(this, [this] { refreshFooter(); });
    // Another skin or language: everything is made again in its shapes and words (a page's own state starts
    // afresh); the view's own fields keep their values.
    ui_.skin.onChange(this, [this] { build(); });
    ui_.texts.onChange(this, [this] { build(); });
    connect(permissions_, &PermissionsStatus::changed, this, rebuild);
    connect(&route_, &SettingsRoute::countChanged, this, &SettingsView::routed);
    QTimer::singleShot(0, permissions_, [permissions = permissions_] { permissions->refresh(); });
}

SettingsView::~SettingsView() = default;

void SettingsView::build() {
    // The control that changed the skin may still be on the stack: the old bands go once it has returned.
    if (content_) {
        content_->hide();
        content_->deleteLater();
    }
    content_ = new QWidget();
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header());
    auto* middle = new QHBoxLayout();
    middle->setSpacing(0);
    middle->addLayout(sidebar());
    pageHost_ = new QWidget();
    auto* pageLayout = new QVBoxLayout(pageHost_);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    middle->addWidget(pageHost_, 1);
    column->addLayout(middle, 1);
    column->addWidget(footer());
    layout()->addWidget(content_);

    buildSidebar();
    showPage();
    refreshFooter();
}

QLayout* SettingsView::sidebar() {
    auto* sidebar = new QWidget();
    sidebar->setFixedWidth(216);
    auto* side = new QVBoxLayout(sidebar);
    side->setContentsMargins(8, 8, 8, 12);
    side->setSpacing(4);
    // The rows scroll where the window is too short for all of them.
    auto* list = new QWidget();
    items_ = new QVBoxLayout(list);
    items_->setContentsMargins(0, 0, 0, 0);
    items_->setSpacing(4);
    items_->setAlignment(Qt::AlignTop);
    auto* rows = new QScrollArea();
    rows->setFrameShape(QFrame::NoFrame);
    rows->setWidgetResizable(true);
    rows->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rows->viewport()->setAutoFillBackground(false);
    rows->setWidget(list);
    list->setAutoFillBackground(false);  // the panel shows through
    side->addWidget(rows, 1);
    side->addWidget(about());
    // The panel: opaque surface in aurora, a veil of it elsewhere; square with its trailing line in graphite.
    const Skin skin = Skins::current();
    const SkinColors& colours = SkinColors::current();
    kit::bordered(sidebar, skin == Skin::aurora ? colours.surface : colours.surface.opacity(0.6),
                  skin == Skin::graphite ? 0 : 14, colours.line);
    auto* inset = new QVBoxLayout();
    inset->setContentsMargins(10, 5, 0, 5);
    inset->addWidget(sidebar);
    return inset;
}

QWidget* SettingsView::header() {
    auto* band = new SettingsBand(SettingsBand::Edge::bottom);
    band->setMinimumHeight(56);
    auto* column = new QVBoxLayout(band);
    // The window manager's title bar holds the window buttons, so the title starts near the edge.
    column->setContentsMargins(20, 12, 20, 12);
    column->setSpacing(2);
    auto* title = settingsText(new KitLabel(ui_.t()("settings.title")), 15, QFont::DemiBold, std::nullopt);
    title->setHeading(true);
    column->addWidget(title);
    auto* subtitle =
        settingsText(new KitLabel(ui_.t()("settings.subtitle")), 12, QFont::Normal, SkinColors::current().muted);
    subtitle->setWrapping(true);
    column->addWidget(subtitle);
    return band;
}

QWidget* SettingsView::about() {
    auto* box = new QWidget();
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(12, 0, 12, 0);
    column->setSpacing(2);
    const std::string bundled = BuildIdentity::version();
    const std::string version = bundled.empty() ? "\u2013" : bundled;
    auto* line = settingsText(new KitLabel(ui_.t()("settings.version", {{"version", version}})), 11, QFont::Normal,
                              SkinColors::current().subtle);
    column->addWidget(line);
    const std::string email(AppInfo::contactEmail);
    if (const QUrl mail(QString::fromStdString("mailto:" + email), QUrl::StrictMode); mail.isValid()) {
        auto* contact = new DSLink({SkinColors::current().subtle}, email);
        QFont font = contact->font();
        font.setPixelSize(11);
        contact->setFont(font);
        contact->setObjectName("settings:contact");
        contact->setToolTip(QString::fromStdString(ui_.t()("about.contact", {{"email", email}})));
        connect(contact, &QAbstractButton::clicked, this, [this, mail] { ui_.openURL(mail.toString().toStdString()); });
        column->addWidget(contact);
    }
    column->addWidget(new LegalLinks(ui_));
    return box;
}

QWidget* SettingsView::footer() {
    auto* band = new SettingsBand(SettingsBand::Edge::top);
    auto* row = new QHBoxLayout(band);
    row->setContentsMargins(20, 12, 20, 12);
    row->setSpacing(8);
    savedLabel_ = new DSLabel({4}, ui_.t()("common.saved"), "checkmark.circle");
    savedLabel_->setObjectName("settings:saved");
    QFont font = savedLabel_->font();
    font.setPixelSize(12);
    font.setWeight(QFont::Medium);
    savedLabel_->setFont(font);
    kit::setForeground(savedLabel_, SkinColors::current().success);
    row->addWidget(savedLabel_);
    error_ = settingsText(new KitLabel(), 12, QFont::Medium, SkinColors::current().danger);
    error_->setObjectName("settings:notSaved");
    error_->setWrapping(true);
    row->addWidget(error_, 1);
    auto* cancel = new DSButton({DSVariant::ghost, DSSize::md, false}, ui_.t()("common.cancel"));
    cancel->setObjectName("settings:cancel");
    connect(cancel, &QAbstractButton::clicked, this, [this] { close(); });
    save_ = new DSButton({DSVariant::primary, DSSize::md, false}, ui_.t()("common.save"));
    save_->setObjectName("settings:save");
    connect(save_, &QAbstractButton::clicked, this, &SettingsView::save);
    row->addWidget(cancel);
    row->addWidget(save_);
    return band;
}

void SettingsView::shortcuts() {
    auto* saveKey = new QShortcut(QKeySequence::Save, this);
    connect(saveKey, &QShortcut::activated, this, [this] {
        if (save_->isEnabled()) save();
    });
    // While a search combo's popup is open, Escape is the popup's.
    auto* escape = new QShortcut(Qt::Key_Escape, this);
    escape->setEnabled(!ComboOpenState::shared().isOpen());
    connect(escape, &QShortcut::activated, this, [this] { close(); });
    connect(&ComboOpenState::shared(), &ComboOpenState::isOpenChanged, escape,
            [escape](bool open) { escape->setEnabled(!open); });
}

void SettingsView::buildSidebar() {
    while (auto* item = items_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const auto& info : settingsTabs) {
        SettingsSidebarItem::Look look{.title = ui_.t()("settings.tab." + std::string(info.id)),
                                       .icon = std::string(info.icon),
                                       .tint = settingsTabTint(info.id).value_or(SkinColors::current().accent),
                                       .active = info.tab == tab_,
                                       .badge = TabBadges::badge(models_, draft_, *permissions_, info.tab)};
        items_->addWidget(new SettingsSidebarItem(std::move(look), [this, tab = info.tab] { select(tab); }));
    }
}

void SettingsView::select(SettingsTab tab) {
    if (tab == SettingsTab::permissions) permissions_->refresh();
    if (tab == tab_) return;
    tab_ = tab;
    // The click that selects comes from a row of the sidebar being rebuilt: rebuild once it has returned.
    QTimer::singleShot(0, this, [this] { buildSidebar(); });
    showPage();
}

QWidget* SettingsView::tabPage(SettingsTab tab) {
    // The models tab with its local models in view.
    const auto openModels = [this] {
        providerPanel_ = "local";
        select(SettingsTab::provider);
    };
    switch (tab) {
        case SettingsTab::provider:
            return new ProviderTab(ui_, models_, settings_, links_, draft_,
                                   [this](const std::string& panel) { providerPanel_ = panel; });
        case SettingsTab::assistant:
            return new AssistantTab(ui_, models_, shared_, draft_);
        case SettingsTab::voice:
            return new VoiceTab(ui_, models_, settings_, draft_, openModels);
        case SettingsTab::interpreter:
            return new InterpreterTab(ui_, models_, settings_, shared_, links_, draft_, openModels);
        case SettingsTab::hotkeys:
            return new HotkeysTab(ui_, models_, settings_, shared_, draft_, HotkeyCenter::shared());
        case SettingsTab::permissions:
            return new PermissionsTab(ui_, links_, records_, *permissions_, [this] { requestTrust(); });
        case SettingsTab::licenses:
            return new LicensesTab(ui_, records_, Licenses::folder());
        case SettingsTab::styles:
            return new StylesTab(ui_, models_, shared_, draft_);
        case SettingsTab::appearance:
            return new AppearanceTab(ui_, settings_, shared_, draft_);
        default:
            break;
    }
    auto* page = new QWidget();
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    auto* title = settingsText(new KitLabel(ui_.t()("settings.tab." + std::string(settingsTabInfo(tab).id))), 15,
                               QFont::DemiBold, std::nullopt);
    title->setHeading(true);
    column->addWidget(title);
    column->addStretch();
    return page;
}

void SettingsView::showPage() {
    auto* layout = pageHost_->layout();
    while (auto* item = layout->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    QWidget* page = tabPage(tab_);
    page->setObjectName(QString::fromStdString("settings:page:" + std::string(settingsTabInfo(tab_).id)));
    auto* padded = new QWidget();
    auto* pad = new QVBoxLayout(padded);
    pad->setContentsMargins(20, 20, 20, 20);
    pad->addWidget(page);
    if (tab_ == SettingsTab::licenses) {
        layout->addWidget(padded);
        return;
    }
    auto* scroll = new QScrollArea();
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidget(padded);
    layout->addWidget(scroll);
}

void SettingsView::refreshFooter() {
    const bool canSave = !draft_.changes().empty() && !draft_.hasDuplicateHotkeys();
    save_->setEnabled(canSave);
    save_->setToolTip(draft_.hasDuplicateHotkeys() ? QString::fromStdString(ui_.t()("hk.fixDuplicates")) : "");
    // A failed save keeps its reason on screen until a save succeeds.
    const auto& error = settings_.lastSave().error;
    const bool failed = error && !saved_;
    error_->setText(failed ? *error : "");  // empty, it still holds the space before the buttons
    savedLabel_->setVisible(saved_ && !failed);
}

void SettingsView::save() {
    std::set<std::string> keys;
    try {
        keys = draft_.save();
    } catch (const std::runtime_error&) {
        refreshFooter();  // the settings hold the reason; the edits stay
        return;
    }
    saved_ = true;
    refreshFooter();
    onSaved(keys);
    calls_.after(records_.clock(), savedCloseDelay, {}, [this] { close(); });
}

void SettingsView::routed() {
    if (route_.panel()) providerPanel_ = route_.panel();
    if (route_.tab() != tab_) {
        tab_ = route_.tab();
        buildSidebar();
        showPage();
    }
}

}  // namespace tolvex
