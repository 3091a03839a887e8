#pragma once

#include "SettingsSection/SPage.hpp"

namespace tolvex {

// The account section: signed in, the account's e-mail address with the way to its web page and to sign out, and
// this computer's name; signed out, the two ways in: the browser, or a phone scanning the QR square. The page only
// shows the app state's account and calls its account operations; it turns into the other view as soon as the
// account comes or goes.
class SAccount : public SPage {
    Q_OBJECT

public:
    SAccount(AppState& state, SettingsDraft& draft, OpenSubpage open, QWidget* parent = nullptr);

protected:
    void build(QVBoxLayout* column) override;

private:
    QWidget* signedIn() const;
    QWidget* signedOut() const;
    QWidget* browserCard() const;
    QWidget* phoneCard() const;
};

}  // namespace tolvex
