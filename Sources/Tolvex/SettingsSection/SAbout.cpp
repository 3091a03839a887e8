/*
 * Builds the settings page with the app's version and update status, the automatic check switch,
 * the links and the data card. The page is rebuilt rather than patched: a change in the update
 * state or the data card schedules a new build, and header and updateButton read the current state
 * afresh. Their widgets therefore need no updating of their own. The data card object belongs to
 * the page and lasts across builds, while its group is placed again in each one.
 */
#include "SettingsSection/SAbout.hpp"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>
#include <QVBoxLayout>

#include "App/AppInfo.hpp"
#include "App/Skin.hpp"
#include "Kit/A/AButton.hpp"
#include "Kit/A/AContainers.hpp"
#include "Kit/A/Spinner.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/DS/DSLink.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "SettingsSection/DataCard.hpp"
#include "SettingsSection/SExt.hpp"
#include "SettingsSection/SNest.hpp"
#include "SettingsSection/SRow.hpp"
#include "SettingsSection/SToggle.hpp"
#include "State/BuildIdentity.hpp"
#include "State/InterfaceState.hpp"
#include "State/SettingsDraft.hpp"
#include "State/SettingsState.hpp"
#include "State/UpdatesState.hpp"

namespace tolvex {

namespace {

constexpr int tileSize = 60;
constexpr double tileRadius = 14;
constexpr double tileLetterSize = 22;
constexpr double titleSize = 19;
constexpr double spinnerSize = 11;
constexpr int spinnerGap = 6;
constexpr double contactSize = 13;
// Used for writing the setting through the draft and the store, while checksAutomatically reads it
// by SettingsKeys::updateCheck; both must name the same setting or the switch would not show what
// it stored.
constexpr const char* autoCheckKey = "updateCheck";

// The app's mark: the first letter of its name on the brand gradient. Only a picture, so a screen reader skips it.
class BrandTile : public QWidget {
public:
    BrandTile() {
        setFixedSize(tileSize, tileSize);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The gradient runs from the leading top corner to the trailing bottom one, so it is
        // mirrored in a right-to-left layout.
        QLinearGradient brand(rect().topLeft(), rect().bottomRight());
        if (layoutDirection() == Qt::RightToLeft) brand = QLinearGradient(rect().topRight(), rect().bottomLeft());
        brand.setColorAt(0, QColor::fromRgb(SkinTokens::brandStart));
        brand.setColorAt(1, QColor::fromRgb(SkinTokens::brandEnd));
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), tileRadius, tileRadius);
        painter.fillPath(shape, brand);
        painter.setPen(Qt::white);
        painter.setFont(kit::font(tileLetterSize, kit::FontWeight::bold));
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("T"));
    }
};

std::string siteHost() {
    // The website is passed with its length, so it need not end in a null character. Only the host
    // is kept, without scheme or path.
    return QUrl(QString::fromUtf8(AppInfo::website.data(), AppInfo::website.size())).host().toStdString();
}

}  // namespace

SAbout::SAbout(InterfaceState& ui, SettingsState& settings, UpdatesState& updates, const ModelsState& models,
               const AppServices& services, ServiceLinks& links, AccountState& account, SettingsDraft& draft,
               OpenSubpage open, QWidget* parent)
    : SPage(ui, draft, std::move(open), parent),
      settings_(settings),
      updates_(updates),
      data_(new DataCard(ui, models, services, links, account, this)) {
    connect(data_, &DataCard::changed, this, &SAbout::scheduleBuild);
    // The header follows every check, also the background one.
    onAnyChange(
        this, [this] { scheduleBuild(); }, updates.update, updates.updateCheck);
    // Comes after data_ and the connections are set up, since the build places the data card's
    // group.
    buildNow();
}

bool SAbout::checksAutomatically(const SettingsDraft& draft) { return draft.flag(SettingsKeys::updateCheck); }

std::string SAbout::versionTitle() { return "Tolvex " + BuildIdentity::version(); }

void SAbout::build(QVBoxLayout* column) {
    column->addWidget(header());
    column->addWidget(autoGroup());
    column->addWidget(linksGroup());
    column->addWidget(data_->group());
    // A change the card reports leads back to scheduleBuild, so measuring must not report one when
    // nothing is different, or the page would keep rebuilding.
    data_->measure();
}

QWidget* SAbout::header() const {
    const auto& t = ui_.t();
    auto* holder = new QWidget;
    auto* line = new QHBoxLayout(holder);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(16);
    // Each item is centred on its own: an aligned layout would keep to its one-line height, cutting off a status
    // that wraps.
    line->addWidget(new BrandTile, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    auto* title = new KitLabel(versionTitle());
    title->setFont(kit::font(titleSize, kit::FontWeight::bold));
    title->setToolTip(QString::fromStdString(BuildIdentity::version()));
    texts->addWidget(title);
    // A known update outranks the state of the last check: if a version is available and a later
    // check fails, the pill still offers that version. A check in progress, or none yet, gives no
    // pill, and the title stands alone.
    std::optional<std::pair<APill::Kind, std::string>> pill;
    if (updates_.update())
        pill = {APill::Kind::warn, t("s.ab.available", {{"version", updates_.update()->version}})};
    else if (updates_.updateCheck() == UpdatesState::Check::upToDate)
        pill = {APill::Kind::ok, t("upd.none")};
    else if (updates_.updateCheck() == UpdatesState::Check::failed)
        pill = {APill::Kind::neu, t("upd.failed")};
    if (pill) {
        // A long status (the failed check's reason and what to do) wraps under the title rather than pressing the
        // button beside it into an elided label.
        auto* shown = new APill(pill->first, pill->second);
        shown->setWrapping(true);
        texts->addWidget(shown, 0, Qt::AlignLeading);
    }
    // The stretch gives the texts all spare width, so the button beside them keeps its own size.
    line->addLayout(texts, 1);
    line->addWidget(updateButton(), 0, Qt::AlignVCenter);
    return holder;
}

QWidget* SAbout::updateButton() const {
    const auto& t = ui_.t();
    // The handlers capture the state itself, not the page. Each connection has its button as
    // context, so it ends when a rebuild deletes that button. The state must outlive the page.
    UpdatesState& updates = updates_;
    // Once an update is known the download button replaces the check button, so there is no way to
    // start another check from here.
    if (updates_.update()) {
        auto* download = uiAnchor(new AButton(t("s.ab.download", {{"version", updates_.update()->version}}),
                                              {AButtonStyle::Kind::primary, AButtonStyle::Size::m}),
                                  "about.download");
        download->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        connect(download, &QAbstractButton::clicked, download, [&updates] { updates.openUpdate(); });
        return download;
    }
    const bool checking = updates_.updateCheck() == UpdatesState::Check::checking;
    auto* holder = new QWidget;
    auto* line = new QHBoxLayout(holder);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(spinnerGap);
    // The button draws its label itself, so the spinner of a running check sits just before it.
    if (checking) line->addWidget(new Spinner(spinnerSize, SkinColors::current().accent), 0, Qt::AlignVCenter);
    auto* check =
        uiAnchor(new AButton(t("upd.check"), {AButtonStyle::Kind::secondary, AButtonStyle::Size::m}), "about.check");
    check->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    check->setEnabled(!checking);
    connect(check, &QAbstractButton::clicked, check, [&updates] {
        // Asked again at the click because a background check may have begun since this button was
        // built, with the rebuild that disables it still pending.
        if (updates.updateCheck() != UpdatesState::Check::checking) updates.checkForUpdates(true);
    });
    line->addWidget(check, 0, Qt::AlignVCenter);
    return holder;
}

QWidget* SAbout::autoGroup() {
    auto* group = new AGroup;
    // The switch keeps no value of its own: it reads the draft through the first function and
    // writes through the second.
    auto* toggle = new SToggle(ui_.t()("s.ab.auto"), {[this] { return checksAutomatically(draft_); },
                                                      [this](const bool& on) { setChecksAutomatically(on); }});
    group->addRow(row("s.ab.auto", "", toggle));
    return group;
}

void SAbout::setChecksAutomatically(bool on) {
    draft_.setToggle(autoCheckKey, on);
    // An autosaving draft has stored it already; any other keeps it as an edit until it is stored here. A write
    // the file did not take stays an edit, and the page's strip says why.
    if (draft_.changes().contains(autoCheckKey) && settings_.save({{autoCheckKey, on}})) draft_.adopt({autoCheckKey});
}

QWidget* SAbout::linksGroup() const {
    const auto& t = ui_.t();
    InterfaceState& ui = ui_;
    const OpenSubpage& open = open_;
    const std::string site = BuildIdentity::site();
    const std::string host = siteHost();
    auto* group = new AGroup;
    // Captures a copy of the callback, not the local reference, because the button and the row
    // call it long after this method has returned.
    const auto openNotices = [open] { open(SettingsSubpage::of(SettingsSubpage::Kind::licenses)); };
    // The button has no label, hence the accessible name set below.
    auto* notices = uiAnchor(new SNest("", false, openNotices), "about.licenses");
    notices->setAccessibleName(QString::fromStdString(t("s.licenses")));
    auto* noticesRow = new SRow(t("s.licenses"), t("s.ab.licensesDesc"), A::subtle, notices);
    // The whole row gets the same action as its button, so a click on the text opens the notices
    // too.
    noticesRow->leadsTo(openNotices);
    group->addRow(noticesRow);
    // The site's links all read as its host: a screen reader hears the page each one opens.
    const auto siteLink = [&](const char* title, const std::string& page) {
        auto* link = new SExt(ui, host, site + page);
        link->setAccessibleName(QString::fromStdString(t(title)));
        link->setAccessibleDescription(QString::fromStdString(host));
        return link;
    };
    group->addRow(row("s.ab.terms", "", siteLink("s.ab.terms", "/terms")));
    group->addRow(row("s.ab.privacy", "", siteLink("s.ab.privacy", "/privacy")));
    const std::string contact(AppInfo::contactEmail);
    auto* mail = uiAnchor(new DSLink({A::accent}, contact), "about.contact");
    mail->setFont(kit::font(contactSize));
    // The address is copied into the handler, since the local string is gone by the time of a
    // click; `ui` is held by reference and has to outlive the link.
    connect(mail, &QAbstractButton::clicked, mail, [&ui, contact] { SExt::open(ui, "mailto:" + contact); });
    group->addRow(row("s.ab.contact", "s.ab.contactDesc", mail));
    group->addRow(row("s.ab.review", "", siteLink("s.ab.review", "/review")));
    return group;
}

}  // namespace tolvex
