#pragma once

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Concurrency/Clock.hpp"
#include "Concurrency/Task.hpp"
#include "Localization/Localizer.hpp"
#include "ModelFiles/DiagnosticsRun.hpp"

namespace tolvex {

class AppState;
class DeviceCheckOffer;
class ModelDeviceResolver;

// Measures how fast each downloaded local model runs on each device this machine offers, and leaves the figures in
// the device-speed store from which every engine's device is chosen. Requests from several callers run one after
// another in the order of the calls; a run waits while a local model is in use, stops the app's own servers of
// its engines, and measures its targets on a worker thread, each in a server of its own. Main thread only; its
// observed values (progress, version, afterDownloads, the queued and running targets) tell their changes through
// signals and only when they really change.
class ModelDiagnostics : public QObject {
    Q_OBJECT

public:
    // One downloaded model: its engine, its id as the speed store keys it, its display name and its devices.
    struct Model {
        ModelEngine engine = ModelEngine::translation;
        std::string id;
        std::string name;
        std::vector<EngineDevice> options;

        bool operator==(const Model&) const = default;
    };

    // Where the measurement after the downloads stands.
    enum class AfterDownloads { waiting, running, done };

    using Done = std::function<void(bool measured)>;

    // Every change in the resolver's speed store raises version(), and its reports of models started unmeasured
    // reach offer(). `clock` times the waits, the runs and the offer's polls.
    explicit ModelDiagnostics(ModelDeviceResolver& devices, Clock& clock = Clock::real());
    ~ModelDiagnostics() override;

    // Whether the runner may offer device changes.
    bool offersWindow = true;
    // The app state, once it is built; held weakly. Without it nothing is downloaded and every target fails.
    QPointer<AppState> state;

    // Replacements for tests; empty in the app. With openForTesting no engine is stopped before a run.
    DeviceDiagnostics::OpenRun openForTesting;
    std::function<std::vector<Model>(ModelEngine engine)> downloadedForTesting;
    std::function<bool()> inUseForTesting;
    std::function<bool(const std::string& model)> standInForTesting;

    // The wait between checks whether a local model is still in use.
    static constexpr auto idlePoll = std::chrono::seconds(1);

    // Non-empty exactly while a run holds its targets.
    const std::optional<DiagnosticsProgress>& progress() const { return progress_; }
    // Grows by one with every change of the speed store.
    std::int64_t version() const { return version_; }
    // None until the first measureAfterDownloads().
    std::optional<AfterDownloads> afterDownloads() const { return afterDownloads_; }

    // "models.translation.title", "models.speech.title" or "models.voice.title".
    static std::string name(ModelEngine engine, const Localizer& t);

    // The engine's downloaded models; language models present only through a replacement are left out.
    std::vector<Model> downloaded(ModelEngine engine) const;
    // One target per model and device, in the given orders.
    std::vector<DiagnosticsTarget> targets(const std::vector<Model>& models) const;
    // The targets of every downloaded model: translation, recognition, then voice.
    std::vector<DiagnosticsTarget> allDownloadedTargets() const;

    // Queues the targets not queued or running already and measures them after the requests before; `done`
    // hears on the main thread whether a run of them went to its end (false when nothing new was queued or the
    // request or its run was cancelled).
    void measure(const std::vector<DiagnosticsTarget>& targets, Done done = {});
    // Drops every queued request and stops the run under way; requests made afterwards run normally.
    void cancel();

    // Whether a target of this engine and model is queued or running, on any device.
    bool measuring(ModelEngine engine, std::string_view model) const;
    // The device of the target being measured when it is this engine's model.
    std::optional<EngineDevice> currentDevice(ModelEngine engine, std::string_view model) const;
    // A run holds targets, or targets are queued.
    bool busy() const { return progress_.has_value() || !waiting_.empty(); }
    // Whether a model of any engine is downloading now.
    bool downloading() const;
    // Whether a local model is at work now: a dictation, the interpreter, the speech servers or the language model.
    bool useUnderWay() const;
    // The offer to check a model reported unmeasured by the resolver.
    DeviceCheckOffer& offer() const { return *offer_; }

    // The downloaded models whose speed on the device they would use now is above their engine's fine limit,
    // slowest relative to that limit first.
    std::vector<std::pair<Model, DeviceSpeed>> slowModels() const;

    // Waits, checking every `pollEvery`, until no model downloads, then measures every downloaded model that has
    // no record yet. Does nothing while an earlier call still waits or measures.
    void measureAfterDownloads(Clock::Duration pollEvery);

Q_SIGNALS:
    void progressChanged();
    void versionChanged();
    void afterDownloadsChanged();
    // The queued or running targets changed (measuring() may answer otherwise).
    void targetsChanged();

private:
    struct Request {
        std::vector<DiagnosticsTarget> targets;
        std::uint64_t generation = 0;
        Done done;
    };

    bool standsIn(const std::string& model) const;
    void freeEngines(const std::vector<DiagnosticsTarget>& targets);
    DeviceDiagnostics::OpenRun opener() const;
    void next();
    void start(Request request);
    void finish();
    void measureUnmeasured();
    void settleCapacity();
    void setProgress(std::optional<DiagnosticsProgress> progress);
    void setAfterDownloads(AfterDownloads value);
    void setTargets(std::vector<DiagnosticsTarget>& targets, std::vector<DiagnosticsTarget> value);
    static void answer(const Done& done, bool measured);
    // Runs `job` on the main thread while the object exists and waits for its answer; throws CancellationError
    // when the object is gone or `stop` is requested first.
    template <class T>
    static T onMain(QPointer<ModelDiagnostics> self, std::function<T(ModelDiagnostics&)> job, std::stop_token stop);

    ModelDeviceResolver& devices_;
    Clock& clock_;
    DeviceSpeedStore::ObservationId observation_ = 0;
    std::optional<DiagnosticsProgress> progress_;
    std::int64_t version_ = 0;
    std::vector<DiagnosticsTarget> running_;
    std::vector<DiagnosticsTarget> waiting_;
    std::deque<Request> requests_;
    std::optional<Request> active_;  // the request whose run is under way
    std::uint64_t cancelled_ = 0;
    std::optional<AfterDownloads> afterDownloads_;
    Task<bool> current_;  // the run under way: waits for quiet, frees the engines, measures
    Task<void> afterDownloadsTask_;
    bool afterDownloadsPending_ = false;
    std::unique_ptr<DeviceCheckOffer> offer_;
};

}  // namespace tolvex
