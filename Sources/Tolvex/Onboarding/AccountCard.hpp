#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>
#include <string>

class QAbstractButton;
class QVBoxLayout;

namespace tolvex {

class AccountState;
class InterfaceState;
class KitText;

// The cloud account at a glance, with its actions. Signed out: a title and a note (the host's text keys), the
// buttons to sign in through the browser and to open the account page, a line while a browser sign-in is awaited or
// after it failed, and the way in by phone. Signed in: the address with its avatar, the account page and sign-out.
// Signed in by a phone (no address): the phone and unlinking. The card only reads the signed-in account and calls
// its account operations; its sign-out and unlink buttons stay disabled from the click until the sign-out has ended.
class AccountCard : public QWidget {
    Q_OBJECT

public:
    AccountCard(const InterfaceState& ui, AccountState& account, std::string titleKey, std::string noteKey,
                QWidget* parent = nullptr);

    bool signingOut() const { return signingOut_; }
    // The status line under the buttons while signed out; null otherwise.
    KitText* statusLine() const;

private:
    void rebuild();
    void showStatus();
    QWidget* signedOut();
    QWidget* signedInWithAddress(const std::string& email);
    QWidget* pairedIn();
    QAbstractButton* signOutButton(const std::string& key);
    void signOut();

    const InterfaceState& ui_;
    AccountState& account_;
    std::string titleKey_;
    std::string noteKey_;
    bool signingOut_ = false;
    // What the body shows: the account's address, empty for a phone's account; none while signed out.
    std::optional<std::string> shownEmail_;
    QVBoxLayout* column_;
    QWidget* body_ = nullptr;
    QPointer<KitText> status_;
    QPointer<QAbstractButton> signOut_;
};

}  // namespace tolvex
