#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "Concurrency/Clock.hpp"
#include "Concurrency/SharedTask.hpp"
#include "Concurrency/Task.hpp"
#include "Dictation/DictationContext.hpp"
#include "Dictation/DictationRecognition.hpp"
#include "Recognition/Dictation.hpp"
#include "Recognition/SpeechRecognizer.hpp"

namespace tolvex {

// While the user speaks: long recordings are cut into pieces at quiet points and recognised at once, a pause is
// recognised ahead on a fast local recogniser, and the cloud connection is kept open. Main-thread state of the
// dictation's session.
class DictationPieces {
public:
    // A stretch of the recording cut while recording, and its text once recognised.
    struct Piece {
        Dictation::Piece range;
        std::optional<std::string> text;
        std::optional<std::string> language;
    };
    // The speculative recognition of the uncut tail, made while the speaker pauses.
    struct Ahead {
        Dictation::Piece range;
        SharedTask<SpeechRecognizer::DetectedText> task;
    };
    // The text recognised so far, in recording order up to the first piece still being recognised, and the
    // language all its pieces share.
    struct SoFar {
        std::string text;
        std::optional<std::string> language;
    };

    DictationPieces(DictationContext& context, const DictationRecognition& recognition)
        : context_(context), recognition_(recognition), life_(context.lifeOf(*this)) {}
    DictationPieces(const DictationPieces&) = delete;
    DictationPieces& operator=(const DictationPieces&) = delete;

    // Told on the main thread once a second while recording, after a piece may have been cut.
    std::function<void()> eachSecond = [] {};
    // Opens the cloud connection ahead of a recognition, in the background.
    std::function<void()> warmCloud = [this] { startCloudWarmUp(); };

    // Main thread: starts cutting pieces and speculating for the current session.
    void start();
    // Ends both loops; a piece recognition under way goes on for the final transcription.
    void stopLoops();
    // What a session's start and end clear of the pieces' work.
    void drop();
    // Opens the cloud connection in the background; the outcome is ignored.
    void startCloudWarmUp();

    // The pieces cut so far and where the next one begins.
    const std::vector<Piece>& pieces() const { return pieces_; }
    std::int64_t cutAt() const { return cutAt_; }
    SoFar textSoFar() const;
    // The newest piece's recognition while it runs, else an empty task.
    SharedTask<bool> pieceUnderWay() const { return pieceTask_.value_or(SharedTask<bool>()); }
    // The stretch recognised speculatively, while one is held.
    std::optional<Dictation::Piece> aheadRange() const;
    // On a worker: the speculative result while it still covers the rest of `samples` after the last cut; the held
    // speculation is gone afterwards either way.
    std::optional<SpeechRecognizer::DetectedText> takeAhead(const std::vector<float>& samples, std::stop_token stop);
    // Main thread: cancels and forgets the held speculation.
    void dropAhead();
    // Tests give the pieces' texts here instead of recognising audio, and set what the recording left.
    std::vector<Piece>& piecesForTesting() { return pieces_; }
    void setCutForTesting(std::int64_t cutAt) { cutAt_ = cutAt; }
    void setPieceUnderWayForTesting(SharedTask<bool> task) { pieceTask_ = std::move(task); }
    void setAheadForTesting(Ahead ahead) { ahead_ = std::move(ahead); }

private:
    static constexpr std::int64_t pieceSamples = std::int64_t{Dictation::maxPieceSeconds} * Dictation::sampleRate;
    static constexpr std::int64_t shortestPiece = Dictation::sampleRate;
    static constexpr std::int64_t quietLookBack = 160'000;  // ten seconds of samples
    static constexpr std::chrono::seconds pieceEvery{1};
    static constexpr std::chrono::milliseconds aheadEvery{150};

    using Life = std::weak_ptr<DictationPieces>;
    Task<void> repeatWhileRecording(Clock::Duration period, std::function<void(DictationPieces&)> tick);
    void cutPiece();
    void recogniseAhead();
    bool speculates();
    void keepCloudWarm();
    static void recognisePiece(const Life& life, const DictationRecognition::Life& recognition,
                               std::vector<float> samples, std::int64_t session, std::size_t index,
                               std::stop_token stop);

    DictationContext& context_;
    const DictationRecognition& recognition_;
    const Life life_;
    std::vector<Piece> pieces_;
    std::int64_t cutAt_ = 0;
    std::optional<SharedTask<bool>> pieceTask_;  // the newest piece's recognition while it runs
    std::optional<Ahead> ahead_;
    Task<void> pieceLoop_;
    Task<void> aheadLoop_;
    std::optional<Clock::Instant> warmedAt_;  // the session's last cloud warm-up
};

}  // namespace tolvex
