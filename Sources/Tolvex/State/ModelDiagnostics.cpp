/*
 * Measures how fast downloaded models run on the devices, one request at a time. measure() queues
 * targets, next() starts the oldest request, and start() hands the work to a task that waits until
 * the app's own engines are idle. The lists, the progress and the queue are changed on the main
 * thread; the task reaches them through onMain() when it needs an answer and post() when it does
 * not. Each run ends in finish(), which answers the caller and calls next() again. The results go
 * to the speed store, whose changes come back as versionChanged.
 */
#include "State/ModelDiagnostics.hpp"

#include <algorithm>
#include <set>

#include "Concurrency/Errors.hpp"
#include "Concurrency/MainQueue.hpp"
#include "Concurrency/OnMain.hpp"
#include "LanguageModels/TranslationRun.hpp"
#include "Localization/ModelError.hpp"
#include "ModelFiles/LocalCapacity.hpp"
#include "ModelFiles/ModelDeviceResolver.hpp"
#include "Recognition/RecognitionRun.hpp"
#include "SpeechOutput/VoiceRun.hpp"
#include "State/AppState.hpp"
#include "State/DeviceCheckOffer.hpp"

namespace tolvex {

namespace {

bool holds(const std::vector<DiagnosticsTarget>& targets, ModelEngine engine, std::string_view model) {
    return std::ranges::any_of(targets,
                               [&](const auto& target) { return target.engine == engine && target.model == model; });
}

bool holds(const std::vector<DiagnosticsTarget>& targets, ModelEngine engine) {
    return std::ranges::any_of(targets, [&](const auto& target) { return target.engine == engine; });
}

// Compares by key(), so two targets with the same key count as one even if they differ elsewhere.
bool holdsKey(const std::vector<DiagnosticsTarget>& targets, const DiagnosticsTarget& target) {
    const auto key = target.key();
    return std::ranges::any_of(targets, [&](const auto& other) { return other.key() == key; });
}

void post(std::function<void()> job) { MainQueue::shared()->post(std::move(job)); }

}  // namespace

// The check for a living object and the job run in the same main-thread step, so the object cannot
// go away between them. If it is gone, the CancellationError ends the task's work just as a cancel
// would.
template <class T>
T ModelDiagnostics::onMain(QPointer<ModelDiagnostics> self, std::function<T(ModelDiagnostics&)> job,
                           std::stop_token stop) {
    return tolvex::onMain(
        [self, job = std::move(job)] {
            if (!self) throw CancellationError();
            return job(*self);
        },
        std::move(stop));
}

ModelDiagnostics::ModelDiagnostics(ModelDeviceResolver& devices, Clock& clock)
    : devices_(devices), clock_(clock), offer_(std::make_unique<DeviceCheckOffer>(*this, devices, clock)) {
    // The store and the resolver tell on the thread that changed the store or started the server.
    observation_ = devices_.speeds().observe([self = QPointer(this)] {
        // The hop to the main thread comes before the look at self, because that is where the
        // object is destroyed and its signals are emitted.
        post([self] {
            if (!self) return;
            ++self->version_;
            Q_EMIT self->versionChanged();
        });
    });
    // The destructor does not take this callback back, so a call that comes late finds an empty
    // self and does nothing.
    devices_.setOnUnmeasured([self = QPointer(this)](ModelEngine engine, const std::string& model) {
        post([self, engine, model] {
            if (self) self->offer_->unmeasured(engine, model);
        });
    });
}

// The tasks' handles wait for their work, which stops at its next wait.
ModelDiagnostics::~ModelDiagnostics() {
    devices_.speeds().stopObserving(observation_);
    // Without these two cancels the destructor would wait for the whole measurement, or for the
    // downloads to end.
    current_.cancel();
    afterDownloadsTask_.cancel();
}

std::string ModelDiagnostics::name(ModelEngine engine, const Localizer& t) {
    switch (engine) {
        case ModelEngine::translation:
            return t("models.translation.title");
        case ModelEngine::recognition:
            return t("models.speech.title");
        case ModelEngine::voice:
            return t("models.voice.title");
    }
    return "";
}

// A language model whose own files are missing while a retired model's file stands in for it.
bool ModelDiagnostics::standsIn(const std::string& model) const {
    if (standInForTesting) return standInForTesting(model);
    if (!state) return false;
    const auto& models = state->models().localModels();
    return models.isInstalled(model) && !models.hasOwnFiles(model);
}

// Recognition and voice give one model at most, translation every installed model of the catalog.
// A model that a retired file stands in for is left out, so that no speed is recorded under a
// model whose own files are missing.
std::vector<ModelDiagnostics::Model> ModelDiagnostics::downloaded(ModelEngine engine) const {
    if (downloadedForTesting) return downloadedForTesting(engine);
    if (!state) return {};
    const auto titled = [&](std::string id) {
        // The title is that of the engine, so two translation models carry the same name here and
        // are told apart by id.
        return Model{engine, std::move(id), name(engine, state->ui().t()), devices_.options()};
    };
    switch (engine) {
        case ModelEngine::recognition:
            if (!state->models().whisperStatus().installed) return {};
            return {titled(state->models().whisperModels().modelId())};
        case ModelEngine::voice:
            if (!state->models().supertonicStatus().installed) return {};
            return {titled(std::string(Supertonic::modelId))};
        case ModelEngine::translation: {
            std::vector<Model> models;
            for (const auto& model : state->models().localModels().catalog().models) {
                const bool installed = state->models().localModels().isInstalled(model.id);
                if (installed && !standsIn(model.id)) models.push_back(titled(model.id));
            }
            return models;
        }
    }
    return {};
}

std::vector<DiagnosticsTarget> ModelDiagnostics::targets(const std::vector<Model>& models) const {
    std::vector<DeviceDiagnostics::PlannedModel> planned;
    for (const auto& model : models) planned.push_back({model.engine, model.id, model.name, model.options});
    return DeviceDiagnostics::plan(planned);
}

std::vector<DiagnosticsTarget> ModelDiagnostics::allDownloadedTargets() const {
    std::vector<DiagnosticsTarget> all;
    for (const auto engine : ModelEngines::allCases) {
        const auto some = targets(downloaded(engine));
        all.insert(all.end(), some.begin(), some.end());
    }
    return all;
}

// Leaves out targets that are already running, waiting or repeated in the same call. With A
// running and B waiting, a request for A, C, C and B queues just C. When nothing is left, the
// caller hears false, which does not mean that the targets go unmeasured: an earlier request may
// still cover them.
void ModelDiagnostics::measure(const std::vector<DiagnosticsTarget>& targets, Done done) {
    std::vector<DiagnosticsTarget> fresh;
    for (const auto& target : targets) {
        if (holdsKey(running_, target) || holdsKey(waiting_, target) || holdsKey(fresh, target)) continue;
        if (target.engine == ModelEngine::translation && standsIn(target.model)) continue;
        fresh.push_back(target);
    }
    if (fresh.empty()) return answer(done, false);
    auto waiting = waiting_;
    waiting.insert(waiting.end(), fresh.begin(), fresh.end());
    setTargets(waiting_, std::move(waiting));
    // The request is stamped with the number of cancels so far, which next() compares to tell
    // requests made before a cancel from those made after it.
    requests_.push_back({std::move(fresh), cancelled_, std::move(done)});
    next();
}

// With the counter at 3, queued requests carry 3; the cancel makes it 4, so next() answers them
// false, while a request made afterwards carries 4 and runs. The current run is merely asked to
// stop: active_ stays set until finish(), and until then next() starts nothing.
void ModelDiagnostics::cancel() {
    ++cancelled_;
    setTargets(waiting_, {});
    current_.cancel();
    // Requests queued before the cancel answer false when their turn comes.
    next();
}

// Starts the oldest request when no run is under way; requests from before a cancel drop out.
void ModelDiagnostics::next() {
    // start() sets active_, which ends the loop, so it goes round again just for requests that
    // were dropped.
    while (!active_ && !requests_.empty()) {
        auto request = std::move(requests_.front());
        requests_.pop_front();
        auto waiting = waiting_;
        std::erase_if(waiting, [&](const auto& target) { return std::ranges::count(request.targets, target) > 0; });
        setTargets(waiting_, std::move(waiting));
        if (request.generation != cancelled_) {
            answer(request.done, false);
            continue;
        }
        start(std::move(request));
    }
}

// Needs at least one target, since the first progress report names the front one; measure() never
// queues an empty request.
void ModelDiagnostics::start(Request request) {
    int total = 0;
    for (const auto& target : request.targets) total += DeviceDiagnostics::units(target);
    setTargets(running_, request.targets);
    setProgress(DiagnosticsProgress{0, total, request.targets.front()});
    // Moved only now, because the lines above still read the targets from request; the task below
    // takes its copy from active_.
    active_ = std::move(request);
    // The task uses `this` directly for clock_ and devices_, which holds because the destructor
    // waits for it. The jobs it posts may run after that, so they go through self.
    current_ = Task<bool>::spawn([this, self = QPointer(this), targets = active_->targets](std::stop_token stop) {
        bool measured = false;
        try {
            const auto inUse = [](ModelDiagnostics& diagnostics) { return diagnostics.useUnderWay(); };
            // Polls rather than listens: the question is put on the main thread, where the app's
            // state lives, and the wait between two looks is the task's own. A wait that answers
            // false was stopped.
            while (onMain<bool>(self, inUse, stop)) {
                if (!clock_.waitUntil(clock_.now() + idlePoll, stop)) throw CancellationError();
            }
            using Setup = std::pair<DeviceDiagnostics::OpenRun, std::string>;
            // One main-thread step stops the app's servers and collects what the runs need, so the
            // measurement itself no longer has to read the app state from the task's thread.
            const auto [open, appVersion] = onMain<Setup>(
                self,
                [targets](ModelDiagnostics& diagnostics) {
                    diagnostics.freeEngines(targets);
                    return Setup{diagnostics.opener(), diagnostics.state ? TOLVEX_VERSION : ""};
                },
                stop);
            // Reports that arrive after the run ended drop out.
            const auto progress = [self](const DiagnosticsProgress& progress) {
                post([self, progress] {
                    if (self && self->progress_) self->setProgress(progress);
                });
            };
            DeviceDiagnostics::run(targets, open, devices_.speeds(), appVersion, progress, clock_, {}, stop);
            measured = true;
        } catch (const CancellationError&) {
        }
        // Posted after a cancel too, because finish() is what clears active_ and lets the next
        // request start.
        post([self] {
            if (self) self->finish();
        });
        return measured;
    });
}

// The task posts this job as its last step, so get() has next to nothing to wait for. The callback
// is moved out before active_ is reset, as the reset destroys the request that holds it. The
// answer is posted, so the caller hears it after next() has already begun the following run.
void ModelDiagnostics::finish() {
    bool measured = false;
    try {
        measured = current_.get();
    } catch (const std::exception&) {
    }
    current_ = {};
    settleCapacity();
    setTargets(running_, {});
    setProgress(std::nullopt);
    const auto done = std::move(active_->done);
    active_.reset();
    answer(done, measured);
    next();
}

// The measurement adds no strain samples of its own, so a strain that has passed meanwhile can be cleared.
void ModelDiagnostics::settleCapacity() {
    if (!state || !state->models().capacityStrain()) return;
    // Clears a strain and never sets one: while there is still a verdict, the shown strain stays
    // as it is.
    if (!LocalCapacity::shared().verdict()) state->models().capacityStrain.set(std::nullopt);
}

// A measurement has to wait for this work, because freeEngines() stops servers that the work
// depends on.
bool ModelDiagnostics::useUnderWay() const {
    if (inUseForTesting) return inUseForTesting();
    if (!state) return false;
    return state->links().dictationAtWork || state->links().interpreterAtWork ||
           state->models().whisperPool().inUse() || state->models().translator().localServer().busy();
}

// The app's own servers give up the model and the device before the run starts servers of its own.
void ModelDiagnostics::freeEngines(const std::vector<DiagnosticsTarget>& targets) {
    if (!state || openForTesting) return;
    // Just the engines to be measured are stopped; a request for translation alone leaves
    // recognition and voice running.
    if (holds(targets, ModelEngine::translation)) state->models().translator().localServer().stop();
    if (holds(targets, ModelEngine::recognition)) state->models().whisperPool().stop();
    if (holds(targets, ModelEngine::voice)) state->models().supertonic().stop();
}

DeviceDiagnostics::OpenRun ModelDiagnostics::opener() const {
    if (openForTesting) return openForTesting;
    if (!state) {
        // The error is thrown when a target is opened, not while the opener is fetched, so it
        // arises inside the run.
        return [](const DiagnosticsTarget&, std::stop_token) -> std::unique_ptr<DiagnosticsRun> {
            throw ModelError::keyed("err.localNotDownloaded");
        };
    }
    // The managers and the settings belong to the app state, which outlives this object and so its runs.
    return [&models = state->models().localModels(), prompts = state->models().translator().prompts(),
            &settings = state->settings().store(), modelPath = state->models().whisperModels().modelPath(),
            vadPath = state->models().whisperModels().vadPath(), voiceServer = state->models().voiceServers()](
               const DiagnosticsTarget& target, std::stop_token stop) -> std::unique_ptr<DiagnosticsRun> {
        switch (target.engine) {
            case ModelEngine::recognition:
                return RecognitionRun::open(target.device, modelPath, vadPath, stop);
            case ModelEngine::translation:
                return TranslationRun::open(target, models, prompts, settings, stop);
            case ModelEngine::voice:
                return VoiceRun::open(voiceServer(false), target.device, stop);
        }
        // Each case above returns, so this is reached just for a value outside the enumeration.
        throw ModelError::keyed("err.localNotDownloaded");
    };
}

// True from the moment a target is queued, not just once its run has begun.
bool ModelDiagnostics::measuring(ModelEngine engine, std::string_view model) const {
    return holds(running_, engine, model) || holds(waiting_, engine, model);
}

// The progress names one target at a time, so a model of the same run whose turn has not come gets
// no device.
std::optional<EngineDevice> ModelDiagnostics::currentDevice(ModelEngine engine, std::string_view model) const {
    if (!progress_ || !progress_->current) return std::nullopt;
    const auto& current = *progress_->current;
    if (current.engine != engine || current.model != model) return std::nullopt;
    return current.device;
}

bool ModelDiagnostics::downloading() const {
    if (!state) return false;
    if (state->models().whisperStatus().downloading || state->models().supertonicStatus().downloading) return true;
    return std::ranges::any_of(state->models().localStatus(),
                               [](const auto& entry) { return entry.second.downloading; });
}

// Judges a model by the device that its engine's setting and the policy would choose, not by its
// best or worst figure. A higher figure is slower. A model without a speed for the chosen device
// is left out, and a figure exactly at the limit still counts as fine.
std::vector<std::pair<ModelDiagnostics::Model, DeviceSpeed>> ModelDiagnostics::slowModels() const {
    std::vector<std::pair<Model, DeviceSpeed>> slow;
    auto& speeds = devices_.speeds();
    for (const auto engine : ModelEngines::allCases) {
        const auto setting =
            state ? DeviceSettings::fromStored(state->settings().store().text(ModelEngines::deviceSetting(engine)))
                  : DeviceSetting::automatic;
        for (const auto& model : downloaded(engine)) {
            const auto choice = ModelDevicePolicy::choose(setting, model.options, engine, [&](EngineDevice device) {
                return speeds.of(engine, model.id, device);
            });
            if (choice.speed && choice.speed->figure > SpeedRatings::limits(engine).fine) {
                slow.emplace_back(model, *choice.speed);
            }
        }
    }
    // Engines have limits of their own, so the figures are compared as shares of the limit. If one
    // limit were 2 and another 0.5, a figure of 1 against 0.5 (share 2) would come before a figure
    // of 3 against 2 (share 1.5).
    const auto share = [](const std::pair<Model, DeviceSpeed>& entry) {
        return entry.second.figure / SpeedRatings::limits(entry.first.engine).fine;
    };
    std::ranges::stable_sort(slow, [&](const auto& a, const auto& b) { return share(a) > share(b); });
    return slow;
}

// A call made while an earlier one is still waiting or measuring is dropped. The pending flag is
// set before the task starts and cleared when the measurement has ended.
void ModelDiagnostics::measureAfterDownloads(Clock::Duration pollEvery) {
    if (afterDownloadsPending_) return;
    afterDownloadsPending_ = true;
    setAfterDownloads(AfterDownloads::waiting);
    afterDownloadsTask_ = Task<void>::spawn([this, self = QPointer(this), pollEvery](std::stop_token stop) {
        const auto downloading = [](ModelDiagnostics& diagnostics) { return diagnostics.downloading(); };
        try {
            do {
                // Sleeps before the first look, so the measurement starts after one interval at
                // the earliest, even with no download under way.
                clock_.sleepFor(pollEvery, stop);
            } while (onMain<bool>(self, downloading, stop));
        } catch (const CancellationError&) {
            // The pending flag can stay set here, as this task is cancelled when the object is
            // destroyed.
            return;
        }
        post([self] {
            if (self) self->measureUnmeasured();
        });
    });
}

void ModelDiagnostics::measureUnmeasured() {
    std::vector<DiagnosticsTarget> pending;
    for (const auto& target : allDownloadedTargets()) {
        // Asked for the model and not for the device, so the targets of a model are added together
        // or not at all.
        if (!devices_.speeds().measured(target.engine, target.model)) pending.push_back(target);
    }
    setAfterDownloads(AfterDownloads::running);
    // The result is ignored: a cancelled measurement ends in `done` as well, and a later call can
    // start afresh.
    const auto ended = [self = QPointer(this)](bool) {
        if (!self) return;
        self->setAfterDownloads(AfterDownloads::done);
        self->afterDownloadsPending_ = false;
    };
    if (pending.empty()) return ended(false);
    measure(pending, ended);
}

void ModelDiagnostics::setProgress(std::optional<DiagnosticsProgress> progress) {
    if (progress_ == progress) return;
    progress_ = std::move(progress);
    Q_EMIT progressChanged();
}

void ModelDiagnostics::setAfterDownloads(AfterDownloads value) {
    if (afterDownloads_ == value) return;
    afterDownloads_ = value;
    Q_EMIT afterDownloadsChanged();
}

// Serves both running_ and waiting_, which share one signal. Callers build the new list apart from
// the old one, so that the comparison can tell a real change, and the signal follows the
// assignment so that listeners read the new list.
void ModelDiagnostics::setTargets(std::vector<DiagnosticsTarget>& targets, std::vector<DiagnosticsTarget> value) {
    if (targets == value) return;
    targets = std::move(value);
    Q_EMIT targetsChanged();
}

// Callers hear the answer from the main queue, never from inside their own call.
void ModelDiagnostics::answer(const Done& done, bool measured) {
    if (done) post([done, measured] { done(measured); });
}

}  // namespace tolvex
