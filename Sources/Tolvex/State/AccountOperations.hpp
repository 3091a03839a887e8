#pragma once

#include <QImage>

#include <functional>
#include <stop_token>
#include <string>

#include "State/PairingState.hpp"

namespace tolvex {

// What the pages ask of the cloud account, each replaceable so that a page can be driven without the account
// service; the app state fills them with its own. Main thread only; none blocks.
struct AccountOperations {
    // Starts the sign-in in the browser; it completes later through the app's "tolvex://account" address.
    std::function<void()> signInWithAccount;
    // Stops waiting for the browser's sign-in.
    std::function<void()> cancelSignIn;
    // Opens the account's page of the site in the browser.
    std::function<void()> openAccountPage;
    // Signs out here at once and on the service when it can be reached; `finished` (may be empty) runs on the main
    // thread once the service has answered or could not be reached.
    std::function<void(std::function<void()> finished)> signOutOfAccount;
    // Keeps AccountState::pairCode and pairStatus current, and signs in when a phone approves the code, until
    // `stop` is requested or an account is present.
    std::function<void(std::stop_token stop)> pairWhileShown;
    // Checks every `every` seconds whether this computer is still linked to the account, and refreshes the account
    // when it is not, until `stop` is requested or the account goes.
    std::function<void(double every, std::stop_token stop)> watchLink;
    // The QR image of a pairing address.
    std::function<QImage(const std::string& text)> pairImage = PairCode::image;
};

}  // namespace tolvex
