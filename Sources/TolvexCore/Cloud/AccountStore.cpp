/*
 * Keeps the signed-in account in two places: the session in secret storage, and a small JSON file
 * with the e-mail, the service and a marker in place of the session. Saving stores the secret
 * before the file, and loading reads the file first and then swaps the marker for the secret.
 * account, save and forget hold the lock for their whole run, and the file helpers they call do
 * not lock themselves. A separate decision function says what a refresh answer does to the current
 * sign-in.
 */
#include "Cloud/AccountStore.hpp"

#include <nlohmann/json.hpp>
#include <ostream>
#include <utility>

#include "Files/AtomicFile.hpp"
#include "Files/FileBytes.hpp"
#include "Files/PrivateFiles.hpp"
#include "Text/FieldPrinter.hpp"

namespace tolvex {

namespace {

const std::string entry(AccountStore::sessionEntry);

}  // namespace

AccountStore::AccountStore(std::shared_ptr<SecretStorage> secrets, std::optional<std::filesystem::path> file,
                           std::optional<std::string> service)
    : secrets_(std::move(secrets)), file_(std::move(file)), service_(std::move(service)) {}

std::optional<AccountStore::Account> AccountStore::account() {
    std::lock_guard lock(lock_);
    auto record = readRecord();
    // A record of another service reads as not signed in here, but its file stays in place as long
    // as it holds no clear credential.
    if (!record || belongsElsewhere(*record)) {
        // A credential this store cannot take into the keychain is not left in the clear either.
        if (fileHoldsClearCredential()) deleteFile();
        return std::nullopt;
    }
    // The marker has three outcomes. No secret means the file is stale and is deleted; a found
    // secret replaces the marker; any other lookup result, or no secret storage, returns the
    // record with the marker still in it. The account then still shows as signed in, and callers
    // must not use the marker as a credential.
    if (record->session == inKeychain) {
        if (secrets_) {
            const auto lookup = secrets_->lookup(entry);
            if (lookup.kind == SecretLookup::Kind::none) {
                deleteFile();
                return std::nullopt;
            }
            if (lookup.kind == SecretLookup::Kind::found) record->session = lookup.text;
        }
    } else if (!record->session.empty()) {
        // A credential left in the clear by an older form of the file: into the keychain, or out of the file.
        const bool moved = secrets_ && secrets_->set(record->session, entry) &&
                           writeRecord({record->email, std::string(inKeychain), record->service});
        // Reached as not moved when the secret or the file could not be written. The clear copy is
        // deleted, yet the record returned below still carries the session, so the caller can go
        // on using it.
        if (!moved) deleteFile();
    }
    // An empty session is no sign-in, whatever e-mail the file names.
    if (record->session.empty()) return std::nullopt;
    return record;
}

void AccountStore::save(const Account& account) {
    std::lock_guard lock(lock_);
    // The secret goes first: a file with the marker but no secret behind it would be taken for
    // stale and deleted on the next load.
    if (secrets_ && secrets_->set(account.session, entry)) {
        // The store's own service wins over the account's, so that belongsElsewhere accepts the
        // record when this store reads it back.
        writeRecord({account.email, std::string(inKeychain), service_ ? service_ : account.service});
    } else {
        // Without a stored secret the file goes too, so an earlier account's record does not
        // outlive this sign-in. Nothing is ever written in the clear instead.
        deleteFile();
    }
}

bool AccountStore::forget() {
    std::lock_guard lock(lock_);
    const auto record = readRecord();
    // Having no secret storage counts as removed. The result speaks of the secret only, not of the
    // file.
    const bool removed = !secrets_ || secrets_->remove(entry);
    if (!record || !belongsElsewhere(*record) || fileHoldsClearCredential()) deleteFile();
    return removed;
}

std::optional<AccountStore::Account> AccountStore::readRecord() const {
    if (!file_) return std::nullopt;
    try {
        // An unreadable file, malformed JSON or a missing or mistyped e-mail or session all end as
        // no record. A missing "service" is accepted, a mistyped one is not.
        const auto json = nlohmann::json::parse(readFileBytes(*file_));
        Account record{json.at("email").get<std::string>(), json.at("session").get<std::string>(), std::nullopt};
        if (json.contains("service")) record.service = json.at("service").get<std::string>();
        return record;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Reads the file on its own, not through readRecord, so that damaged records are covered:
// {"session":"abc"} has no e-mail and gives no record, but still counts as a clear credential.
bool AccountStore::fileHoldsClearCredential() const {
    if (!file_) return false;
    try {
        const auto session = nlohmann::json::parse(readFileBytes(*file_)).at("session").get<std::string>();
        return !session.empty() && session != inKeychain;
    } catch (const std::exception&) {
        return false;
    }
}

bool AccountStore::writeRecord(const Account& record) const {
    // Without a file path nothing can be kept, and callers learn it as a failed write.
    if (!file_) return false;
    nlohmann::json json{{"email", record.email}, {"session", record.session}};
    if (record.service) json["service"] = *record.service;
    try {
        createPrivateFolder(file_->parent_path());
    } catch (const std::exception&) {
        // The write below fails on its own when the folder is missing.
    }
    try {
        // Mode 0600 lets only the owner read and write the file.
        writeFileAtomically(*file_, json.dump(), 0600);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void AccountStore::deleteFile() const {
    if (!file_) return;
    // The error-code overload does not throw on a file system error, and a file that is already
    // gone is no error.
    std::error_code ignored;
    std::filesystem::remove(*file_, ignored);
    // Temporaries left by earlier writes go as well, since they can hold the same record.
    removeLeftoverTemporaries(file_->parent_path(), file_->filename().string());
}

bool AccountStore::belongsElsewhere(const Account& record) const {
    // A missing service on either side matches anything: record "a" with store "b" is elsewhere,
    // but record "a" with a store that names none is not. The comparison is exact text.
    return record.service && service_ && *record.service != *service_;
}

AccountRefreshEffect AccountRefreshEffect::of(const AccountRefresh& refresh, std::string_view askedWith,
                                              const std::optional<std::string>& signedIn) {
    // Drops an answer that arrives after the account changed. If "s1" was asked with and "s2" is
    // signed in by now, a late 401 for "s1" must not sign out "s2".
    if (!signedIn || *signedIn != askedWith) return {Kind::ignore, std::nullopt};
    switch (refresh.kind) {
        case AccountRefresh::Kind::granted:
            return {Kind::grant, refresh.grant};
        case AccountRefresh::Kind::signedOut:
            return {Kind::signOut, std::nullopt};
        case AccountRefresh::Kind::unreachable:
            // No usable answer leaves the sign-in as it is, through the same result as a dropped
            // answer.
            break;
    }
    return {Kind::ignore, std::nullopt};
}

std::ostream& operator<<(std::ostream& out, const AccountStore::Account& account) {
    // The session is a secret: its length only.
    return FieldPrinter(out)("email", account.email)("session bytes", account.session.size())("service",
                                                                                              account.service)
        .done();
}

std::ostream& operator<<(std::ostream& out, const AccountRefresh& accountRefresh) {
    return FieldPrinter(out)("kind", accountRefresh.kind)("grant", accountRefresh.grant).done();
}

std::ostream& operator<<(std::ostream& out, AccountRefresh::Kind kind) {
    switch (kind) {
        case AccountRefresh::Kind::granted:
            return out << "granted";
        case AccountRefresh::Kind::signedOut:
            return out << "signedOut";
        case AccountRefresh::Kind::unreachable:
            return out << "unreachable";
    }
    // Prints the number of a value that matches no enumerator.
    return out << "AccountRefresh::Kind " << int(kind);
}

std::ostream& operator<<(std::ostream& out, const AccountRefreshEffect& accountRefreshEffect) {
    return FieldPrinter(out)("kind", accountRefreshEffect.kind)("grant", accountRefreshEffect.grant).done();
}

std::ostream& operator<<(std::ostream& out, AccountRefreshEffect::Kind kind) {
    switch (kind) {
        case AccountRefreshEffect::Kind::grant:
            return out << "grant";
        case AccountRefreshEffect::Kind::ignore:
            return out << "ignore";
        case AccountRefreshEffect::Kind::signOut:
            return out << "signOut";
    }
    return out << "AccountRefreshEffect::Kind " << int(kind);
}

}  // namespace tolvex
