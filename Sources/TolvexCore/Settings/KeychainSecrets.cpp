#include "Settings/KeychainSecrets.hpp"

namespace tolvex {

KeychainSecrets::KeychainSecrets(std::string_view service) : store_(std::string(service)) {}

std::optional<Secrets> KeychainSecrets::all() { return store_.readAll(); }

bool KeychainSecrets::set(const std::string& value, const std::string& name) {
    return store_.write(name, value, "Tolvex: " + name);
}

bool KeychainSecrets::remove(const std::string& name) { return store_.erase(name); }

bool KeychainSecrets::removeAll() { return store_.eraseAll(); }

SecretLookup KeychainSecrets::lookup(const std::string& name) {
    auto read = store_.read(name);
    switch (read.status) {
        case platform::SecretServiceStore::Status::found:
            return SecretLookup::found(std::move(read.text));
        case platform::SecretServiceStore::Status::missing:
            return SecretLookup::none();
        case platform::SecretServiceStore::Status::unreachable:
            break;
    }
    return SecretLookup::unreachable();
}

}  // namespace tolvex
