#pragma once

#include <optional>
#include <stop_token>

#include "SettingsSection/SPage.hpp"

namespace tolvex {

class AccountState;
class Clock;
struct AppServices;

// The account section: signed in, the account's e-mail address with the way to its web page and to sign out, and
// this computer's name; signed out, the two ways in: the browser, with what became of the last sign-in under it, or
// a phone scanning the QR square, with why no code shows when none could be had. The page only
// shows the account role's account and calls its account operations; it turns into the other view as soon as the
// account comes or goes. While it shows the signed-in view it watches whether this computer is still linked to the
// account, so that an unlink from the phone or the site signs the page out.
class SAccount : public SPage {
    Q_OBJECT

public:
    static constexpr double linkEvery = 3;  // seconds between link checks in the first two minutes

    // `clock` dates the last sign-in's outcome; `services` name this computer.
    SAccount(InterfaceState& ui, AccountState& account, const AppServices& services, Clock& clock, SettingsDraft& draft,
             OpenSubpage open, QWidget* parent = nullptr);
    ~SAccount() override;

    bool watchingLink() const { return linkWatch_.has_value(); }

protected:
    void build(QVBoxLayout* column) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void watchLinkWhileSignedIn();
    void stopLinkWatch();

    QWidget* signedIn() const;
    QWidget* signedOut() const;
    QWidget* browserCard() const;
    QWidget* phoneCard() const;
    QWidget* pairFailure() const;

    AccountState& account_;
    const AppServices& services_;
    Clock& clock_;
    std::optional<std::stop_source> linkWatch_;  // while the signed-in view is on screen
};

}  // namespace tolvex
