/*
 * Writes a session's two audio tracks through jobs on one serial queue. Heard blocks pass the
 * leveler and the splicer on their way to the heard writer, and the count of heard samples is the
 * clock that moves the translation track forward. Translation blocks are halved and wait in
 * `pending` until that clock reaches them, with silence filling the gaps. The translation file is
 * opened only when the first translation arrives, and a failed write there leaves the heard track
 * running.
 */
#include "InterpreterService/SessionRecorder.hpp"

#include <algorithm>
#include <iostream>

#include "Concurrency/MainQueue.hpp"
#include "Files/PrivateFiles.hpp"
#include "Interpreter/SpeechLeveler.hpp"
#include "Storage/InterpreterSessionStore.hpp"
#include "Storage/RecordingSplicer.hpp"

namespace tolvex {

namespace {

constexpr int heardBitRate = 32000;
constexpr int voiceBitRate = 48000;

}  // namespace

// Jobs hold this through a shared pointer and touch it only on the queue, so it needs no lock.
struct SessionRecorder::Tracks {
    Tracks(const std::filesystem::path& url, bool microphone, OnFailed onFailed, double partSeconds)
        : writer(url, heardRate, heardBitRate, partSeconds),
          leveler(heardRate, microphone),
          voiceURL(InterpreterSessionStore::voiceRecordingURL(url)),
          partSeconds(partSeconds),
          onFailed(std::move(onFailed)) {}

    // Where the translation track stands for the heard length counted so far.
    std::size_t alignedVoice() const { return heard * 3 / 2; }

    // A failed write closes the track, so later blocks stop at the first check and the failure is
    // reported once.
    void writeHeard(std::span<const float> samples) {
        if (!writer.isOpen() || samples.empty()) return;
        try {
            writer.write(samples);
        } catch (const std::exception& error) {
            std::cout << "[interpreter] recording stopped: " << error.what() << std::endl;
            writer.close();
            // The job owns copies of the callback and the exception, so it does not depend on
            // these tracks still existing.
            MainQueue::shared()->post([onFailed = onFailed, failure = std::current_exception()] { onFailed(failure); });
        }
    }

    // Writes waiting audio first and silence only once `pending` is empty. With 10000 samples
    // waiting, nothing written and `until` at 60000, the writes are 10000 of audio, then 48000 and
    // 2000 of silence. Audio beyond `until` keeps waiting.
    void flushVoice(std::size_t until) {
        if (!voiceWriter || !voiceWriter->isOpen()) return;
        while (voiceWritten < until) {
            const std::size_t length = std::min(until - voiceWritten, voiceChunk);
            std::vector<float> chunk(length, 0.0f);
            const std::size_t taken = std::min(length, pending.size());
            std::copy_n(pending.begin(), taken, chunk.begin());
            pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(taken));
            if (taken > 0) chunk.resize(taken);
            try {
                voiceWriter->write(chunk);
            } catch (const std::exception& error) {
                std::cout << "[interpreter] the translation's track stopped: " << error.what() << std::endl;
                voiceWriter->close();
                pending.clear();
                return;
            }
            voiceWritten += chunk.size();
        }
    }

    // True when the translation track is open, made now if need be.
    bool openVoice() {
        // A writer closed by a failed write stays in place and is not opened again; one that
        // failed to open leaves this empty, so the next block tries again.
        if (voiceWriter) return voiceWriter->isOpen();
        if (!writer.isOpen()) return false;
        try {
            createPrivateFolder(voiceURL.parent_path());
            voiceWriter.emplace(voiceURL, voiceRate, voiceBitRate, partSeconds);
        } catch (const std::exception& error) {
            std::cout << "[interpreter] the translation's track not recorded: " << error.what() << std::endl;
            return false;
        }
        return true;
    }

    SegmentedAudioWriter writer;
    SpeechLeveler leveler;
    RecordingSplicer splicer;
    std::optional<SegmentedAudioWriter> voiceWriter;
    const std::filesystem::path voiceURL;
    const double partSeconds;
    const OnFailed onFailed;
    // Counts the samples handed in, not those written, so audio held back by the splicer or a
    // failed heard track does not shift the translation.
    std::size_t heard = 0;
    // Position in the translation track, silence included.
    std::size_t voiceWritten = 0;
    std::vector<float> pending;
};

SessionRecorder::SessionRecorder(std::string sessionId, const std::filesystem::path& url, bool microphone,
                                 OnFailed onFailed, double partSeconds)
    : sessionId_(std::move(sessionId)),
      tracks_(std::make_shared<Tracks>(url, microphone, std::move(onFailed), partSeconds)) {}

SessionRecorder::~SessionRecorder() = default;

void SessionRecorder::append(std::span<const float> samples) {
    if (samples.empty()) return;
    // The job runs later, so it takes a copy of the caller's samples.
    queue_.async([tracks = tracks_, block = std::vector<float>(samples.begin(), samples.end())] {
        tracks->writeHeard(tracks->splicer.push(tracks->leveler.process(block)));
        // The count must grow before the flush, or the translation track would lag one block
        // behind.
        tracks->heard += block.size();
        tracks->flushVoice(tracks->alignedVoice());
    });
}

void SessionRecorder::skip(std::size_t count) {
    queue_.async([tracks = tracks_, count] {
        tracks->writeHeard(tracks->splicer.skip());
        tracks->writeHeard(std::vector<float>(count, 0.0f));
        tracks->heard += count;
        tracks->flushVoice(tracks->alignedVoice());
    });
}

// Audio that arrives once the translation track has stopped is dropped at once.
void SessionRecorder::voice(std::span<const float> samples) {
    if (samples.empty()) return;
    queue_.async([tracks = tracks_, block = std::vector<float>(samples.begin(), samples.end())] {
        if (!tracks->openVoice()) return;
        // Fills the time already past before the new audio joins the queue. If the first
        // translation comes after 160000 heard samples, 240000 samples of silence go ahead of it;
        // without this the voice would land at the track's start.
        tracks->flushVoice(tracks->alignedVoice());
        const auto half = halved(block);
        tracks->pending.insert(tracks->pending.end(), half.begin(), half.end());
    });
}

void SessionRecorder::interruptVoice() {
    // Going through the queue also clears blocks handed in just before this call.
    queue_.async([tracks = tracks_] { tracks->pending.clear(); });
}

void SessionRecorder::close() {
    queue_.sync([&tracks = *tracks_] {
        if (tracks.writer.isOpen()) tracks.writeHeard(tracks.splicer.finish());
        tracks.writer.close();
        if (!tracks.voiceWriter) return;
        // Waiting audio is written up to the heard length, and the rest is dropped.
        tracks.flushVoice(tracks.alignedVoice());
        tracks.pending.clear();
        tracks.voiceWriter->close();
    });
}

std::optional<std::filesystem::path> SessionRecorder::heardFile() {
    return queue_.sync([&tracks = *tracks_]() -> std::optional<std::filesystem::path> {
        if (!tracks.writer.isOpen()) return std::nullopt;
        return tracks.writer.url();
    });
}

std::optional<std::filesystem::path> SessionRecorder::voiceFile() {
    return queue_.sync([&tracks = *tracks_]() -> std::optional<std::filesystem::path> {
        if (!tracks.voiceWriter || !tracks.voiceWriter->isOpen()) return std::nullopt;
        return tracks.voiceWriter->url();
    });
}

std::vector<float> SessionRecorder::halved(std::span<const float> samples) {
    const std::size_t n = samples.size();
    if (n < 3) return {samples.begin(), samples.end()};
    // Past the end the last sample is repeated, which an odd length needs: 1, 2, 3, 4, 5 gives
    // 1.25, 3, 4.75.
    const auto at = [&](std::size_t i) { return samples[std::min(i, n - 1)]; };
    std::vector<float> half((n + 1) / 2);
    // The missing left neighbour is taken as the first sample itself, hence ¼ + ½ = ¾.
    half[0] = 0.75f * samples[0] + 0.25f * samples[1];
    for (std::size_t k = 1; k < half.size(); ++k)
        half[k] = 0.25f * at(2 * k - 1) + 0.5f * at(2 * k) + 0.25f * at(2 * k + 1);
    return half;
}

}  // namespace tolvex
