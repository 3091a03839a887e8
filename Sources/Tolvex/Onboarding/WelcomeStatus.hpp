#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ModelFiles/DeviceSpeed.hpp"
#include "ModelFiles/DownloadFailure.hpp"
#include "ModelFiles/FileDownload.hpp"

namespace tolvex {

// The engine's raw value, the last part of its rows' names and of their texts' keys.
inline std::string welcomeEngineName(ModelEngine engine) { return std::string(rawValue(engine)); }

// The work the chosen mode still needs: the recogniser, the voice, and local language models in catalogue order.
struct WelcomePending {
    bool whisper = false;
    bool voice = false;
    std::vector<std::string> local;
    bool operator==(const WelcomePending&) const = default;
    bool any() const { return whisper || voice || !local.empty(); }
};

// A download row's status of one engine.
struct WelcomeRowStatus {
    bool installed = false;
    bool downloading = false;
    std::int64_t received = 0;
    std::int64_t total = 0;
    std::optional<std::string> error;
    std::optional<DownloadPhase> phase{};
    std::optional<RetryReason> retryReason{};
    std::optional<DownloadFailure> failure{};
    bool operator==(const WelcomeRowStatus&) const = default;
};

// Where the model of one engine that the chosen mode needs stands: ready, on its way (downloading or queued),
// or failed (not installed, not downloading, with an error).
enum class WelcomeNeed { ready, coming, failed };

// The speed of one engine's current model: measuring (with a fraction done), rated, failed (the measurement
// failed and can be asked again), not measured (nothing will measure it: its download failed, or the
// measurement ended without a figure), or waiting for the downloads or the measurement. `kind` is how it reads at
// a glance: fast enough, so-so, too slow or failed, or neither.
struct WelcomeSpeedStatus {
    enum class Form { measuring, rated, failed, unmeasured, waiting };
    enum class Kind { ok, warn, bad, neutral };
    Form form = Form::waiting;
    double fraction = 0;
    Kind kind = Kind::neutral;
    std::string text;
    bool operator==(const WelcomeSpeedStatus&) const = default;
};

}  // namespace tolvex
