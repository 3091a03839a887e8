#pragma once

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "App/DebugEnvironment.hpp"
#include "Platform/ProcessInfo.hpp"
#include "support/TestPaths.hpp"

namespace tolvex::test {

// Sets (or unsets) environment variables for one test and lets the debug-environment
// snapshot see them: the snapshot is forgotten now and again once the variables are restored.
// Every "TOLVEX_" variable present at the start is restored too, so a test may clear them.
class ScopedDebugEnvironment {
public:
    using Variable = std::pair<std::string, std::optional<std::string>>;

    explicit ScopedDebugEnvironment(std::initializer_list<Variable> variables)
        : ScopedDebugEnvironment(std::vector<Variable>(variables)) {}

    explicit ScopedDebugEnvironment(const std::vector<Variable>& variables) {
        for (const auto& [name, value] : platform::ProcessInfo::environment()) {
            if (name.starts_with("TOLVEX_")) saved_.push_back(std::make_unique<ScopedEnv>(name, value));
        }
        for (const auto& [name, value] : variables) saved_.push_back(std::make_unique<ScopedEnv>(name, value));
        DebugEnvironment::resetSnapshotForTesting();
    }

    ~ScopedDebugEnvironment() {
        while (!saved_.empty()) saved_.pop_back();  // restore in reverse order
        DebugEnvironment::resetSnapshotForTesting();
    }

    ScopedDebugEnvironment(const ScopedDebugEnvironment&) = delete;
    ScopedDebugEnvironment& operator=(const ScopedDebugEnvironment&) = delete;

private:
    std::vector<std::unique_ptr<ScopedEnv>> saved_;
};

}  // namespace tolvex::test
