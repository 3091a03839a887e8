/*
 * Shows how a sign-in is going by following the account's result: every change of it runs one
 * method that sets the texts and decides what is visible. The buttons do not alter the view
 * themselves, apart from the copy button's label. Cancelling only tells the account, and the view
 * moves on when the result does.
 */
#include "SettingsSection/SSignInStatus.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Kit/A/AButton.hpp"
#include "Kit/Base/KitContext.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Text/KitText.hpp"
#include "State/AccountState.hpp"

namespace tolvex {

namespace {

constexpr double signInStatusTextSize = 12.5;
constexpr int signInStatusSpacing = 8;

// Selectable text is meant for the address, which the user may want to mark and copy by hand; the
// status line is built without it.
KitText* signInStatusText(bool selectable) {
    auto* text = new KitText;
    text->setTextFont(kit::font(signInStatusTextSize));
    text->setSelectable(selectable);
    return text;
}

AButton* signInStatusButton(CapsuleLabel label, const char* anchor) {
    return uiAnchor(new AButton(std::move(label), {AButtonStyle::Kind::secondary, AButtonStyle::Size::s}), anchor);
}

}  // namespace

SSignInStatus::SSignInStatus(const KitContext& ui, AccountState& account, Clock& clock, QWidget* parent)
    : QWidget(parent),
      ui_(ui),
      account_(account),
      clock_(clock),
      line_(signInStatusText(false)),
      address_(signInStatusText(true)),
      copy_(signInStatusButton({"copy", ui_.t()("common.copy")}, "account.copyAddress")),
      cancel_(signInStatusButton({{}, ui_.t()("common.cancel")}, "account.cancelSignIn")),
      copyMark_(this, [this](bool copied) {
          // Called with true to show the copied label and with false to put the usual one back.
          copy_->setLabel({"copy", ui_.t()(copied ? "common.copied" : "common.copy")});
      }) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(signInStatusSpacing);
    column->addWidget(line_);
    column->addWidget(address_);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(signInStatusSpacing);
    buttons->addWidget(copy_);
    buttons->addWidget(cancel_);
    buttons->addStretch(1);
    column->addLayout(buttons);

    connect(copy_, &QAbstractButton::clicked, this, [this] {
        // The result is read at the press, not kept from the last update, so it is the current
        // address that gets copied; without one, nothing is.
        if (const auto& result = account_.result(); result && !result->byHand.empty())
            copyMark_.copy(result->byHand, clock_);
    });
    connect(cancel_, &QAbstractButton::clicked, this, [this] { account_.operations.cancelSignIn(); });
    account_.result.onChange(this, &SSignInStatus::follow);
    // `onChange` reports later changes, so a sign-in already under way when the widget is made
    // needs this first call to show.
    follow();
}

// Without a result, or with one that is neither waiting nor failed, the whole widget is hidden.
// Waiting shows the line and the cancel button, and also the address and its copy button when
// `byHand` is not empty. Failed shows the line alone, with its reason.
void SSignInStatus::follow() {
    const auto& result = account_.result();
    const bool waiting = result && result->kind == AccountResult::Kind::waiting;
    const bool failed = result && result->kind == AccountResult::Kind::failed;
    const bool byHand = waiting && !result->byHand.empty();
    // Texts are set only for the state that shows them; an old address may stay in its view, which
    // is hidden then.
    if (waiting) line_->setPlainText(ui_.t()(byHand ? "s.ac.byHand" : "s.ac.waiting"), A::muted);
    if (failed) line_->setPlainText(ui_.t()("s.ac.failed", {{"reason", failureText()}}), A::warn);
    if (byHand) address_->setPlainText(result->byHand, A::fg);
    address_->setVisible(byHand);
    copy_->setVisible(byHand);
    cancel_->setVisible(waiting);
    setVisible(waiting || failed);
}

// Reads the result without a check, so it may be called only while there is one; `follow` does so
// just for a failed result.
std::string SSignInStatus::failureText() const {
    switch (account_.result()->failure) {
        case AccountResult::Failure::refused:
            return ui_.t()("s.ac.whyRefused");
        case AccountResult::Failure::unreachable:
            return ui_.t()("s.ac.whyUnreachable");
        case AccountResult::Failure::notStarted:
            return ui_.t()("s.ac.whyNotStarted");
    }
    // Reached only by a value outside the cases above. Without a default label, a compiler can
    // warn when a new kind of failure has no text yet.
    return {};
}

}  // namespace tolvex
