#pragma once

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

namespace tolvex {

// Secret name → secret text.
using Secrets = std::map<std::string, std::string>;

// The answer to a lookup of one secret. `none` means the store was asked and holds no such
// secret (or its data is not text); `unreachable` means the store could not be asked (locked,
// access refused, no service): a caller must never take that for a missing secret.
struct SecretLookup {
    enum class Kind { found, none, unreachable };

    Kind kind = Kind::none;
    std::string text;  // the secret, for found only

    static SecretLookup found(std::string text) { return {Kind::found, std::move(text)}; }
    static SecretLookup none() { return {Kind::none, {}}; }
    static SecretLookup unreachable() { return {Kind::unreachable, {}}; }

    // The text when found.
    std::optional<std::string> value() const {
        return kind == Kind::found ? std::optional<std::string>(text) : std::nullopt;
    }

    friend bool operator==(const SecretLookup& a, const SecretLookup& b) {
        return a.kind == b.kind && (a.kind != Kind::found || a.text == b.text);
    }
    // For test failures: the kind, and of a found secret only its length, never its text.
    friend std::ostream& operator<<(std::ostream& out, Kind kind) {
        return out << (kind == Kind::found ? "found" : kind == Kind::none ? "none" : "unreachable");
    }
    friend std::ostream& operator<<(std::ostream& out, const SecretLookup& lookup) {
        out << lookup.kind;
        return lookup.kind == Kind::found ? out << " (" << lookup.text.size() << " bytes)" : out;
    }
};

// A flat store of named secrets (one kind of secret per store). No operation throws.
class SecretStorage {
public:
    virtual ~SecretStorage() = default;

    // Every readable secret; absent when the store cannot be read (locked, unreachable), so that
    // an empty answer always means "no secrets".
    virtual std::optional<Secrets> all() = 0;

    // Stores or replaces one secret; true when stored. A refused write keeps the old secret.
    virtual bool set(const std::string& value, const std::string& name) = 0;

    // Deletes one secret; true when it is gone (also when there was none), false when the store refused or could
    // not be reached and the secret may still be there.
    virtual bool remove(const std::string& name) = 0;
    // Deletes all of them; true when none is left, false as for remove.
    virtual bool removeAll() = 0;

    virtual SecretLookup lookup(const std::string& name) = 0;
};

}  // namespace tolvex
