#pragma once

#include <string_view>

#include "Platform/SecretServiceStore.hpp"
#include "Settings/SecretStorage.hpp"

namespace tolvex {

// The secrets of one service in the desktop's Secret Service, one item per name, labelled
// "Tolvex: " followed by the name. Always usable: when no service answers, or the keyring stays
// locked, each call answers unreachable (or false, or nothing) on its own.
class KeychainSecrets final : public SecretStorage {
public:
    // The services in use, one per kind of secret.
    static constexpr std::string_view apiKeysService = "com.tolvex.app.api-keys";   // API keys of the settings
    static constexpr std::string_view settingsService = "com.tolvex.app.settings";  // the settings seal key
    static constexpr std::string_view accountService = "com.tolvex.app.account";    // the cloud session
    static constexpr std::string_view releaseService = "com.tolvex.app.release";    // the sign-out outbox
    static constexpr std::string_view retiredEngineService = "com.tolvex.app.mlx";  // a retired engine's item

    explicit KeychainSecrets(std::string_view service = apiKeysService);

    const std::string& service() const { return store_.service(); }

    std::optional<Secrets> all() override;
    bool set(const std::string& value, const std::string& name) override;  // replaces in one call
    bool remove(const std::string& name) override;
    bool removeAll() override;
    SecretLookup lookup(const std::string& name) override;

private:
    platform::SecretServiceStore store_;
};

}  // namespace tolvex
