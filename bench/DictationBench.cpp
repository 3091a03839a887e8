// How long the app itself takes to finish a dictation: from the stop press of the dictation hotkey (T0) to the change
// of the text in the focused field of another application (F), less the time that the recogniser and the clean-up's
// chat server spent on their answers. The app runs as installed, on a private X display with its session and
// accessibility buses and a private sound server whose microphone hears the speech played into it; its recogniser
// (whisper-server, the test forwarder) and its account's cloud model are stand-ins that note when each request
// arrived and when they answered it; the field belongs to the test text application, which stamps the arrival of
// Ctrl+V (V) and every change of its text; `pactl subscribe` tells when the app's recording stream ends (M). All
// these times come from the steady clock that the processes of the machine share. Per run, in milliseconds:
//   mic           M - T0   the microphone's stop tail, a designed wait (inside "tail")
//   tail          R1 - T0  until the last recognition request arrives (R1; its answer goes out at R2)
//   recogniser    R2 - R1  the recogniser's busy time
//   clean-up wait C1 - R2  until the clean-up's chat request arrives (C1; its answer goes out at C2)
//   chat          C2 - C1  the chat server's busy time
//   ctrl+v        V - C2   until the target receives Ctrl+V (inside "paste")
//   paste         F - C2
//   overhead      (F - T0) - (R2 - R1) - (C2 - C1), the goal being at most 100 ms
//   beyond waits  the overhead less "mic" and the fixed 30 ms pause before Ctrl+V
// The stand-ins answer at once: what their answers spend in the sockets and the forwarder counts as ours.
//
//   bench_dictation [runs]
#include <X11/keysym.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.hpp"
#include "Platform/AccessibilityBus.hpp"
#include "support/ChildProcess.hpp"
#include "support/DesktopFixture.hpp"
#include "support/DisplayClient.hpp"
#include "support/EndedAsByTheSession.hpp"
#include "support/FakeChatServer.hpp"
#include "support/InstalledApp.hpp"
#include "support/ProcessWatch.hpp"
#include "support/PulseAudioFixture.hpp"
#include "support/ScriptedHttpServer.hpp"
#include "support/SpokenAudio.hpp"
#include "support/TestPaths.hpp"
#include "support/TextApp.hpp"

namespace {

using namespace tolvex;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr double goalMs = 100;

// When a stand-in received a request and when it had its answer ready.
struct Busy {
    Clock::time_point arrived;
    Clock::time_point answered;
};

class BusyLog {
public:
    void add(Busy busy) {
        const std::lock_guard lock(mutex_);
        all_.push_back(busy);
    }
    // The last request that arrived between `from` and `to`.
    std::optional<Busy> lastBetween(Clock::time_point from, Clock::time_point to) const {
        const std::lock_guard lock(mutex_);
        std::optional<Busy> last;
        for (const Busy& busy : all_)
            if (busy.arrived >= from && busy.arrived <= to) last = busy;
        return last;
    }

private:
    mutable std::mutex mutex_;
    std::vector<Busy> all_;
};

// When recording streams end on the sound server, as `pactl subscribe` reports it: the app closes its microphone
// once its stop tail is over.
class StreamEnds {
public:
    explicit StreamEnds(const std::filesystem::path& fifo) {
        if (mkfifo(fifo.c_str(), 0600) != 0) throw std::runtime_error("cannot make " + fifo.string());
        // The reader first: pactl starts only once the pipe has one.
        reader_ = std::jthread([this, fifo] {
            std::ifstream events(fifo);
            std::string line;
            while (std::getline(events, line)) {
                if (line.find("'remove' on source-output") == std::string::npos) continue;
                const std::lock_guard lock(mutex_);
                ends_.push_back(Clock::now());
            }
        });
        pactl_.emplace("pactl", std::vector<std::string>{"subscribe"},
                       test::ChildProcess::Options{.environment = {}, .output = fifo});
    }
    // pactl ends first, so that the reader sees the end of its output.
    ~StreamEnds() { pactl_.reset(); }

    std::optional<Clock::time_point> firstAfter(Clock::time_point from) const {
        const std::lock_guard lock(mutex_);
        const auto first = std::ranges::find_if(ends_, [&](Clock::time_point end) { return end >= from; });
        return first == ends_.end() ? std::nullopt : std::optional(*first);
    }

private:
    mutable std::mutex mutex_;
    std::vector<Clock::time_point> ends_;
    std::optional<test::ChildProcess> pactl_;
    std::jthread reader_;
};

std::optional<Clock::time_point> firstFrom(const std::vector<Clock::time_point>& moments, Clock::time_point from) {
    const auto first = std::ranges::find_if(moments, [&](Clock::time_point at) { return at >= from; });
    return first == moments.end() ? std::nullopt : std::optional(*first);
}

double ms(Clock::duration span) { return std::chrono::duration<double, std::milli>(span).count(); }

// The app's fixed pause before it types Ctrl+V.
constexpr double pauseBeforePasteMs = 30;

struct Figures {
    double microphone, tail, recogniser, cleanupWait, chat, toPasteKey, paste, overhead, beyondWaits;
};

Figures figures(Clock::time_point stop, Clock::time_point microphoneClosed, Busy recognition, Busy chat,
                Clock::time_point pasteKey, Clock::time_point changed) {
    Figures f{};
    f.microphone = ms(microphoneClosed - stop);
    f.tail = ms(recognition.arrived - stop);
    f.recogniser = ms(recognition.answered - recognition.arrived);
    f.cleanupWait = ms(chat.arrived - recognition.answered);
    f.chat = ms(chat.answered - chat.arrived);
    f.toPasteKey = ms(pasteKey - chat.answered);
    f.paste = ms(changed - chat.answered);
    f.overhead = ms(changed - stop) - f.recogniser - f.chat;
    f.beyondWaits = f.overhead - f.microphone - pauseBeforePasteMs;
    return f;
}

constexpr const char* rowFormat = "%-7s %6.1f %6.1f %11.1f %14.1f %6.1f %7.1f %6.1f %9.1f %13.1f\n";

void print(const char* label, const Figures& f) {
    std::printf(rowFormat, label, f.microphone, f.tail, f.recogniser, f.cleanupWait, f.chat, f.toPasteKey, f.paste,
                f.overhead, f.beyondWaits);
}

Figures medians(const std::vector<Figures>& runs) {
    const auto of = [&](double Figures::*field) {
        std::vector<double> values;
        for (const Figures& run : runs) values.push_back(run.*field);
        return bench::median(values);
    };
    return {of(&Figures::microphone),  of(&Figures::tail),     of(&Figures::recogniser),
            of(&Figures::cleanupWait), of(&Figures::chat),     of(&Figures::toPasteKey),
            of(&Figures::paste),       of(&Figures::overhead), of(&Figures::beyondWaits)};
}

// The waits that the app's design puts inside these figures, so that they can be told from its overhead.
void printDesignedWaits() {
    std::printf(
        "Each column's median is taken on its own. Designed waits inside the figures:\n"
        "  tail:  \"mic\", the stop tail: the microphone stays open after the stop press until new sound ends in\n"
        "         0.15 s of quiet, looked at every 25 ms; at least 25 ms, at most 350 ms. Each look takes the sound\n"
        "         the stream holds short of a whole chunk (it comes from the server in quarter chunks of about\n"
        "         21 ms), so after speech it lasts about a tick. \"mic\" is measured to the end of the app's\n"
        "         recording stream on the sound server. The final transcription adds no fixed wait before its\n"
        "         request (it waits only for a piece still being recognised and for the look-ahead of the tail);\n"
        "         its 3.5 s and 6 s message times come after the insertion.\n"
        "  paste: 30 ms before Ctrl+V is typed (the field's application is already in front, so no 25 ms polls\n"
        "         for it, and its field is read during those 30 ms).\n"
        "  \"beyond\" is the overhead less \"mic\" and those 30 ms.\n");
}

class Bench {
public:
    Bench() : installed_(desktop_.folder(), recogniser_.port()) {
        pulse_.pactl({"load-module", "module-remap-source", "master=one.monitor", "source_name=mic"});
        pulse_.pactl({"set-default-source", "mic"});
        recogniser_.on("GET", "/", test::ScriptedHttpServer::reply(200, "ok"));
        recogniser_.on("POST", "/inference", [this](const httplib::Request&, httplib::Response& response) {
            const auto arrived = Clock::now();
            response.set_content(recognised + "\n", "text/plain");
            recognitions_.add({arrived, Clock::now()});
        });
        // The cloud's model turns commas into exclamation marks.
        cloud_.respond([this](const nlohmann::json& body) {
            const auto arrived = Clock::now();
            std::string text = body["messages"].back()["content"];
            text = text.substr(text.find("<text>") + 6);
            text = text.substr(0, text.find("</text>"));
            std::ranges::replace(text, ',', '!');
            auto answer = test::FakeChatServer::Answer::text({text});
            chats_.add({arrived, Clock::now()});
            return answer;
        });
        const auto data = desktop_.folder() / "data" / "Tolvex";
        test::InstalledApp::addTinyWhisperModels(data);
        std::ofstream(data / "config.json") << R"({"dictationEnabled": true, "dictationHotkey": "Ctrl+Shift+K",
            "dictationMode": "proofread", "dictationProvider": "cloud", "welcomeDone": true})";
        platform::AccessibilityBus::setEnabled(true);
    }

    // Starts the app signed in to the stand-in cloud and waits until it is up.
    void start() {
        test::ChildProcess::Options options{.environment = {{"QT_QPA_PLATFORM", "xcb"},
                                                            {"TOLVEX_ACCOUNT", "tester@example.org"},
                                                            {"TOLVEX_SERVICE_URL", cloud_.rootUrl()}},
                                            .output = appOutput()};
        app_.emplace(installed_.program(), std::vector<std::string>{}, options);
        ending_.emplace(*app_);
        if (!test::waitFor([&] { return std::filesystem::exists(pulse_.runtimeDir() / "tolvex.socket"); }, 20s))
            throw failure("the app did not start");
    }

    // One dictation into a new field holding "Hello".
    Figures run() {
        test::TextApp field(desktop_, {"--field", "line", "--text", "Hello", "--stamps"});
        // The app binds its hotkey once it is up: press until a recording starts.
        const bool recording = test::waitFor(
            [&] {
                client_.pressKeys(hotkey);
                return test::waitFor([&] { return pulse_.records(app_->pid()); }, 1s);
            },
            20s);
        if (!recording) throw failure("no recording started");
        if (test::ChildProcess("paplay", {"--device=one", speech_.wav.string()}).wait() != 0)
            throw failure("paplay failed");
        const auto stop = Clock::now();
        client_.pressKeys(hotkey);
        if (!field.waitForText("line", "Hello " + cleaned, 30s))
            throw failure("the text did not arrive\n" + field.log());
        const auto changed = firstFrom(field.stamps("changed line"), stop);
        const auto pasteKey = firstFrom(field.stamps("pressed ctrl+v"), stop);
        if (!changed || !pasteKey) throw failure("the field's change or Ctrl+V carries no stamp\n" + field.log());
        const auto microphoneClosed = streamEnds_.firstAfter(stop);
        if (!microphoneClosed) throw failure("the recording stream did not end");
        const auto recognition = recognitions_.lastBetween(stop, *changed);
        if (!recognition) throw failure("no recognition request after the stop press");
        const auto chat = chats_.lastBetween(recognition->answered, *changed);
        if (!chat) throw failure("no clean-up request after the recognition");
        // The next run starts once this one has given the user's clipboard back.
        if (!test::waitFor([&] { return client_.clipboardText() == usersClip; }, 10s))
            throw failure("the clipboard did not come back");
        std::this_thread::sleep_for(500ms);
        return figures(stop, *microphoneClosed, *recognition, *chat, *pasteKey, *changed);
    }

private:
    std::filesystem::path appOutput() const { return desktop_.folder() / "app.txt"; }
    std::runtime_error failure(const std::string& what) const {
        return std::runtime_error(what + "\n" + test::readFile(appOutput()));
    }

    const std::string recognised = "Привет, 東京 👋";
    const std::string cleaned = "Привет! 東京 👋";
    const std::string usersClip = "user's clip 👋";
    const std::vector<unsigned long> hotkey{XK_Control_L, XK_Shift_L, XK_k};

    test::DesktopFixture desktop_;
    test::PulseAudioFixture pulse_;
    StreamEnds streamEnds_{desktop_.folder() / "pulse-events"};
    BusyLog recognitions_;
    BusyLog chats_;
    test::ScriptedHttpServer recogniser_;
    test::FakeChatServer cloud_{"/model/v1"};
    test::InstalledApp installed_;
    test::SpokenAudio speech_ = test::SpokenAudio::make(desktop_.folder(), "hello there, how are you today", 0.5);
    test::TextApp user_{desktop_, {"--background", "--clipboard", "text/plain", usersClip}};
    test::DisplayClient client_{desktop_.display()};
    std::optional<test::ChildProcess> app_;
    std::optional<test::EndedAsByTheSession> ending_;
};

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    try {
        Bench bench;
        bench.start();
        std::printf("%-7s %6s %6s %11s %14s %6s %7s %6s %9s %13s   (ms)\n", "run", "mic", "tail", "recogniser",
                    "clean-up wait", "chat", "ctrl+v", "paste", "overhead", "beyond waits");
        std::vector<Figures> all;
        for (int run = 1; run <= runs; ++run) {
            all.push_back(bench.run());
            print(std::to_string(run).c_str(), all.back());
            std::fflush(stdout);
        }
        const Figures middle = medians(all);
        print("median", middle);
        std::printf("Median overhead %.1f ms: %s the goal of at most %.0f ms.\n", middle.overhead,
                    middle.overhead <= goalMs ? "meets" : "does NOT meet", goalMs);
        printDesignedWaits();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_dictation: %s\n", error.what());
        return 1;
    }
    return 0;
}
