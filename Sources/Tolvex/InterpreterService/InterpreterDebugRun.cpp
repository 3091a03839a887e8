// The development run over an audio file: the whole pipeline fed from the file instead of live capture, with a
// plain report on standard output.

#include "InterpreterService/InterpreterDebugRun.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <span>
#include <sstream>

#include "App/DebugEnvironment.hpp"
#include "Concurrency/Errors.hpp"
#include "Concurrency/OnMain.hpp"
#include "Dictation/DictationChecks.hpp"
#include "InterpreterService/InterpreterService.hpp"
#include "SpeechOutput/SpeechWav.hpp"
#include "State/ModelsState.hpp"
#include "State/RecordsState.hpp"

namespace tolvex {

namespace {

using Service = InterpreterService;
using std::chrono::milliseconds;

// Blocks and pauses must agree: pace gives a block 100 ms in real time, so 1600 samples keep step
// with the sound at 16000 samples a second. Another block size needs another pause there.
constexpr std::size_t debugBlock = 1600;
// 30 blocks of 1600 zeros are 48000 samples, three seconds of silence at the real-time pace, fed
// after the file's last block.
constexpr int silenceBlocks = 30;
constexpr std::chrono::seconds drainLimit{120};
constexpr milliseconds drainPoll{250};
// The 250 ms of one drain poll, as samples at 16000 a second; the two constants have to change
// together.
constexpr std::size_t drainPollSamples = 4000;
// With a poll each 250 ms, twelve idle ones in a row make about three seconds of quiet.
constexpr int idlePollsToEnd = 12;
constexpr std::size_t warmUpSamples = 48000;
constexpr std::chrono::seconds warmUpTimeout{30};

// A switch's decimal number; none when it is unset or does not read as one whole.
std::optional<double> decimal(const DebugEnvironment::Values& values, const std::string& name) {
    const auto found = values.find(name);
    if (found == values.end() || found->second.empty()) return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(found->second.c_str(), &end);
    // The number must reach the text's last character: "2.5" reads as 2.5, while "2.5s" leaves the
    // end at the s and gives none. Only NaN differs from itself, so the last test turns "nan"
    // away.
    if (end != found->second.c_str() + found->second.size() || value != value) return std::nullopt;
    return value;
}

std::int64_t msSince(const Clock& clock, Clock::Instant start) {
    return std::chrono::duration_cast<milliseconds>(clock.now() - start).count();
}

// It reads the service's own sentences, so both callers run it inside a main-queue job. A tick
// marks a finished sentence, an ellipsis one still open.
void sentenceLines(const std::vector<InterpretedSentence>& sentences) {
    for (const auto& sentence : sentences)
        std::cout << "[interpreter]   " << (sentence.done ? "✓" : "…") << " " << sentence.translation << "  ⟵ "
                  << sentence.source << std::endl;
}

// The shortest text that reads back as the same double, always with a fractional part.
std::string doubleText(double value) {
    char text[32];
    // Seventeen significant digits bring back any double, so the loop needs no further fallback.
    // For 2.5 one digit does not read back as the same value, and two digits give "2.5".
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        if (std::strtod(text, nullptr) == value) break;
    }
    std::string result = text;
    // A point, an exponent, or the n of inf and nan leaves the text as it is; 12 has none of them
    // and becomes 12.0.
    if (result.find_first_of(".eEn") == std::string::npos) result += ".0";
    return result;
}

}  // namespace

// Only references are kept, so the service and both states must outlive this object. Pauses and
// measured times all use the service's own clock.
InterpreterDebugRun::InterpreterDebugRun(InterpreterService& service, const ModelsState& models,
                                         const RecordsState& records)
    : service_(service), models_(models), records_(records), clock_(service.clock()) {}

void InterpreterDebugRun::pace(Clock& clock, std::int64_t& count, bool realtime, Clock::Instant start,
                               std::stop_token stop) {
    // Counted before the due time is worked out, so the first block's pause ends 100 ms after the
    // start, not at once.
    ++count;
    if (!realtime) {
        clock.waitUntil(clock.now() + milliseconds(20), stop);
        return;
    }
    // The due time is reckoned from the start and not from the last block, so delays do not add
    // up. After the third block it is start + 300 ms: at 270 ms the wait is 30 ms, at 320 ms there
    // is none and the next pause is shorter by the delay.
    const auto left = std::chrono::floor<milliseconds>(start + count * milliseconds(100) - clock.now());
    if (left > milliseconds(0)) clock.waitUntil(clock.now() + left, stop);
}

void InterpreterDebugRun::run(const std::filesystem::path& file, const std::string& target, const std::string& provider,
                              std::stop_token stop) {
    const auto values = DebugEnvironment::values();
    const bool realtime = values.contains("TOLVEX_INTERPRET_REALTIME");
    // The overrides and the new session are set in one main-queue job ahead of startSession, so
    // the start already finds them. The instant returned is the zero point for the drain limit and
    // the reported time, which therefore include the start itself.
    const auto runStart = service_.run().onMain(stop, [values, realtime, provider, &service = service_]() {
        service.debugNoCapture.set(true);
        // Every provider name other than "local" counts as the cloud.
        service.debugProvider.set(provider == "local" ? "local" : "cloud");
        service.debugLatency.set(realtime);
        service.intake().setMaxPhraseSeconds(decimal(values, "TOLVEX_INTERPRET_MAX_SECONDS"));
        service.translation().setFinishAfterMs(decimal(values, "TOLVEX_INTERPRET_FINISH_MS"));
        service.newSession();
        return service.clock().now();
    });
    if (!runStart) return;
    const auto source = values.find("TOLVEX_INTERPRET_SOURCE");
    service_.startSession("system", source == values.end() ? "auto" : source->second, target, stop);
    // Two optionals are nested here: the outer one is empty when the job gave no result, the inner
    // one when the service is listening. A failure without a message becomes an empty string, so
    // it still counts as a failure below.
    const auto failure = service_.run().onMain(stop, [&service = service_]() -> std::optional<std::string> {
        if (service.status() == InterpreterObserved::Status::listening) return std::nullopt;
        return service.message().value_or("");
    });
    if (!failure) return;
    if (*failure) {
        std::cout << "[interpreter] did not start: " << **failure << std::endl;
        return;
    }
    std::vector<float> samples;
    try {
        samples = DictationChecks::samples(file);
    } catch (const std::exception&) {
        return;
    }
    const auto demoRun = service_.run().onMain(stop, [this]() { return demo != nullptr; });
    if (!demoRun) return;
    if (*demoRun) warmUp(samples, target, stop);
    const auto stopAt = decimal(values, "TOLVEX_INTERPRET_STOP_AT");
    // Taken after the warm-up; otherwise the first blocks would already be overdue in real time
    // and go out without pauses.
    const auto feedStart = clock_.now();
    std::int64_t fed = 0;
    // The file's blocks and the closing silence share the count `fed`, so the due times run on
    // unbroken from one to the other.
    const auto feed = [&](std::vector<float> block) {
        service_.run().onMain(stop, [block = std::move(block), &service = service_]() {
            service.onAudio(block);
            return true;
        });
        pace(clock_, fed, realtime, feedStart, stop);
    };
    for (std::size_t next = 0;; next += debugBlock) {
        const bool ended = next >= samples.size();
        // The position is that of the samples fed, not of the clock, and is tested before a block
        // goes out. At 16000 samples a second a stop at 0.25 s feeds the blocks at 0, 0.1 and 0.2
        // s and stops at 0.3 s. With a stop time set, the end of the file leads here too, so drain
        // and report are then skipped.
        if ((stopAt && static_cast<double>(next) / InterpreterIntake::sampleRate >= *stopAt) || (stopAt && ended))
            return stopEarly(provider, *stopAt, values.contains("TOLVEX_INTERPRET_STOP_NOW"), stop);
        if (ended) {
            if (*demoRun) mark("audio_end", stop);
            break;
        }
        // The last block may be shorter: of 4000 samples the blocks take 1600, 1600 and 800.
        const auto end = samples.begin() + static_cast<std::ptrdiff_t>(std::min(samples.size(), next + debugBlock));
        feed({samples.begin() + static_cast<std::ptrdiff_t>(next), end});
    }
    for (int block = 0; block < silenceBlocks; ++block) feed(std::vector<float>(debugBlock, 0.0f));
    // Feeding in real time takes as long as the recording, so its length is added to the limit: a
    // 60 s file has until 180 s after the run's start, or 120 s when fed fast.
    drain(*runStart + drainLimit +
              (realtime ? std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(
                              static_cast<double>(samples.size()) / InterpreterIntake::sampleRate))
                        : Clock::Duration{}),
          realtime, stop);
    report(provider, target, *runStart, values, stop);
}

// A demo recording starts with the recogniser and the voice past their slow first use, and takes each played
// sentence instead of the speaker.
void InterpreterDebugRun::warmUp(const std::vector<float>& samples, const std::string& target, std::stop_token stop) {
    const auto recognition = service_.run().onMain(stop, [&service = service_]() {
        // The warm-up names a definite language even when the run detects its own; the service's
        // setting stays untouched.
        return std::pair{service.server(), service.sourceLang() == "auto" ? std::string("en") : service.sourceLang()};
    });
    if (!recognition) return;
    if (const auto& [server, language] = *recognition; server) {
        const WhisperOptions options{.language = language, .fast = false, .vad = true, .greedy = true};
        try {
            // Only the first 48000 samples are used, and the text is dropped. A failure here costs
            // no more than the warm-up.
            server->transcribe(std::span(samples).first(std::min(samples.size(), warmUpSamples)), options,
                               warmUpTimeout, stop);
        } catch (const std::exception&) {
        }
    }
    try {
        service_.speech().synthesize(InterpreterSpeech::previewSentence(target).value_or("Hello."), target,
                                     std::nullopt, std::nullopt, std::nullopt, stop);
    } catch (const std::exception&) {
    }
    service_.run().onMain(stop, [this, &service = service_]() {
        // The callback holds its own share of the timeline, so the timeline lives as long as the
        // callback is set; report takes it out again.
        service.speech().demoPlay = [demo = demo](const std::vector<float>& played, int id, double durationMs) {
            if (demo) demo->speech(played, id, durationMs);
        };
        return true;
    });
    // Marked last, so that the warm-up lies before the recording's audio start.
    mark("audio_start", stop);
}

// Marks pass through the same main queue as the audio blocks, and each call comes after the
// previous job's result, which keeps them in order with the sound.
void InterpreterDebugRun::mark(const std::string& event, std::stop_token stop) {
    service_.run().onMain(stop, [this, event]() {
        if (demo) demo->mark(event, nlohmann::json::object());
        return true;
    });
}

// Waits until the pipeline has been idle for twelve polls in a row, or the limit has come.
void InterpreterDebugRun::drain(Clock::Instant limit, bool realtime, std::stop_token stop) {
    int idle = 0;
    while (clock_.now() < limit) {
        clock_.waitUntil(clock_.now() + drainPoll, stop);
        const auto busy = service_.run().onMain(stop, [this, realtime, &service = service_]() {
            // No blocks arrive while draining, so in real time the intake is told of the 250 ms
            // that have just passed.
            if (realtime) service.intake().countSilence(drainPollSamples);
            // The voice's backlog counts only in a demo recording, which has to take in the spoken
            // sentences as well.
            return service.asrBusy() || service.llmBusy() || !service.intake().queue().empty() ||
                   !service.translation().queue().empty() || (demo && service.speech().behind());
        });
        if (!busy) return;
        if (*busy) {
            // One busy poll starts the count again, so a short gap between two stages does not end
            // the wait.
            idle = 0;
        } else if (++idle == idlePollsToEnd) {
            return;
        }
    }
}

void InterpreterDebugRun::report(const std::string& provider, const std::string& target, Clock::Instant runStart,
                                 const DebugEnvironment::Values& values, std::stop_token stop) {
    // The voice is timed on the first sentence, except in a demo recording, which has heard it already.
    const auto timed =
        service_.run().onMain(stop, [this, provider, runStart, &service = service_]() -> std::optional<std::string> {
            std::cout << "[interpreter] " << provider << ": language " << service.detectedLang().value_or("?") << " in "
                      << msSince(service.clock(), runStart) << " ms, message: " << service.message().value_or("none")
                      << std::endl;
            sentenceLines(service.sentences());
            service.speech().demoPlay = nullptr;
            if (demo || service.sentences().empty()) return std::nullopt;
            return service.sentences().front().translation;
        });
    if (!timed) return;
    if (*timed) {
        const auto speechStart = clock_.now();
        const auto spoken =
            service_.speech().synthesize(**timed, target, std::nullopt, std::nullopt, std::nullopt, stop);
        if (spoken) {
            char seconds[32];
            std::snprintf(seconds, sizeof seconds, "%.1f", SpeechWav::durationMs(*spoken) / 1000);
            std::cout << "[interpreter] speech " << service_.speech().currentVoice()
                      << " on cpu: " << msSince(clock_, speechStart) << " ms for " << seconds << " s of speech"
                      << std::endl;
            if (const auto out = values.find("TOLVEX_SPEECH_OUT"); out != values.end()) {
                std::error_code ignored;
                std::filesystem::remove(out->second, ignored);
                SpeechWav::write(*spoken, out->second);
            }
        } else {
            const bool installed =
                service_.run().onMain(stop, [this]() { return models_.supertonicStatus().installed; }).value_or(false);
            std::cout << "[interpreter] no speech (Supertonic " << (installed ? "failed" : "not downloaded") << ")"
                      << std::endl;
        }
    }
    // The order matters: the run is stopped before the saved sessions are listed, and the
    // overrides go last. Two sessions print as ["A (3)", "B (5)"].
    service_.run().onMain(stop, [this, &service = service_]() {
        service.stop();
        std::ostringstream list;
        list << "[";
        bool first = true;
        for (const auto& summary : records_.sessions().list()) {
            list << (first ? "" : ", ") << '"' << summary.title << " (" << summary.count << ")\"";
            first = false;
        }
        std::cout << "[interpreter] saved sessions: " << list.str() << "]" << std::endl;
        restore(service);
        return true;
    });
}

void InterpreterDebugRun::stopEarly(const std::string& provider, double stopAt, bool now, std::stop_token stop) {
    const auto stopTime = clock_.now();
    service_.run().onMain(stop, [now, &service = service_]() {
        if (now)
            service.stop();
        else
            service.finishAndStop();
        return true;
    });
    // Polls until the service leaves its finishing state, so the time printed for a gentle stop is
    // coarse by up to about 100 ms.
    for (;;) {
        const auto finishing = service_.run().onMain(
            stop, [&service = service_]() { return service.status() == InterpreterObserved::Status::finishing; });
        if (!finishing) return;
        if (!*finishing) break;
        clock_.waitUntil(clock_.now() + milliseconds(100), stop);
    }
    // The elapsed time is taken on the worker as the job is made, so waiting for the main queue
    // does not count.
    service_.run().onMain(stop, [provider, stopAt, ms = msSince(clock_, stopTime), &service = service_]() {
        std::cout << "[interpreter] " << provider << ": stopped at " << doubleText(stopAt) << " s, done in " << ms
                  << " ms" << std::endl;
        sentenceLines(service.sentences());
        restore(service);
        return true;
    });
}

// These are fixed values, not remembered ones. An override added to run needs its counterpart
// here, or it would reach into later live runs.
void InterpreterDebugRun::restore(InterpreterService& service) {
    service.debugNoCapture.set(false);
    service.debugProvider.set(std::nullopt);
    service.debugLatency.set(false);
    service.translation().setFinishAfterMs(std::nullopt);
    service.intake().setMaxPhraseSeconds(std::nullopt);
}

void InterpreterDebugRun::append(InterpreterObserved& shown, const std::optional<std::string>& sentence,
                                 const std::string& draft, bool done) {
    if (sentence) {
        std::int64_t id = 0;
        // The new id is one above the highest shown: 3 and 7 give 8, an empty list gives 1.
        for (const auto& line : shown.sentences()) id = std::max(id, line.id);
        auto sentences = shown.sentences();
        sentences.push_back({id + 1, "", *sentence, 0, done, std::nullopt});
        shown.sentences.set(std::move(sentences));
    }
    shown.draft.set(draft);
}

void InterpreterDebugRun::revise(InterpreterObserved& shown, const std::string& text, bool done) {
    if (shown.sentences().empty()) return;
    auto sentences = shown.sentences();
    auto& last = sentences.back();
    last.translation = text;
    // The id stays and the revision rises, which tells a changed sentence from a new one.
    ++last.rev;
    last.done = done;
    shown.sentences.set(std::move(sentences));
}

}  // namespace tolvex
