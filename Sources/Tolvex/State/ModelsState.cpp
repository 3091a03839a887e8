#include "State/ModelsState.hpp"

#include <QPointer>

#include <cstdio>
#include <utility>

#include "App/AppPaths.hpp"
#include "Interpreter/InterpreterModels.hpp"
#include "State/CapacityOffer.hpp"
#include "State/ModelJobs.hpp"
#include "State/SpeechChoice.hpp"
#include "State/StatusRelay.hpp"

namespace tolvex {

ModelsState::ModelsState(const Parts& parts)
    : settings_(parts.settings),
      main_(parts.main),
      clock_(parts.environment.clock ? *parts.environment.clock : Clock::real()),
      modelsDir_(parts.environment.models.value_or(ModelPaths::models())) {
    const auto& environment = parts.environment;
    const auto& shared = parts.shared;
    relay_ = std::make_shared<StatusRelay>(main_);
    localModels_ = std::make_unique<LocalLlmModelManager>(
        LocalLlmCatalog(shared), modelsDir_ / "llm", HttpConfiguration{}, true,
        [relay = relay_](const LocalLlmStatus& status) { relay->send(status); },
        environment.modelHub.value_or(std::string(ModelMirror::hubBase)), ModelMirror::shared(), clock_);
    deviceSpeeds_ = std::make_unique<DeviceSpeedStore>(
        environment.deviceSpeeds.value_or(environment.support / DeviceSpeedStore::fileName));
    modelDevices_ = std::make_unique<ModelDeviceResolver>(
        *deviceSpeeds_,
        [settings = &settings_](ModelEngine engine) { return settings->text(ModelEngines::deviceSetting(engine)); },
        environment.architecture, environment.gpuBackend);
    translator_ = std::make_unique<Translator>(shared, settings_, localModels_.get(),
                                               [devices = modelDevices_.get()](const LocalLlmModel& model) {
                                                   return devices->starting(ModelEngine::translation, model.id);
                                               });
    assist_ = std::make_unique<AssistEngine>(*translator_, clock_);
    ttsRates_ = SpeechVoices::rates(shared);
    whisperModels_ = std::make_unique<WhisperModelManager>(
        shared, modelsDir_ / "whisper",
        [relay = relay_](const WhisperModelStatus& status) { relay->sendWhisper(status); });
    supertonicModels_ = environment.supertonicModels
                            ? environment.supertonicModels(modelsDir_ / Supertonic::modelId)
                            : std::make_unique<SupertonicModelManager>(
                                  modelsDir_ / Supertonic::modelId, HttpConfiguration{},
                                  environment.voiceFiles.value_or(Supertonic::files()),
                                  [relay = relay_](const SupertonicStatus& status) { relay->sendSupertonic(status); },
                                  environment.modelHub.value_or(std::string(ModelMirror::hubBase)));
    // The speaking and the mark-only voice clients; their folders, like every voice folder, lie in the one models
    // folder.
    const auto voiceServer = voiceServers();
    voiceMarker_ = voiceServer(true);
    supertonic_ = voiceServer(false);
    const auto voiceIdle = static_cast<int>(settings_.integer(SettingsKeys::supertonicIdleMinutes));
    main_->post([self = QPointer(this), voiceIdle] {
        if (self) self->supertonic_->setIdleMinutes(voiceIdle);
    });
    main_->post([self = QPointer(this)] {
        if (self) self->voiceMarker_->setIdleMinutes(1);
    });
    whisperPool_ = std::make_unique<WhisperServerPool>(
        [settings = &settings_] { return whisperIdleMinutes(*settings); },
        [devices = modelDevices_.get(), model = whisperModels_->model().name] {
            return devices->starting(ModelEngine::recognition, model) == EngineDevice::gpu;
        },
        WhisperServerPool::defaultFactory, Clock::real(), main_);
    diagnostics_ = std::make_unique<ModelDiagnostics>(*modelDevices_, clock_);
    diagnostics_->offersWindow = environment.backgroundWork;
    modelJobs_ = std::make_unique<ModelJobs>(*this);
}

ModelsState::~ModelsState() = default;

std::function<std::unique_ptr<VoicegenServer>(bool markOnly)> ModelsState::voiceServers() const {
    auto hooks = VoicegenHooks::standard();
    hooks.clock = &clock_;
    return [dir = modelsDir_, hooks = std::move(hooks)](bool markOnly) {
        return std::make_unique<VoicegenServer>(dir / Supertonic::modelId, dir / "supertonic-3-coreml-cache", markOnly,
                                                LocalCapacity::shared(), hooks);
    };
}

void ModelsState::readLocalStatus() {
    std::map<std::string, LocalLlmStatus> statuses;
    for (const auto& model : localModels_->catalog().models) statuses[model.id] = localModels_->status(model.id);
    localStatus.set(std::move(statuses));
}

void ModelsState::readSpeechStatus(bool downloads) {
    whisperStatus.set(whisperModels_->status());
    supertonicStatus.set(supertonicModels_->status());
    if (downloads && supertonicModels_->onlyWatermarkMissing()) {
        main_->post([self = QPointer(this)] {
            if (self)
                self->watermarkDownload_ =
                    Task<void>::spawn([models = self->supertonicModels_.get()] { models->download(true); });
        });
    }
}

void ModelsState::removeRetired(std::shared_ptr<SecretStorage> keychain) {
    retiredRemoval_ = Task<void>::spawn(
        [models = localModels_.get(), dir = modelsDir_, support = AppPaths::support(), keychain = std::move(keychain)] {
            models->removeRetired();
            RetiredEngine::remove(dir, support / "models", false, keychain.get());
        });
}

void ModelsState::downloadVoice() {
    voiceDownload_ = Task<void>::spawn([models = supertonicModels_.get()] { models->download(false); });
}

void ModelsState::clearAssistError() { assist_->clearError(); }

// --- Reports ---

void ModelsState::localModelReported(const LocalLlmStatus& status) {
    const auto& statuses = localStatus();
    const auto earlier = statuses.find(status.modelId);
    const bool known = earlier != statuses.end();
    if (status.installed && known && !earlier->second.installed) {
        const auto& chosen = localModels_->catalog().model(settings_.text(SettingsKeys::localLlmModel));
        if (chosen.id == status.modelId) clearAssistError();
    }
    if (!status.outdated && known && earlier->second.outdated)
        deviceSpeeds_->forget(ModelEngine::translation, status.modelId);
    localStatus.edit([&status](auto& entries) { entries[status.modelId] = status; });
}

// The handler never touches the role on the reporting thread: it only copies the guard, which the main thread reads.
void ModelsState::watchCapacity(LocalCapacity& capacity) {
    capacity.setOnStrain([self = QPointer(this), main = main_](const CapacityStrain& strain) {
        const std::string text = CapacityOffer::line(strain);
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
        main->post([self, strain] {
            if (self) self->capacityStrain.set(strain);
        });
    });
}

// --- Speech ---

SpeechSource ModelsState::speechSource(const SettingsKeys::TextSetting& setting) const {
    return SpeechChoice::of(settings_.all(), setting);
}

bool ModelsState::voiceReady() const { return voiceReady(settings_.all()); }

bool ModelsState::voiceReady(const SettingsMap& settings) const {
    if (InterpreterModels::extraQuality(settings)) return supertonicModels_->markerInstalled();
    return supertonicModels_->isInstalled();
}

void ModelsState::ensureSpeechDetector() {
    const bool cloud = speechSource(SettingsKeys::interpreterAsrProvider) == SpeechSource::cloud ||
                       speechSource(SettingsKeys::dictationAsrProvider) == SpeechSource::cloud;
    // A download task that has not ended yet is never replaced: that would wait for it on the main thread.
    if (cloud && !whisperModels_->vadInstalled() && !whisperStatus().downloading && speechDetectorDownload_.done()) {
        speechDetectorDownload_ = Task<void>::spawn([models = whisperModels_.get()](std::stop_token stop) {
            std::stop_callback cancel(stop, [models] { models->cancel(); });
            models->download(true);
        });
    }
    if (InterpreterModels::extraQuality(settings_.all()) && !supertonicModels_->markerInstalled() &&
        !supertonicStatus().downloading && watermarkDownload_.done()) {
        watermarkDownload_ = Task<void>::spawn([models = supertonicModels_.get()] { models->download(true); });
    }
}

bool ModelsState::translationOnGpu() const {
    const auto& model = localModels_->catalog().model(settings_.text(SettingsKeys::localLlmModel));
    return modelDevices_->choice(ModelEngine::translation, model.id).device == EngineDevice::gpu;
}

}  // namespace tolvex
