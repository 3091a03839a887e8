#pragma once

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>

#include "Audio/MicrophoneCapture.hpp"
#include "Concurrency/Clock.hpp"
#include "InterpreterService/InterpreterCapture.hpp"
#include "InterpreterService/InterpreterCommands.hpp"
#include "InterpreterService/InterpreterDraftPass.hpp"
#include "InterpreterService/InterpreterIntake.hpp"
#include "InterpreterService/InterpreterLagWatch.hpp"
#include "InterpreterService/InterpreterLiveSession.hpp"
#include "InterpreterService/InterpreterModelWait.hpp"
#include "InterpreterService/InterpreterObserved.hpp"
#include "InterpreterService/InterpreterRecognition.hpp"
#include "InterpreterService/InterpreterRun.hpp"
#include "InterpreterService/InterpreterSpeech.hpp"
#include "InterpreterService/InterpreterTick.hpp"
#include "InterpreterService/InterpreterTranslation.hpp"
#include "InterpreterService/InterpreterUsage.hpp"
#include "InterpreterService/InterpreterVoiceFeed.hpp"
#include "Storage/Sessions.hpp"

namespace tolvex {

class KitContext;
class ModelsState;
class RecordsState;
class ServiceLinks;
class SettingsState;
class SharedData;

// The simultaneous interpreter: one run at a time listens to the computer's sound or a microphone, cuts the heard
// audio into phrases, recognises and translates them and speaks the translations. The service starts, steers and
// ends runs, is the model the views read (InterpreterObserved) and takes what they send (InterpreterCommands); its
// parts own the rest: the capture sources, the intake, the draft pass, the recognition, the translation, the voice
// and what it is fed, the run's beat, the lag watch, the live session and the reader of what a run uses, each told
// what it needs of the others through callbacks set in wireParts() and wireSpeech().
// Main-thread object; its tasks run on workers that touch its state only in main-queue jobs, and only while the
// object lives and the run (`session`) they began under still holds. Besides the commands, the few operations left
// virtual let the tests of the shell and of the pumps stand in for them.
class InterpreterService : public QObject, public InterpreterObserved, public InterpreterCommands {
    Q_OBJECT

public:
    InterpreterService(const KitContext& kit, SettingsState& settings, ModelsState& models, RecordsState& records,
                       const SharedData& shared, ServiceLinks& links, std::shared_ptr<MicrophoneCapture> microphone,
                       Clock& clock = Clock::real());
    ~InterpreterService() override;

    // --- Runs (main thread) ---
    void start(std::optional<std::string> source = std::nullopt, std::optional<std::string> sourceLang = std::nullopt,
               std::optional<std::string> targetLang = std::nullopt) override;
    // Blocking, on a worker: starts a run and returns once it listens, or could not start.
    void startSession(std::string source, std::string sourceLang, std::string targetLang, std::stop_token stop);
    void finishAndStop() override;
    void stop() override;
    // Applies the current settings; safe while idle.
    virtual void syncSettings();
    // Whether no interpretation runs and no error of one is shown.
    virtual bool isIdle() const;
    void setInputMuted(bool muted) override;
    void setSource(const std::string& id) override;
    void setLanguages(std::optional<std::string> source, std::optional<std::string> target) override;
    void clear() override;
    void retryModelDownload() override;
    void renewNotice() override;

    // --- The live session (main thread) ---
    void begin() override;
    void resume(bool continueLast) override;
    void continueSession(const std::string& id) override;
    // Makes the stored session the live one without starting a run; an id not stored starts a new session.
    void loadSession(const std::string& id);
    void newSession() override;
    void startNewSession() override;
    void renameSession(const std::string& id, const std::string& title) override;
    void deleteSession(const std::string& id) override;
    std::string wholeTranslation() override;
    InterpreterSession translateSession(const std::string& id, const std::string& target,
                                        std::function<void(double percent)> onProgress, std::stop_token stop) override;
    virtual void recordSpeech(std::span<const float> samples, bool gated);

    // --- Audio intake, lag and pumps ---
    // One block of 16 kHz mono samples, on the main thread.
    void onAudio(std::span<const float> samples);
    void dropHeardAudio(bool keepHeard, bool keepNoise);
    // Blocking, on workers; each touches the service in main-queue jobs.
    virtual void pumpAsr(std::stop_token stop);
    virtual void pumpLlm(bool finish, std::stop_token stop);

    // --- The parts ---
    InterpreterSpeech& speech() { return *speech_; }
    InterpreterCapture& capture() { return capture_; }
    const InterpreterDraftPass& draftPass() const { return draft_; }
    InterpreterLagWatch& lagWatch() { return lagWatch_; }
    InterpreterRecognition& recognition() { return recognition_; }
    InterpreterLiveSession& liveSession() { return live_; }
    const InterpreterLiveSession& liveSession() const { return live_; }
    InterpreterIntake& intake() { return intake_; }
    InterpreterTranslation& translation() { return translation_; }
    InterpreterVoiceFeed& voiceFeed() { return voice_; }
    const InterpreterUsage& usage() const { return usage_; }
    const InterpreterRun& run() const { return run_; }  // the service's workers

protected:
    const KitContext& kit_;
    SettingsState& settings_;
    ModelsState& models_;
    RecordsState& records_;
    ServiceLinks& links_;

private:
    struct Starting;
    void wireSpeech();
    void wireParts();
    void failRun(const std::string& message);
    std::optional<Starting> prepareStart(const std::string& source, const std::string& sourceLang,
                                         const std::string& targetLang);
    // Drops the heard audio and the texts waiting for a turn: the transcript they belong to is going.
    void forgetPending();
    void waitToFinish(std::int64_t token, std::stop_token stop);
    void kickAsr();

    InterpreterRun run_;  // first made, last gone: every part's workers and callbacks go through it
    InterpreterUsage usage_;
    InterpreterModelWait modelWait_;
    std::unique_ptr<InterpreterSpeech> speech_;
    InterpreterIntake intake_;
    InterpreterVoiceFeed voice_;
    InterpreterTranslation translation_;
    InterpreterRecognition recognition_;
    InterpreterCapture capture_;
    InterpreterLagWatch lagWatch_;
    InterpreterLiveSession live_;
    InterpreterDraftPass draft_;
    InterpreterTick tick_;
    std::optional<std::stop_source> finishing_;
    std::optional<std::stop_source> finishLimit_;  // ends a finishing run at its time limit
};

}  // namespace tolvex
