#pragma once

#include <QWidget>

#include <string>

#include "PageKit/TextCardTools.hpp"

namespace tolvex {

class AButton;
class AccountState;
class Clock;
class KitContext;
class KitText;

// What became of the browser sign-in, under its button on the account page: while the browser is out, "Continue
// in your browser…" with Cancel, and when no browser could be opened, the page's address to open by hand with Copy;
// after a failure, the sentence that says why in the user's words. Hidden when there is nothing to report. It
// follows the account's sign-in result by itself.
class SSignInStatus : public QWidget {
    Q_OBJECT

public:
    // `clock` times the copy mark.
    SSignInStatus(const KitContext& ui, AccountState& account, Clock& clock, QWidget* parent = nullptr);

    KitText* line() const { return line_; }
    KitText* address() const { return address_; }
    AButton* copyButton() const { return copy_; }
    AButton* cancelButton() const { return cancel_; }

private:
    void follow();
    std::string failureText() const;

    const KitContext& ui_;
    AccountState& account_;
    Clock& clock_;
    KitText* line_;
    KitText* address_;
    AButton* copy_;
    AButton* cancel_;
    CopyMark copyMark_;
};

}  // namespace tolvex
