/*
 * Shows one settings section, or a subpage of it, beside the sidebar. The pair section_ and sub_
 * decides what is shown: setSection(), openSubpage() and closeSubpage() change it first and then
 * call rebuild(), which makes the header and the scrolled content anew. The draft, the permissions
 * status, the sidebar and the failure strip are made once and outlast each rebuild, so edits held
 * in the draft survive a change of page. Replaced widgets are hidden at once and deleted a turn
 * later.
 */
#include "MainWindow/SettingsPage.hpp"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "App/DebugEnvironment.hpp"
#include "Kit/A/AContainers.hpp"
#include "Kit/A/AGroundFade.hpp"
#include "Kit/Base/FocusRing.hpp"
#include "Kit/Base/GroundScroll.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "MainWindow/SettingsNav.hpp"
#include "PageKit/PageHeader.hpp"
#include "PageKit/SaveProblemStrip.hpp"
#include "Recognition/DictationTerms.hpp"
#include "SettingsSection/InstructionLink.hpp"
#include "State/AccountState.hpp"
#include "State/InterfaceState.hpp"
#include "State/PermissionsStatus.hpp"
#include "State/SettingsDraft.hpp"
#include "State/SettingsState.hpp"

namespace tolvex {

namespace {

// The share of the column's height over which its content fades out at the bottom.
constexpr double fadeShare = 0.12;

}  // namespace

SettingsPage::SettingsPage(const InterfaceState& ui, SettingsState& settings, const ServiceLinks& links,
                           WorkspaceRoute& workspace, const AccountState& account, SectionBuilder sectionPage,
                           SettingsSection section, QWidget* parent)
    : QWidget(parent),
      ui_(ui),
      settings_(settings),
      account_(account),
      sectionPage_(std::move(sectionPage)),
      section_(section),
      draft_(new SettingsDraft(settings, this)),
      permissions_(new PermissionsStatus()) {
    // It was made without a parent; from here on the page owns and deletes it.
    permissions_->setParent(this);
    // The draft autosaves right after a write through these settings, so they are there whenever it does.
    draft_->setAutosave([&settings](const std::set<std::string>& keys) { settings.onSaved(keys); });
    // Another writer's save (or this page's, once applied) shows in the pages; a turn later, so that a save made
    // inside one of the draft's own writes does not reach back into it.
    settings.version.onChange(
        draft_,
        [this] {
            // The callback does not learn which keys changed, so the draft is handed every stored
            // key.
            std::vector<std::string> keys;
            for (const auto& [key, value] : settings_.store().all()) keys.push_back(key);
            draft_->adopt(keys);
        },
        Qt::QueuedConnection);
    // The words subpage's subtitle counts the draft's terms.
    connect(draft_, &SettingsDraft::valuesChanged, this, &SettingsPage::renewHeader, Qt::QueuedConnection);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    nav_ = new SettingsNav(ui, settings, links, workspace, section, this);
    row->addWidget(nav_);
    auto* column = new QWidget(this);
    body_ = new QVBoxLayout(column);
    body_->setContentsMargins(0, 0, 0, 0);
    body_->setSpacing(0);
    row->addWidget(column, 1);
    failureHolder_ = new QWidget(column);
    auto* failureRow = new QVBoxLayout(failureHolder_);
    failureRow->setContentsMargins(32, 0, 32, 8);
    failure_ = new SaveProblemStrip(settings, failureHolder_);
    failureRow->addWidget(failure_);
    // The holder is hidden along with the strip, otherwise its bottom margin of 8 would leave a
    // gap while there is no failure.
    failureHolder_->setVisible(failure_->shown().has_value());
    connect(failure_, &SaveProblemStrip::changed, failureHolder_,
            [this] { failureHolder_->setVisible(failure_->shown().has_value()); });

    connect(permissions_, &PermissionsStatus::changed, this,
            [this] { nav_->setNeedsAttention(permissions_->loaded() && !permissions_->allGranted()); });
    // Called after the connection above, so that its result cannot be missed.
    permissions_->refresh();

    // Set before the first rebuild(), which then opens straight on the subpage.
    if (const auto asked = DebugEnvironment::value("TOLVEX_SNAPSHOT_SUB"))
        sub_ = SettingsSubpage::snapshotNamed(*asked);
    // Every save reloads the texts: the page is laid out again only in another language, so that an editor being
    // typed in keeps its text and the keyboard.
    ui.texts.onChange(this, [this] {
        if (ui_.t().locale() != builtLanguage_) rebuild();
    });
    // Signing in or out changes the account section's subtitle, so the page is laid out again.
    account.signedIn.onChange(this, &SettingsPage::rebuild);
    rebuild();
}

// Asking for the section already shown changes nothing: an open subpage stays open, and the
// content keeps its widgets and focus.
void SettingsPage::setSection(SettingsSection section) {
    if (section == section_) return;
    section_ = section;
    sub_.reset();
    // The remembered position counts controls of the old section and would point at an unrelated
    // one in the new.
    cameFrom_.reset();
    nav_->setSection(section);
    permissions_->refresh();
    rebuild();
}

// Remembers where the keyboard was only when leaving the section itself; going from one subpage to
// another keeps the first position.
void SettingsPage::openSubpage(const SettingsSubpage& sub) {
    if (!sub_ && scroll_) {
        // An index is kept rather than a pointer, because rebuild() deletes the control. Focus
        // outside the content gives -1, which is stored as no position.
        const auto at = kit::keyboardStops(scroll_).indexOf(QApplication::focusWidget());
        cameFrom_ = at >= 0 ? std::optional(at) : std::nullopt;
    }
    sub_ = sub;
    rebuild();
}

void SettingsPage::closeSubpage() {
    if (!sub_) return;
    sub_.reset();
    rebuild();
    // The section is made anew in the same order: the keyboard goes back to the control that opened the subpage.
    const auto stops = kit::keyboardStops(scroll_);
    // The section may come back with fewer controls, so the position is checked against the new
    // list. If 7 was kept and only 6 stops exist, the focus is not moved.
    if (cameFrom_ && *cameFrom_ < stops.size()) stops[*cameFrom_]->setFocus(Qt::OtherFocusReason);
    cameFrom_.reset();
}

// Only "words" opens something; another name, or none, leaves the page as it is.
void SettingsPage::applyPanel(const std::optional<std::string>& panel) {
    if (panel == "words") openSubpage(SettingsSubpage::of(SettingsSubpage::Kind::words));
}

std::string SettingsPage::title() const {
    const auto& t = ui_.t();
    if (!sub_) return t("ws.set." + std::string(SettingsSections::rawValue(section_)));
    switch (sub_->kind) {
        case SettingsSubpage::Kind::instruction:
            return t("s.instruction");
        case SettingsSubpage::Kind::words:
            return t("s.words");
        case SettingsSubpage::Kind::wishes:
            return t("s.wishes");
        case SettingsSubpage::Kind::licenses:
            return t("s.licenses");
    }
    // Reached only by a value outside the enumerators. With no default case, a compiler can warn
    // when a new kind is left out of the switch.
    return {};
}

std::string SettingsPage::subtitle() const {
    const auto& t = ui_.t();
    if (!sub_) {
        if (section_ == SettingsSection::account && !account_.signedIn()) return t("s.ac.signInNote");
        return t("ws.set." + std::string(SettingsSections::rawValue(section_)) + ".sub");
    }
    switch (sub_->kind) {
        case SettingsSubpage::Kind::instruction:
            return t("s.instructionSub", {{"what", InstructionLink::subject(ui_, sub_->prompt)}});
        case SettingsSubpage::Kind::words: {
            // Counted from the draft and not from the store, so terms typed but not yet saved are
            // included.
            const auto terms = DictationTerms::list(draft_->text(SettingsKeys::dictationTerms));
            const auto count = static_cast<std::int64_t>(terms.size());
            // The number picks the plural form and also fills its "n"; the finished phrase then
            // fills the "n" of the subtitle.
            return t("s.wordsSub", {{"n", t.plural("ws.words", count, {{"n", std::to_string(count)}})}});
        }
        case SettingsSubpage::Kind::wishes:
            return t("s.wishesSub");
        case SettingsSubpage::Kind::licenses:
            return t("s.licensesSub");
    }
    return {};
}

QWidget* SettingsPage::header() {
    auto* band = new QWidget(this);
    band->setFixedHeight(PageHeader::headerHeight);
    auto* centring = new QHBoxLayout(band);
    centring->setContentsMargins(0, 0, 0, 0);
    auto* line = new QWidget(band);
    line->setMaximumWidth(headerWidth);
    // The line grows with the band up to headerWidth, then stays in the middle of it.
    centring->addWidget(line, 1);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(32, 0, 32, 0);
    row->setSpacing(10);
    if (sub_)
        row->addWidget(makeBackButton(
            ui_, "settings.subBack", [this] { closeSubpage(); }, line));
    auto* title = new KitLabel(this->title(), line);
    QFont titleFont = kit::font(22, kit::FontWeight::bold);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.3);
    title->setFont(titleFont);
    title->setHeading(true);
    // The title never shrinks below its full text. In a narrow window the subtitle gives way
    // instead, as its own minimum is 0 and its preferred width is ignored.
    title->setMinimumWidth(title->sizeHint().width());
    row->addWidget(title);
    auto* subtitle = new KitLabel(this->subtitle(), line);
    subtitle->setFont(kit::font(12));
    subtitle->setColour(A::subtle);
    subtitle->setContentsMargins(0, 4, 0, 0);
    subtitle->setMinimumWidth(0);
    subtitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(subtitle, 1);
    return band;
}

// Replaces the header alone, so a change of the draft's values can update the subtitle without
// disturbing the editor being typed in.
void SettingsPage::renewHeader() {
    // The old header goes a turn later: the click that asked for the change may still be running in it.
    QWidget* old = header_;
    header_ = header();
    if (old) {
        // Replacing in the layout keeps the header at the top; only the first call has to insert
        // it there.
        body_->replaceWidget(old, header_);
        old->hide();
        old->deleteLater();
    } else {
        body_->insertWidget(0, header_);
    }
    header_->show();
}

void SettingsPage::rebuild() {
    // Recorded at each build, so that the text callback can tell a new language from a mere
    // reload.
    builtLanguage_ = ui_.t().locale();
    renewHeader();
    if (scroll_) {
        body_->removeWidget(scroll_);
        scroll_->hide();
        scroll_->deleteLater();
    }
    // Taking the holder out and adding it again puts it after the header and before the new scroll
    // area. In the first build it is not in the layout yet, and the removal does nothing.
    body_->removeWidget(failureHolder_);
    body_->addWidget(failureHolder_);

    auto* content = new QWidget;
    auto* centring = new QHBoxLayout(content);
    centring->setContentsMargins(0, 0, 0, 0);
    auto* column = new QWidget(content);
    // The side margins of 32 are added to the limit, so the blocks themselves can use the whole of
    // columnWidth.
    column->setMaximumWidth(columnWidth + 2 * 32);
    auto* blocks = new QVBoxLayout(column);
    blocks->setContentsMargins(32, 4, 32, 64);
    blocks->setSpacing(16);
    blocks->setAlignment(Qt::AlignTop | Qt::AlignLeading);
    // The builder may return null, and the column then stays empty.
    if (QWidget* page = sectionPage_(*this)) blocks->addWidget(page);
    centring->addWidget(column, 1);
    scroll_ = kit::groundScroll(content, this);
    body_->addWidget(scroll_, 1);
    if (fade_) fade_->deleteLater();
    // A fade belongs to one viewport, and each rebuild brings a new viewport, so the fade is made
    // anew with it.
    fade_ = new AGroundFade(scroll_->viewport(), AGroundFade::Edge::bottom);
    scroll_->viewport()->installEventFilter(this);
    placeFade();
    fade_->show();
}

// Lays the fade over the lowest 12 percent of the viewport. At a height of 600 it is 72 high and
// starts at 528.
void SettingsPage::placeFade() {
    if (!fade_) return;
    const QWidget* viewport = scroll_->viewport();
    const int height = static_cast<int>(viewport->height() * fadeShare);
    fade_->setGeometry(0, viewport->height() - height, viewport->width(), height);
    // Keeps the fade above the content, which shares the viewport with it.
    fade_->raise();
}

bool SettingsPage::eventFilter(QObject* watched, QEvent* event) {
    // An old viewport awaiting deletion may still send events here; comparing with the current one
    // leaves them out. The event is only observed and goes on to the viewport.
    if (scroll_ && watched == scroll_->viewport() && event->type() == QEvent::Resize) placeFade();
    return QWidget::eventFilter(watched, event);
}

}  // namespace tolvex
