#pragma once

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "Cloud/AccountGrant.hpp"
#include "Settings/SecretStorage.hpp"

namespace tolvex {

// Keeps the signed-in cloud account across starts: the e-mail and the service base in a small JSON file (0600),
// the session credential only in the secret storage, under the name "session", with the marker "keychain" in the
// file in its place. Only forget reports a failure; each operation runs under the store's one lock, and the store
// takes no other lock while holding it.
class AccountStore {
public:
    // The session text that means "the credential is in the keychain but cannot be read now": never a usable
    // session, and no request is sent with it.
    static constexpr std::string_view inKeychain = "keychain";
    // The secret storage's entry for the credential.
    static constexpr std::string_view sessionEntry = "session";

    // The signed-in account: in memory `session` is the credential (or the marker while the keychain is locked).
    struct Account {
        std::string email;
        std::string session;
        std::optional<std::string> service;  // the account service base this account belongs to

        friend bool operator==(const Account&, const Account&) = default;
    };

    // `secrets` null: nothing can be kept across starts. `file` none: nothing is read or written. `service`: the
    // account service base this store serves. Touches neither the file nor the secrets.
    AccountStore(std::shared_ptr<SecretStorage> secrets, std::optional<std::filesystem::path> file,
                 std::optional<std::string> service);

    // The stored account with its credential; none when there is none, it belongs to another service base, or
    // the keychain no longer has the credential (the file is then deleted). While the keychain cannot be read
    // the session is the marker and the file stays. A file that still holds a credential in the clear has it
    // moved into the secret storage (or, when that refuses, loses the file): the file never keeps it. A file
    // that is not read (damaged, a "service" that is not text, another service base) and still holds one is
    // deleted.
    std::optional<Account> account();

    // The credential into the secret storage and the record with the marker into the file; when the secret
    // storage refuses (or there is none) the file is deleted instead, so that no older account comes back.
    void save(const Account& account);

    // Removes the credential and the file; a file of another service base is kept unless it holds a credential
    // in the clear. False when the credential stays in the secret storage (a locked keychain): the file goes all
    // the same, so that the account does not come back at the next start, and the next save replaces the
    // credential.
    bool forget();

private:
    std::optional<Account> readRecord() const;
    bool fileHoldsClearCredential() const;          // a "session" that is neither empty nor the marker
    bool writeRecord(const Account& record) const;  // true when written
    void deleteFile() const;
    bool belongsElsewhere(const Account& record) const;

    const std::shared_ptr<SecretStorage> secrets_;
    const std::optional<std::filesystem::path> file_;
    const std::optional<std::string> service_;
    std::mutex lock_;
};

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, const AccountStore::Account& account);

// The answer of a grants refresh: a grant, the service no longer knows the session, or no usable answer.
struct AccountRefresh {
    enum class Kind { granted, signedOut, unreachable };

    Kind kind = Kind::unreachable;
    std::optional<AccountGrant> grant;  // for granted only

    static AccountRefresh granted(AccountGrant grant) { return {Kind::granted, std::move(grant)}; }
    static AccountRefresh signedOut() { return {Kind::signedOut, std::nullopt}; }
    static AccountRefresh unreachable() { return {Kind::unreachable, std::nullopt}; }

    friend bool operator==(const AccountRefresh&, const AccountRefresh&) = default;
};

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, AccountRefresh::Kind kind);
std::ostream& operator<<(std::ostream& out, const AccountRefresh& accountRefresh);

// What a refresh answer does to the signed-in account: take the grant, nothing, or sign out.
struct AccountRefreshEffect {
    enum class Kind { grant, ignore, signOut };

    Kind kind = Kind::ignore;
    std::optional<AccountGrant> grant;  // for Kind::grant only

    // `askedWith`: the session the refresh was sent with; `signedIn`: the session signed in now. An answer about
    // a session that is no longer the signed-in one is ignored.
    static AccountRefreshEffect of(const AccountRefresh& refresh, std::string_view askedWith,
                                   const std::optional<std::string>& signedIn);

    friend bool operator==(const AccountRefreshEffect&, const AccountRefreshEffect&) = default;
};

std::ostream& operator<<(std::ostream& out, AccountRefreshEffect::Kind kind);
std::ostream& operator<<(std::ostream& out, const AccountRefreshEffect& accountRefreshEffect);

namespace AnswerSubject {

// Whether an answer asked for `askedFor` still concerns the subject current `now`: only when they are equal.
template <class T>
bool applies(const T& askedFor, const std::optional<T>& now) {
    return now.has_value() && *now == askedFor;
}

}  // namespace AnswerSubject

}  // namespace tolvex
