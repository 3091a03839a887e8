/*
 * Runs scripted dictations against the real service and prints what happened, with timings. The
 * checks wait through `pause` and `runUntil`, which keep the app's events flowing, while slow
 * recognition goes to a worker through `onWorker`. A sound file takes one of two paths: fed step
 * by step into the capture as if spoken, or timed on the engines and then transcribed whole. Both
 * paths end in `finish`, the service's own final transcription, and read the inserted text back
 * from the records.
 */
#include "Dictation/DictationChecks.hpp"

#include <QEventLoop>
#include <QTimer>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <thread>

#include "App/DebugEnvironment.hpp"
#include "App/HelperBinaries.hpp"
#include "Concurrency/Errors.hpp"
#include "Concurrency/Task.hpp"
#include "Desktop/Hotkey.hpp"
#include "Dictation/DictationOverlay.hpp"
#include "Dictation/DictationService.hpp"
#include "Recognition/Dictation.hpp"
#include "Recognition/DictationText.hpp"
#include "Recognition/WhisperServer.hpp"
#include "Recognition/WhisperServerPool.hpp"
#include "SpeechOutput/SpeechWav.hpp"
#include "State/ModelsState.hpp"
#include "State/RecordsState.hpp"
#include "State/SettingsState.hpp"

// Last: Xlib's macros (Status, Bool) would break the Qt headers.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace tolvex {

namespace {

// 150 polls of 0.2 s give a stopped dictation up to 30 s to come back to idle.
constexpr int stopPolls = 150;
constexpr double stopPoll = 0.2;
// The engines are timed for as long as they take.
constexpr std::chrono::hours untimed{24};

using Phase = DictationService::Phase;
using Stopwatch = std::chrono::steady_clock;

// Whole milliseconds since `start`.
std::string msSince(Stopwatch::time_point start) {
    return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(Stopwatch::now() - start).count());
}

std::string oneDecimal(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// The parts of a comma-separated list that are unsigned 16-bit decimal numbers; empty parts are dropped.
std::vector<std::uint16_t> keyCodes(const std::string& list) {
    std::vector<std::uint16_t> codes;
    std::size_t start = 0;
    while (start <= list.size()) {
        // Without a further comma `find` gives npos, which `min` turns into the list's end. For
        // "123,124" the parts are [0, 3) and [4, 7); `start` then becomes 8, past the size of 7,
        // and the loop ends.
        const std::size_t end = std::min(list.find(',', start), list.size());
        const std::string_view part(list.data() + start, end - start);
        std::uint16_t code = 0;
        const auto [rest, error] = std::from_chars(part.data(), part.data() + part.size(), code);
        // The whole part must be a number: "12x" leaves a rest, " 12" fails on its space and 70000
        // does not fit 16 bits, so each is dropped.
        if (!part.empty() && error == std::errc() && rest == part.data() + part.size()) codes.push_back(code);
        start = end + 1;
    }
    return codes;
}

}  // namespace

DictationChecks::DictationChecks(DictationService& service, DictationOverlay& overlay)
    : service_(service), overlay_(overlay) {}

void DictationChecks::spacesCheck() {
    const std::string list = DebugEnvironment::value("TOLVEX_CHECK_SPACE_KEYS").value_or(defaultSpaceKeys);
    const auto codes = keyCodes(list);
    // Dropped parts count as missing, so "123,x" also ends here, before a dictation starts or a
    // key is pressed.
    if (codes.size() != 2) {
        say("TOLVEX_CHECK_SPACE_KEYS=<there>,<back>");
        return;
    }
    service_.toggle(std::nullopt);
    pause(1.2);
    say("pill on the first desktop: " + overlay_.debugPill());
    // The dictation must be over before the desktop changes: the next toggle would otherwise act
    // on the running one instead of starting afresh.
    service_.cancel();
    pause(0.5);
    pressWithControl(codes[0]);
    pause(1.5);
    service_.toggle(std::nullopt);
    pause(1.2);
    say("pill on the next desktop: " + overlay_.debugPill());
    service_.cancel();
    pressWithControl(codes[1]);
    pause(1.2);
}

void DictationChecks::startCheck(int cycles) {
    const int count = std::max(cycles, 1);
    for (int cycle = 1; cycle <= count; ++cycle) {
        service_.toggle(std::nullopt);
        pause(1.5);
        say("pill after the hotkey's start " + std::to_string(cycle) + ": " + overlay_.debugPill());
        if (cycle == cycles) {
            service_.cancel();
            return;
        }
        service_.toggle(std::nullopt);
        // Recognition goes on after the stop, so the phase is polled; when the polls run out, the
        // pill is described as it stands.
        for (int poll = 0; poll < stopPolls && service_.phase() != DictationService::Phase::idle; ++poll)
            pause(stopPoll);
        say("after the stop " + std::to_string(cycle) + ": " + overlay_.debugPill());
        pause(0.6);
        if (cycle == count) service_.cancel();
    }
}

// Blocking work on a worker while the app goes on; its value, or what it threw.
template <class T>
T DictationChecks::onWorker(std::function<T(std::stop_token stop)> work) {
    auto task = Task<T>::spawn(std::move(work));
    // Waiting in `get` alone would block the main thread, and work that needs main-queue jobs, as
    // the service's insertion does, could not finish. As this waits for the end of the work,
    // callers may capture their locals by reference.
    runUntil([&] { return task.done(); });
    return task.get();
}

void DictationChecks::dictate(const std::filesystem::path& file) {
    std::vector<float> sound;
    try {
        sound = samples(file);
    } catch (const std::exception& error) {
        failed(error);
        return;
    }
    // Any value but "realtime" selects the live path at the quick step.
    if (const auto live = DebugEnvironment::value("TOLVEX_DICTATE_LIVE")) {
        dictateLive(sound, *live == "realtime");
        return;
    }
    // The engines only borrow the sound and are done with it before it is moved on. If one fails,
    // the check ends here with nothing inserted.
    if (compareEngines(sound, service_.recognition().languages())) dictateWhole(std::move(sound));
}

void DictationChecks::failed(const std::exception& error) { say("failed: " + DictationContext::messageOf(error)); }

// whisper-cli on the whole sound, then the pool's whisper-server when its program is there. False, after the
// failed line, when one of them fails.
bool DictationChecks::compareEngines(const std::vector<float>& sound,
                                     const DictationRecognition::Languages& languages) {
    const auto start = Stopwatch::now();
    try {
        const auto text = onWorker<std::string>(
            [&](std::stop_token stop) { return service_.recognition().transcribeOnce(sound, languages.main, stop); });
        say("whisper-cli (" + languages.main + ") " + msSince(start) + " ms: " + text);
    } catch (const std::exception& error) {
        failed(error);
        return false;
    }
    const auto program = HelperBinaries::path("whisper-server");
    // A missing whisper-server is no failure: the dictation goes on with whisper-cli's timing
    // alone.
    if (!program) return true;
    const WhisperModelManager& models = service_.context().models.whisperModels();
    WhisperServerPool& pool = service_.context().models.whisperPool();
    const auto server = pool.acquire(*program, (models.dir() / models.model().name).string(),
                                     (models.dir() / models.vad().name).string());
    // The outcome is held in a flag instead of returned from the catch, so a server that failed is
    // released to the pool just like one that worked.
    bool timed = true;
    try {
        timeServer(*server, sound, languages);
    } catch (const std::exception& error) {
        failed(error);
        timed = false;
    }
    pool.release(server);
    return timed;
}

// The server's start, a draft as the live preview makes it, the language detection and the final pass.
void DictationChecks::timeServer(WhisperServer& server, const std::vector<float>& sound,
                                 const DictationRecognition::Languages& languages) {
    // Restarted before each stage, so a figure covers that stage alone.
    auto start = Stopwatch::now();
    onWorker<int>([&](std::stop_token stop) { return server.start(stop); });
    say("whisper-server loaded in " + msSince(start) + " ms");

    start = Stopwatch::now();
    // Detection comes only after the draft, so "auto" is drafted as English; a set language is
    // used as it is.
    const WhisperOptions draft{languages.main == "auto" ? "en" : languages.main, true, true, false, {}};
    const auto text =
        onWorker<std::string>([&](std::stop_token stop) { return server.transcribe(sound, draft, untimed, stop); });
    say("preview draft " + msSince(start) + " ms: " + text);

    start = Stopwatch::now();
    const auto scores = onWorker<SpeechRecognizer::LanguageScores>([&](std::stop_token stop) {
        return server.detectLanguage(Dictation::trimSilence(sound, Dictation::sampleRate), untimed, stop);
    });
    const std::string top = Dictation::topLanguage(scores);
    // On "auto" the best score wins outright; otherwise the main language and the extras take part
    // in the choice, which may then differ from the top one printed beside it.
    const std::string picked =
        languages.main == "auto" ? top : Dictation::pickLanguage(scores, languages.main, languages.extras);
    say("language " + picked + " in " + msSince(start) + " ms (top " + top + ")");

    start = Stopwatch::now();
    const auto final = onWorker<std::string>(
        [&](std::stop_token stop) { return transcribeWithLanguages(server, sound, picked, stop).first; });
    say("final pass " + msSince(start) + " ms: " + final);
}

// The sound as if it were being recorded: fed to the capture step by step while the session's piece loop and
// preview run, then stopped and transcribed as a dictation is.
void DictationChecks::dictateLive(std::span<const float> sound, bool realtime) {
    const std::size_t step = realtime ? realtimeStep : quickStep;
    MicrophoneCapture& capture = *service_.context().recorder;
    // The whole recording is read back from the capture at the end, so samples of an earlier one
    // must go first.
    capture.clearSamples();
    service_.beginByHand(Phase::recording);
    const auto recording = Stopwatch::now();

    std::size_t fed = 0;
    // The first step goes in before the first pause. `fed` grows by whole steps and may pass the
    // end: 40000 samples at the quick step go in as 16000, 16000 and 8000, leaving `fed` at 48000,
    // hence the `>=` in the loop.
    if (!sound.empty()) {
        service_.feedByHand(sound.first(std::min(step, sound.size())));
        fed = step;
    }
    std::string shown;
    for (;;) {
        // The pause gives the piece loop and the preview their turn. The test for the end comes
        // after it, so the last step gets its turn too.
        pause(stepPause);
        if (realtime && service_.preview().text() != shown) {
            shown = service_.preview().text();
            say("draft at " + msSince(recording) + " ms (" + oneDecimal(double(fed) / Dictation::sampleRate) +
                " s heard, language " + service_.preview().language().value_or("?") + "): " + shown);
        }
        if (fed >= sound.size()) break;
        service_.feedByHand(sound.subspan(fed, std::min(step, sound.size() - fed)));
        fed += step;
    }
    // Counted before the stop, so the figures show what was cut and recognised while sound was
    // still coming in.
    const auto& pieces = service_.cutting().pieces();
    const auto recognised = std::ranges::count_if(pieces, [](const auto& piece) { return piece.text.has_value(); });
    say("recorded " + std::to_string(sound.size() / Dictation::sampleRate) + " s, " + std::to_string(pieces.size()) +
        " pieces cut, " + std::to_string(recognised) + " recognised before stop");

    service_.stopRecordingByHand();
    const auto stopped = Stopwatch::now();
    // The final pass gets the samples held by the capture, not those of the file, so the way
    // through the capture is exercised as well.
    finish(capture.recordedSamples());
    say("inserted " + msSince(stopped) + " ms after stop: " + service_.context().records.dictated().text);
}

// The whole sound through the final transcription into the main window, with the pill written beforehand.
void DictationChecks::dictateWhole(std::vector<float> sound) {
    service_.beginByHand(Phase::transcribing);
    if (const auto folder = DebugEnvironment::value("TOLVEX_SNAPSHOT"))
        overlay_.snapshot(std::filesystem::path(*folder) / "overlay.png");
    const auto start = Stopwatch::now();
    finish(std::move(sound));
    const std::string mode = service_.context().settings.store().text(SettingsKeys::dictationMode);
    say("inserted after " + msSince(start) + " ms (mode " + mode + "): " + service_.context().records.dictated().text);
}

// The service's final transcription of the current run, on a worker, until it has inserted the text or given up.
void DictationChecks::finish(std::vector<float> sound) {
    // `run` is read here, on the main thread where the context's state lives, and not in the
    // worker. A cancellation ends quietly; other errors pass through `onWorker` to the caller.
    onWorker<void>([this, sound = std::move(sound), run = service_.context().run()](std::stop_token stop) mutable {
        try {
            service_.finish(std::move(sound), run, stop);
        } catch (const CancellationError&) {
        }
    });
}

std::vector<float> DictationChecks::samples(const std::filesystem::path& file) {
    auto audio = SpeechWav::read(file);
    if (!audio) throw std::runtime_error("The file \"" + file.string() + "\" could not be read as sound.");
    // A file at 48 kHz, say, is brought to 16 kHz here; the step sizes and the seconds printed
    // rely on that rate.
    return SpeechWav::resample(std::move(audio->samples), audio->rate, Dictation::sampleRate);
}

void DictationChecks::livePause(double seconds) {
    QEventLoop loop;
    QTimer::singleShot(std::chrono::milliseconds(std::lround(seconds * 1000)), &loop, &QEventLoop::quit);
    loop.exec();
}

void DictationChecks::liveRunUntil(const std::function<bool()>& done) {
    while (!done()) livePause(0.01);
}

void DictationChecks::livePrint(const std::string& line) {
    // Flushed at once, so a line appears immediately even when standard output is a pipe and
    // therefore buffered.
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// A key that cannot be pressed is skipped; the waits still happen.
void DictationChecks::livePressWithControl(std::uint16_t key) {
    const auto x11 = Hotkey{key, Hotkey::control}.x11();
    ::Display* display = XOpenDisplay(nullptr);
    // Control goes down before the key and up after it, so the key is held with Control from press
    // to release.
    const auto send = [&](bool down) {
        if (!display || !x11) return;
        const KeyCode control = XKeysymToKeycode(display, 0xffe3);  // Control_L
        if (down) XTestFakeKeyEvent(display, control, True, CurrentTime);
        XTestFakeKeyEvent(display, x11->keycode, down, CurrentTime);
        if (!down) XTestFakeKeyEvent(display, control, False, CurrentTime);
        // Xlib buffers requests: without the flush the press could wait through the sleep and go
        // out together with the release.
        XFlush(display);
    };
    send(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    send(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    if (display) XCloseDisplay(display);
}

}  // namespace tolvex
