#pragma once

#include <QObject>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Concurrency/Clock.hpp"
#include "Concurrency/MainQueue.hpp"
#include "Concurrency/Task.hpp"
#include "Kit/Base/Observed.hpp"
#include "ModelFiles/DeviceSpeedStore.hpp"
#include "ModelFiles/LocalCapacity.hpp"
#include "ModelFiles/LocalLlmModelManager.hpp"
#include "ModelFiles/ModelDeviceResolver.hpp"
#include "Recognition/WhisperModelManager.hpp"
#include "Recognition/WhisperServerPool.hpp"
#include "Settings/SettingsStore.hpp"
#include "Settings/SharedData.hpp"
#include "SpeechOutput/SpeechVoices.hpp"
#include "SpeechOutput/SupertonicModelManager.hpp"
#include "SpeechOutput/VoicegenServer.hpp"
#include "State/AppEnvironment.hpp"
#include "State/ModelDiagnostics.hpp"
#include "TextEngine/Assist/AssistEngine.hpp"
#include "TextEngine/Translation/Translator.hpp"

namespace tolvex {

class ModelJobs;
class StatusRelay;

// The model files' managers, the engines that run them and what they report: built once by the app state over the
// settings store and kept for its life. Main thread only, but for what says otherwise. A QObject only so that work
// posted to the main queue finds it gone.
class ModelsState : public QObject {
public:
    // What the models are built from; the references outlive the role.
    struct Parts {
        const AppEnvironment& environment;
        const SharedData& shared;
        SettingsStore& settings;
        std::shared_ptr<MainQueue> main;
    };
    // Builds the role, or a test's role that derives from it.
    using Maker = std::function<std::unique_ptr<ModelsState>(const Parts& parts)>;

    explicit ModelsState(const Parts& parts);
    ~ModelsState() override;
    ModelsState(const ModelsState&) = delete;
    ModelsState& operator=(const ModelsState&) = delete;

    LocalLlmModelManager& localModels() const { return *localModels_; }
    WhisperModelManager& whisperModels() const { return *whisperModels_; }
    WhisperServerPool& whisperPool() const { return *whisperPool_; }
    DeviceSpeedStore& deviceSpeeds() const { return *deviceSpeeds_; }
    ModelDeviceResolver& modelDevices() const { return *modelDevices_; }
    ModelDiagnostics& diagnostics() const { return *diagnostics_; }
    SupertonicModelManager& supertonicModels() const { return *supertonicModels_; }
    VoicegenServer& supertonic() const { return *supertonic_; }
    VoicegenServer& voiceMarker() const { return *voiceMarker_; }
    Translator& translator() const { return *translator_; }
    AssistEngine& assist() const { return *assist_; }
    SpeechVoices::RateRange ttsRates() const { return ttsRates_; }
    // The model downloads and deletions started from windows, kept until the role goes.
    ModelJobs& modelJobs() const { return *modelJobs_; }
    // The folder of the model files: the environment's, else the default one.
    const std::filesystem::path& modelsDir() const { return modelsDir_; }
    // The relay of the model managers' reports.
    const std::shared_ptr<StatusRelay>& statusRelay() const { return relay_; }
    // Makes clients of the models folder's voice, speaking or only marking, in the app's surroundings and timed by
    // the environment's clock, as the role's own are; the maker may be called on any thread and outlive the role.
    std::function<std::unique_ptr<VoicegenServer>(bool markOnly)> voiceServers() const;

    // The managers' reports, each told at a change; a local model's report is told every time (localModelReported).
    Observed<std::map<std::string, LocalLlmStatus>> localStatus;
    Observed<WhisperModelStatus> whisperStatus;
    Observed<SupertonicStatus> supertonicStatus;
    // Told at every report: a strain that holds no number never equals itself.
    Observed<std::optional<CapacityStrain>> capacityStrain;

    // A local model's status from the relay: a chosen model that has just been installed clears the assist error,
    // a model that has just been replaced by its newer files forgets its speed records; the entry is always told.
    void localModelReported(const LocalLlmStatus& status);
    // Takes the record's strain reports, replacing its earlier handler: each is printed as a "[capacity] " line on
    // the thread that reported it, and stored on the main thread while the role exists.
    void watchCapacity(LocalCapacity& capacity);
    // Starts the downloads of the small local models that cloud speech still needs, when missing: the
    // voice-activity model for cloud recognition and the watermark model for the cloud voice.
    virtual void ensureSpeechDetector();
    // Where the speech of the source setting is recognised or made, by the current settings (SpeechChoice).
    SpeechSource speechSource(const SettingsKeys::TextSetting& setting) const;
    // The local voice that speaking needs is present: the watermark model alone for the cloud voice. Of the
    // settings, or of a snapshot such as a settings draft's.
    bool voiceReady() const;
    bool voiceReady(const SettingsMap& settings) const;
    // Whether the chosen local model runs on the GPU.
    bool translationOnGpu() const;
    // Clears the assist engine's error, so that an error of a former model choice no longer shows.
    virtual void clearAssistError();

    // --- The app state's steps while it is built, in its order ---
    // The local models' statuses as their files are now, stored without a report.
    void readLocalStatus();
    // The recognition and voice models' statuses as their files are now; with `downloads`, the voice's watermark
    // model is fetched by the main thread's next job when it is all the voice lacks.
    void readSpeechStatus(bool downloads);
    // Removes the local models and engine files of former versions on a worker; `keychain` holds the former
    // engine's secrets, none when the keyring is not used.
    void removeRetired(std::shared_ptr<SecretStorage> keychain);
    // Downloads the voice's files on a worker.
    void downloadVoice();

private:
    SettingsStore& settings_;
    const std::shared_ptr<MainQueue> main_;
    Clock& clock_;
    std::filesystem::path modelsDir_;
    std::shared_ptr<StatusRelay> relay_;
    std::unique_ptr<LocalLlmModelManager> localModels_;
    std::unique_ptr<DeviceSpeedStore> deviceSpeeds_;
    std::unique_ptr<ModelDeviceResolver> modelDevices_;
    std::unique_ptr<Translator> translator_;
    SpeechVoices::RateRange ttsRates_;
    std::unique_ptr<WhisperModelManager> whisperModels_;
    std::unique_ptr<SupertonicModelManager> supertonicModels_;
    std::unique_ptr<VoicegenServer> supertonic_;
    std::unique_ptr<VoicegenServer> voiceMarker_;
    std::unique_ptr<AssistEngine> assist_;
    std::unique_ptr<WhisperServerPool> whisperPool_;
    std::unique_ptr<ModelDiagnostics> diagnostics_;

    // Work started while the state was built; each is stopped and waited for when the role goes, after the jobs
    // below have cancelled the managers' downloads.
    Task<void> voiceDownload_;
    Task<void> retiredRemoval_;
    Task<void> watermarkDownload_;
    Task<void> speechDetectorDownload_;
    // Last, so that its jobs end while everything they use is still there.
    std::unique_ptr<ModelJobs> modelJobs_;
};

}  // namespace tolvex
