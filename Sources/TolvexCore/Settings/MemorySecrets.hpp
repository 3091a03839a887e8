#pragma once

#include <mutex>

#include "Settings/SecretStorage.hpp"

namespace tolvex {

// Secrets held in memory, for tests and for code that needs a store without the desktop's
// Secret Service. It can be told to refuse writes or to behave like a locked store.
class MemorySecrets final : public SecretStorage {
public:
    explicit MemorySecrets(Secrets initial = {});

    std::optional<Secrets> all() override;                                 // absent while locked
    bool set(const std::string& value, const std::string& name) override;  // false while refusing or locked
    bool remove(const std::string& name) override;                         // false while refusing or locked
    bool removeAll() override;                                             // false while refusing or locked
    SecretLookup lookup(const std::string& name) override;                 // unreachable while locked

    void setRefuse(bool refuse);
    void setLocked(bool locked);

    // The secrets as they are, whether locked or not.
    Secrets stored() const;

private:
    mutable std::mutex lock_;
    Secrets values_;
    bool refuse_ = false;
    bool locked_ = false;
};

}  // namespace tolvex
