/*
 * Shows one of two views, chosen in build by whether account_.signedIn() holds an account, and
 * schedules a fresh build whenever that value changes. Clicks only start calls on
 * account.operations; what comes of them reaches the page through signedIn and pairStatus, which
 * it observes. linkWatch_ is the state shared between the methods: it holds a stop source exactly
 * while a link watch started here has not been stopped. build and showEvent may start the watch,
 * and build, hideEvent and the destructor end it.
 */
#include "SettingsSection/SAccount.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Kit/A/AButton.hpp"
#include "Kit/A/AContainers.hpp"
#include "Kit/A/AIcon.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/RoundedGround.hpp"
#include "Kit/Text/KitText.hpp"
#include "SettingsSection/PairQR.hpp"
#include "SettingsSection/SCap.hpp"
#include "SettingsSection/SExt.hpp"
#include "SettingsSection/SRow.hpp"
#include "SettingsSection/SSignInStatus.hpp"
#include "State/AccountState.hpp"
#include "State/AppEnvironment.hpp"
#include "State/InterfaceState.hpp"

namespace tolvex {

namespace {

constexpr int accountCardInset = 18;
constexpr double accountCardRadius = 14;
constexpr int accountCardsSpacing = 12;
constexpr double accountTitleSize = 16;
// Shared by the cards' text and the pairing failure line, so that the words beside the QR square
// stay one size.
constexpr double accountTextSize = 13;
constexpr double accountTextLineSpacing = 3;
constexpr int accountQRSide = 116;
constexpr double accountQRRadius = 14;

// A card of the signed-out view, on surface with its corners rounded.
QWidget* accountCard() {
    auto* card = new QWidget;
    kit::bordered(card, A::surface, accountCardRadius, A::surface);
    return card;
}

QWidget* accountCardTitle(const std::string& text) {
    auto* title = new KitText;
    title->setTextFont(kit::font(accountTitleSize, kit::FontWeight::semibold));
    title->setPlainText(text, A::fg);
    title->setHeading(true);
    return title;
}

QWidget* accountCardText(const std::string& text) {
    auto* words = new KitText;
    words->setTextFont(kit::font(accountTextSize));
    words->setLineSpacing(accountTextLineSpacing);
    words->setPlainText(text, A::muted);
    return words;
}

}  // namespace

SAccount::SAccount(InterfaceState& ui, AccountState& account, const AppServices& services, Clock& clock,
                   SettingsDraft& draft, OpenSubpage open, QWidget* parent)
    : SPage(ui, draft, std::move(open), parent), account_(account), services_(services), clock_(clock) {
    // The first build is made here and not in SPage's constructor, where a virtual call would not
    // yet reach this class's build and the references below it would not be bound.
    account.signedIn.onChange(this, &SAccount::scheduleBuild);
    buildNow();
}

// Destroying a std::stop_source does not request a stop, so without this call the watch would not
// be told that the page is gone.
SAccount::~SAccount() { stopLinkWatch(); }

void SAccount::build(QVBoxLayout* column) {
    if (account_.signedIn()) {
        column->addWidget(signedIn());
        // A page that is already visible gets no show event when the account arrives, so the build
        // has to start the watch itself. In the constructor's build the page is still hidden, the
        // call does nothing, and showEvent starts the watch later.
        watchLinkWhileSignedIn();
        return;
    }
    // The account is gone, so a watch left from the signed-in view ends before the two cards are
    // built; when none runs, this does nothing.
    stopLinkWatch();
    column->addWidget(new SCap(ui_.t()("s.ac.signIn")));
    column->addWidget(signedOut());
}

void SAccount::showEvent(QShowEvent* event) {
    SPage::showEvent(event);
    // Qt marks a widget visible before it sends the show event, so the isVisible() test inside
    // passes here.
    watchLinkWhileSignedIn();
}

void SAccount::hideEvent(QHideEvent* event) {
    SPage::hideEvent(event);
    stopLinkWatch();
}

void SAccount::watchLinkWhileSignedIn() {
    // Safe to call at any time: a watch already running is kept, so repeated builds and show
    // events never start a second one, and a hidden page or a missing account starts none.
    if (linkWatch_ || !isVisible() || !account_.signedIn()) return;
    // A stop source that has been asked to stop cannot be used again, so each watch gets a new
    // one.
    linkWatch_.emplace();
    account_.operations.watchLink(linkEvery, linkWatch_->get_token());
}

void SAccount::stopLinkWatch() {
    if (!linkWatch_) return;
    // The request must come before the reset: reset only drops this handle and tells the holder of
    // the token nothing. The empty optional then lets the next watch start and makes
    // watchingLink() false.
    linkWatch_->request_stop();
    linkWatch_.reset();
}

// Needs an account, because the e-mail row dereferences signedIn() without a test; build calls it
// only after making that test.
QWidget* SAccount::signedIn() const {
    const auto& t = ui_.t();
    // The click handlers capture the account itself, which the page only refers to, and so do not
    // depend on the page's pointer.
    AccountState& account = account_;
    auto* actions = new QWidget;
    auto* line = new QHBoxLayout(actions);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    line->setAlignment(Qt::AlignVCenter);
    line->addWidget(new SExt(ui_, t("s.ac.onSite"), [&account] { account.operations.openAccountPage(); }));
    auto* signOut = new AButton(t("s.ac.signOut"), {AButtonStyle::Kind::secondary, AButtonStyle::Size::s});
    connect(signOut, &QAbstractButton::clicked, actions, [&account] { account.operations.signOutOfAccount({}); });
    line->addWidget(signOut);

    auto* group = new AGroup;
    group->addRow(new SRow(t("s.ac.account"), account.signedIn()->email, A::subtle, actions));
    group->addRow(new SRow(t("s.ac.thisMac"), services_.deviceLabel(), A::subtle,
                           new APill(APill::Kind::ok, t("s.ac.worksHere"))));
    return group;
}

QWidget* SAccount::signedOut() const {
    auto* cards = new QWidget;
    auto* row = new QHBoxLayout(cards);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(accountCardsSpacing);
    // Both cards take half the width and the taller one's height.
    row->addWidget(browserCard(), 1);
    row->addWidget(phoneCard(), 1);
    return cards;
}

QWidget* SAccount::browserCard() const {
    const auto& t = ui_.t();
    AccountState& account = account_;
    auto* card = accountCard();
    auto* stack = new QVBoxLayout(card);
    stack->setContentsMargins(accountCardInset, accountCardInset, accountCardInset, accountCardInset);
    stack->setSpacing(10);
    stack->addWidget(accountCardTitle(t("s.ac.byMail")));
    stack->addWidget(accountCardText(t("s.ac.byMailText")));
    // Takes up the spare height when the phone card is the taller one, which keeps the button and
    // the sign-in status at the bottom.
    stack->addStretch(1);
    auto* signIn = uiAnchor(new AButton(t("s.ac.inBrowser"), {AButtonStyle::Kind::primary, AButtonStyle::Size::m}),
                            "account.signIn");
    connect(signIn, &QAbstractButton::clicked, card, [&account] { account.operations.signInWithAccount(); });
    // The alignment keeps the button at its own width; without it the layout would stretch the
    // button across the card.
    stack->addWidget(signIn, 0, Qt::AlignLeading);
    stack->addWidget(new SSignInStatus(ui_, account, clock_));
    return card;
}

QWidget* SAccount::phoneCard() const {
    const auto& t = ui_.t();
    auto* card = accountCard();
    auto* line = new QHBoxLayout(card);
    line->setContentsMargins(accountCardInset, accountCardInset, accountCardInset, accountCardInset);
    line->setSpacing(16);
    auto* failed = new AIcon("wifioff", PairQR::markSize, PairQR::markWeight);
    line->addWidget(new PairQR(ui_, account_, accountQRSide, accountQRRadius, failed), 0, Qt::AlignVCenter);
    auto* words = new QVBoxLayout;
    words->setSpacing(6);
    // With the matching stretch after the last line, this centres the words against the QR square,
    // whether or not the failure line is showing.
    words->addStretch(1);
    words->addWidget(accountCardTitle(t("s.ac.byPhone")));
    words->addWidget(accountCardText(t("s.ac.byPhoneText")));
    words->addWidget(pairFailure());
    words->addStretch(1);
    line->addLayout(words, 1);
    return card;
}

// Why the square shows no code: no connection, or the service gave none; the pairing tries again by itself.
QWidget* SAccount::pairFailure() const {
    auto* line = uiAnchor(new KitText, "pair.failed");
    line->setTextFont(kit::font(accountTextSize));
    // Picks the words from offline and the visibility from failed alone. With failed and offline
    // both true the line names the connection; with failed true and offline false it gives the
    // general failure; with failed false it is hidden whatever offline says.
    const auto follow = [line, &ui = ui_, &account = account_] {
        line->setPlainText(ui.t()(account.pairStatus().offline ? "s.ac.noConnection" : "pair.failed"), A::warn);
        line->setVisible(account.pairStatus().failed);
    };
    account_.pairStatus.onChange(line, follow);
    // Run once by hand so that the line matches the pairing's present state without waiting for a
    // change.
    follow();
    return line;
}

}  // namespace tolvex
