#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "LanguageModels/ModelClient.hpp"
#include "Localization/ModelError.hpp"

namespace tolvex::test {

// The ModelError that `work` throws; a test failure when it throws none.
template <class F>
ModelError failureOf(F&& work) {
    try {
        work();
    } catch (const ModelError& error) {
        return error;
    }
    ADD_FAILURE() << "no ModelError";
    return ModelError("");
}

// The key of the ModelError that `work` throws ("" for one without a key), or "no error" when it throws none.
inline std::string keyOf(const std::function<void()>& work) {
    try {
        work();
    } catch (const ModelError& error) {
        return error.key().value_or("");
    }
    return "no error";
}

// Collects what a model client's request hands its callbacks; they may be called from any thread.
struct Callbacks {
    std::mutex mutex;
    std::vector<ChunkProgress> progress;
    std::vector<std::string> deltas;

    ProgressHandler onProgress() {
        return [this](const ChunkProgress& value) {
            std::lock_guard lock(mutex);
            progress.push_back(value);
        };
    }
    DeltaHandler onDelta() {
        return [this](const std::string& delta) {
            std::lock_guard lock(mutex);
            deltas.push_back(delta);
        };
    }
};

}  // namespace tolvex::test
