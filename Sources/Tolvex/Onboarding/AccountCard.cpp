#include "Onboarding/AccountCard.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Kit/Base/FlowLayout.hpp"
#include "Kit/DS/DSButton.hpp"
#include "Kit/DS/DSSymbol.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Metrics.hpp"
#include "Kit/Style/RoundedGround.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "Kit/Text/KitText.hpp"
#include "Onboarding/AccountAvatar.hpp"
#include "Onboarding/AccountEmail.hpp"
#include "Onboarding/PairCodeView.hpp"
#include "State/AccountState.hpp"
#include "State/InterfaceState.hpp"

namespace tolvex {

namespace {

constexpr int accountPartsSpacing = 12;
constexpr int accountRowSpacing = 12;
constexpr int accountButtonsSpacing = 10;
constexpr double signedOutSymbolSize = 22;
constexpr int signedOutSymbolBox = 28;
constexpr int accountRuleMargin = 2;

KitText* accountText(const std::string& text, double size, kit::FontWeight weight, DynColor colour) {
    auto* line = new KitText;
    line->setTextFont(kit::font(size, weight));
    line->setPlainText(text, colour);
    return line;
}

// A column of lines beside a symbol or an avatar, `spacing` apart, at the top.
QVBoxLayout* accountColumn(int spacing, std::initializer_list<QWidget*> lines) {
    auto* column = new QVBoxLayout;
    column->setSpacing(spacing);
    for (QWidget* line : lines) column->addWidget(line);
    return column;
}

QWidget* accountRow(QWidget* lead, QVBoxLayout* column, Qt::Alignment alignment) {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(accountRowSpacing);
    line->addWidget(lead, 0, alignment);
    line->addLayout(column, 1);
    return row;
}

QWidget* accountButtons(std::initializer_list<QAbstractButton*> buttons) {
    auto* row = new QWidget;
    auto* flow = new FlowLayout(accountButtonsSpacing, std::nullopt, row);
    for (QAbstractButton* button : buttons) flow->addWidget(button);
    return row;
}

DSButton* accountButton(DSVariant variant, const std::string& title, std::string symbol = {}) {
    return new DSButton({variant, DSSize::sm, false}, title, std::move(symbol));
}

QWidget* accountRule() {
    auto* holder = new QWidget;
    auto* margins = new QVBoxLayout(holder);
    margins->setContentsMargins(0, accountRuleMargin, 0, accountRuleMargin);
    auto* line = new RoundedGround(SkinColors::current().line, std::nullopt, 0, 0);
    line->setFixedHeight(1);
    margins->addWidget(line);
    return holder;
}

// An empty content: the widget, and the column its parts are stacked in.
std::pair<QWidget*, QVBoxLayout*> accountContent() {
    auto* body = new QWidget;
    auto* parts = new QVBoxLayout(body);
    parts->setContentsMargins(0, 0, 0, 0);
    parts->setSpacing(accountPartsSpacing);
    return {body, parts};
}

}  // namespace

AccountCard::AccountCard(const InterfaceState& ui, AccountState& account, std::string titleKey, std::string noteKey,
                         QWidget* parent)
    : QWidget(parent),
      ui_(ui),
      account_(account),
      titleKey_(std::move(titleKey)),
      noteKey_(std::move(noteKey)),
      column_(new QVBoxLayout(this)) {
    column_->setContentsMargins(0, 0, 0, 0);
    // Another session of the same kind of account looks the same: only a change of what shows is laid out anew,
    // so that the pairing of the signed-out view is not restarted for nothing.
    account_.signedIn.onChange(this, [this] {
        const auto& account = account_.signedIn();
        if ((account ? std::optional(account->email) : std::nullopt) != shownEmail_) rebuild();
    });
    account_.result.onChange(this, &AccountCard::showStatus);
    ui_.texts.onChange(this, &AccountCard::rebuild);
    rebuild();
}

KitText* AccountCard::statusLine() const { return status_; }

void AccountCard::rebuild() {
    if (body_) {
        // A button of the old body may be the one whose click changed the account: it goes once its click is over.
        column_->removeWidget(body_);
        body_->hide();
        body_->deleteLater();
    }
    status_ = nullptr;
    signOut_ = nullptr;
    const auto& account = account_.signedIn();
    shownEmail_ = account ? std::optional(account->email) : std::nullopt;
    body_ = !account ? signedOut() : account->email.empty() ? pairedIn() : signedInWithAddress(account->email);
    column_->addWidget(body_);
    showStatus();
}

QWidget* AccountCard::signedOut() {
    const auto& t = ui_.t();
    const auto& skin = SkinColors::current();
    auto [body, parts] = accountContent();

    auto* symbol = new DSSymbol("person.crop.circle", signedOutSymbolSize, kit::metrics::dsSymbolWeight, skin.accent);
    symbol->setFixedWidth(signedOutSymbolBox);
    parts->addWidget(
        accountRow(symbol,
                   accountColumn(4, {accountText(t(titleKey_), 15, kit::FontWeight::semibold, skin.fg),
                                     accountText(t(noteKey_), 12.5, kit::FontWeight::regular, skin.muted)}),
                   Qt::AlignTop));

    auto* signIn = accountButton(DSVariant::primary, t("acct.signIn"), "person.badge.key");
    auto* open = accountButton(DSVariant::secondary, t("acct.open"));
    connect(signIn, &QAbstractButton::clicked, this, [this] { account_.operations.signInWithAccount(); });
    connect(open, &QAbstractButton::clicked, this, [this] { account_.operations.openAccountPage(); });
    parts->addWidget(accountButtons({signIn, open}));

    status_ = new KitText;
    status_->setTextFont(kit::font(12));
    parts->addWidget(status_);
    parts->addWidget(accountRule());
    parts->addWidget(new PairCodeView(ui_, account_));
    return body;
}

QWidget* AccountCard::signedInWithAddress(const std::string& email) {
    const auto& t = ui_.t();
    auto [body, parts] = accountContent();
    auto* as = accountText(t("acct.signedInAs"), 12, kit::FontWeight::regular, SkinColors::current().muted);
    parts->addWidget(
        accountRow(new AccountAvatar(email), accountColumn(2, {as, new AccountEmail(email)}), Qt::AlignVCenter));

    auto* open = accountButton(DSVariant::secondary, t("acct.open"), "person.crop.circle");
    connect(open, &QAbstractButton::clicked, this, [this] { account_.operations.openAccountPage(); });
    parts->addWidget(accountButtons({open, signOutButton("acct.signOut")}));
    return body;
}

QWidget* AccountCard::pairedIn() {
    const auto& t = ui_.t();
    const auto& skin = SkinColors::current();
    auto [body, parts] = accountContent();
    parts->addWidget(
        accountRow(new AccountAvatar({}),
                   accountColumn(2, {accountText(t("acct.pairedTitle"), 14, kit::FontWeight::semibold, skin.fg),
                                     accountText(t("acct.pairedText"), 12, kit::FontWeight::regular, skin.muted)}),
                   Qt::AlignVCenter));
    parts->addWidget(accountButtons({signOutButton("acct.unlink")}));
    return body;
}

QAbstractButton* AccountCard::signOutButton(const std::string& key) {
    auto* button = accountButton(DSVariant::secondary, ui_.t()(key));
    button->setEnabled(!signingOut_);
    connect(button, &QAbstractButton::clicked, this, &AccountCard::signOut);
    signOut_ = button;
    return button;
}

void AccountCard::showStatus() {
    if (!status_) return;
    const auto& result = account_.result();
    const bool waiting = result && result->kind == AccountResult::Kind::waiting;
    const bool failed = result && result->kind == AccountResult::Kind::failed;
    const auto& skin = SkinColors::current();
    if (waiting) status_->setPlainText(ui_.t()("acct.waiting"), skin.muted);
    if (failed) status_->setPlainText(ui_.t()("acct.failed"), skin.warning);
    status_->setVisible(waiting || failed);
}

void AccountCard::signOut() {
    if (signingOut_) return;
    signingOut_ = true;
    if (signOut_) signOut_->setEnabled(false);
    // The sign-out may end after the card is gone.
    account_.operations.signOutOfAccount([card = QPointer(this)] {
        if (!card) return;
        card->signingOut_ = false;
        if (card->signOut_) card->signOut_->setEnabled(true);
    });
}

}  // namespace tolvex
