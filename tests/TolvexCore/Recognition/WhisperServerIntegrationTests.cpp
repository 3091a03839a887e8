// A real whisper-server (built by scripts/setup, with our bearer-key patch) started through soloexec with the tiny
// random-weight model, and a scripted stand-in child for the exact requests and answers.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <csignal>
#include <fstream>
#include <future>
#include <latch>
#include <thread>

#include "App/HelperBinaries.hpp"
#include "Concurrency/ManualClock.hpp"
#include "Concurrency/Task.hpp"
#include "Concurrency/TaskContext.hpp"
#include "Localization/ModelError.hpp"
#include "Net/HTTP.hpp"
#include "Platform/ProcessTable.hpp"
#include "Processes/FreePort.hpp"
#include "Recognition/WhisperServer.hpp"
#include "support/CheckMeeting.hpp"
#include "support/ModelClientChecks.hpp"
#include "support/ProcessWatch.hpp"
#include "support/TestPaths.hpp"
#include "support/VirtualTime.hpp"

namespace tolvex {
namespace {

using test::keyOf;

// 16000 samples for each second, so 1.0 gives 16000 of them. A step of 0.05 radians at that rate
// is a tone of about 127 Hz (0.05 * 16000 / 2π), and the amplitude of 0.3 stays well inside the
// range from -1 to 1.
std::vector<float> secondsOfTone(double seconds) {
    std::vector<float> samples(static_cast<std::size_t>(seconds * 16000));
    for (std::size_t k = 0; k < samples.size(); ++k) samples[k] = 0.3f * std::sin(0.05f * static_cast<float>(k));
    return samples;
}

class WhisperServerTest : public ::testing::Test {
protected:
    // A static of the program, not of the fixture: it keeps this value after the test.
    void SetUp() override { HelperBinaries::directory = test::helperDir(); }

    // The server asks pickPort for a port at each launch, so a test that counts or records these
    // calls knows how often a process was launched. An empty model path means the tiny model.
    std::unique_ptr<WhisperServer> make(std::function<int()> pickPort = freePort, std::string model = {}) {
        return std::make_unique<WhisperServer>(
            test::helperDir() / "whisper-server",
            model.empty() ? (test::modelsDir() / "ggml-tiny-random.bin").string() : model,
            (test::modelsDir() / "ggml-silero-vad.bin").string(), [] { return 2; }, false, std::move(pickPort));
    }

    static HttpData get(int port, std::optional<std::string> authorization) {
        HttpRequest request{.url = "http://127.0.0.1:" + std::to_string(port) + "/",
                            .timeout = std::chrono::seconds(20)};
        // Without a value the header is left out altogether, which is another case for the server
        // than a wrong key.
        if (authorization) request.headers.emplace_back("Authorization", *authorization);
        return HTTP::shared().data(request, {});
    }
};

// A socket of this test process listening on 127.0.0.1: an outside program holding the port.
class BoundPort {
public:
    BoundPort() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        // Zeroed, so the port is 0 and the kernel picks a free one when the socket is bound.
        // getsockname then writes the chosen number over it.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(fd_, 4);
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        // The address holds the port in network byte order.
        port_ = ntohs(address.sin_port);
    }
    // Closing gives the port back, so the object must live for as long as a test wants the port
    // taken.
    ~BoundPort() { ::close(fd_); }
    int port() const { return port_; }

private:
    int fd_;
    int port_ = 0;
};

// Sends SIGSTOP to every whisper-server whose command line names the port; gives how many.
int stopServerOn(int port) {
    int stopped = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::string cmdline = test::readFile(entry.path() / "cmdline");
        // In /proc each argument ends with a zero byte. As spaces they can be searched as one
        // text, and the space after the number in the search below keeps port 4000 from matching
        // 40001.
        std::replace(cmdline.begin(), cmdline.end(), '\0', ' ');
        // soloexec's command line names the server too, but further on. Asking for the server's
        // path at the very start leaves soloexec running.
        if (cmdline.starts_with((test::helperDir() / "whisper-server").string()) &&
            cmdline.find("--port " + std::to_string(port) + " ") != std::string::npos) {
            // What gets here is the directory of a process, whose name is its number. The entries
            // "self" and "thread-self" lead to this test program and fail the comparison above.
            const pid_t pid = std::stoi(entry.path().filename().string());
            ::kill(pid, SIGSTOP);
            // A signal reaches another process a moment later: wait until it is really stopped.
            EXPECT_TRUE(test::waitFor([pid] {
                const auto stat = platform::ProcessTable::stat(pid);
                // 'T' is a process stopped by a signal, 't' one stopped by a tracer.
                return stat && (stat->state == 'T' || stat->state == 't');
            }));
            ++stopped;
        }
    }
    return stopped;
}

TEST_F(WhisperServerTest, PatchedServerWantsTheBearerKeyAndAllowsNoOtherOrigin) {
    auto server = make();
    const int port = server->start();
    EXPECT_EQ(server->apiKey().size(), 72u);
    EXPECT_EQ(get(port, std::nullopt).response.status, 401);
    EXPECT_EQ(get(port, "Bearer wrong").response.status, 401);
    const auto answer = get(port, "Bearer " + server->apiKey());
    EXPECT_EQ(answer.response.status, 200);
    // Without this header a browser does not let a page of another origin read the answer.
    EXPECT_FALSE(answer.response.header("Access-Control-Allow-Origin"));
    // A request to the inference path without the key is refused before the model runs.
    HttpRequest post{.url = "http://127.0.0.1:" + std::to_string(port) + "/inference", .method = "POST"};
    EXPECT_EQ(HTTP::shared().data(post, {}).response.status, 401);
}

TEST_F(WhisperServerTest, TranscribesReusesAndRelaunchesAfterAStop) {
    auto server = make();
    const auto samples = secondsOfTone(1.0);
    // The tiny model's words mean nothing, so the fast options serve wherever only the shape of the answer counts.
    const std::string text = server->transcribe(samples, {.language = "en", .fast = true, .vad = false});
    EXPECT_EQ(text.find("  "), std::string::npos);  // cleaned: no runs of spaces
    // transcribe has started the server by itself, so this call finds it running and just gives
    // its port.
    const int port = server->start();
    EXPECT_EQ(server->start(), port);
    const auto [detectedText, detected] =
        server->transcribeWithLanguages(samples, {.language = "en", .fast = true, .vad = false});
    EXPECT_EQ(detectedText.find("  "), std::string::npos);
    const auto languages = server->detectLanguage(samples);
    for (const auto* probabilities : {&detected, &languages}) {
        ASSERT_FALSE(probabilities->empty());
        EXPECT_TRUE(probabilities->contains("en"));
        for (const auto& [code, probability] : *probabilities) {
            EXPECT_GE(probability, 0.0) << code;
            EXPECT_LE(probability, 1.0) << code;
        }
    }

    server->stop();
    // Nothing starts the server again between the stop and this call: transcribe has to launch a
    // new one.
    EXPECT_NO_THROW(server->transcribe(samples, {.language = "en", .fast = true, .vad = false}));
}

TEST_F(WhisperServerTest, TwoStartsShareOneLaunch) {
    // Atomic because the port is picked on the thread of whichever caller gets to launch.
    std::atomic<int> picks{0};
    auto server = make([&] {
        ++picks;
        return freePort();
    });
    auto other = Task<int>::spawn([&] { return server->start(); });
    // It does not matter which caller comes first or whether they overlap. The later one either
    // joins the running start or finds the finished server, and one port is picked in both cases.
    const int port = server->start();
    EXPECT_EQ(other.get(), port);
    EXPECT_EQ(picks.load(), 1);
}

// A caller that gave up before its start began (its dictation was cancelled meanwhile) starts no process.
TEST_F(WhisperServerTest, AStartAskedToStopBeforeItBeginsLaunchesNothing) {
    int picks = 0;
    auto server = make([&] {
        ++picks;
        return freePort();
    });
    std::stop_source cancelled;
    cancelled.request_stop();
    EXPECT_THROW(server->start(cancelled.get_token()), CancellationError);
    // The port is picked before a launch, so no pick means that no process was started.
    EXPECT_EQ(picks, 0);
    EXPECT_GT(server->start(), 0) << "the next caller starts afresh";
    EXPECT_EQ(picks, 1);
}

TEST_F(WhisperServerTest, AStoppedProcessIsReplaced) {
    std::vector<int> ports;
    auto server = make([&] {
        ports.push_back(freePort());
        return ports.back();
    });
    const int port = server->start();
    // Stop the server as job control would; soloexec stays.
    ASSERT_GT(stopServerOn(port), 0);
    // A stopped process still exists, and the kernel still accepts connections on its listening
    // socket. Looking for these two signs alone would hand out a server that never answers, so the
    // start has to notice the missing answer and replace the process.
    const int again = server->start();
    EXPECT_EQ(ports.size(), 2u);
    EXPECT_EQ(again, ports.back());
    EXPECT_NE(again, port);
    // The key is read after the second start, so it is the one that the replacement accepts.
    EXPECT_EQ(get(again, "Bearer " + server->apiKey()).response.status, 200);
}

TEST_F(WhisperServerTest, PortThiefMakesItRelaunchThenGiveUp) {
    BoundPort thief;
    int calls = 0;
    // The first pick is the port the test holds itself; later picks are free ones. The real server
    // cannot listen on the first, so the start has to pick again.
    auto server = make([&] { return ++calls == 1 ? thief.port() : freePort(); });
    const int port = server->start();
    EXPECT_NE(port, thief.port());
    EXPECT_EQ(calls, 2);

    // Here every pick is taken. The start must end with an error of its own instead of launching
    // again without end.
    auto always = make([&] { return thief.port(); });
    EXPECT_EQ(keyOf([&] { always->start(); }), "err.whisperPortTaken");
}

TEST_F(WhisperServerTest, ProcessThatExitsGivesItsStatus) {
    // The real server finds no model under this path and ends during its start, so the error
    // carries an exit status instead of waiting for the deadline.
    auto server = make(freePort, "/nonexistent/model.bin");
    try {
        server->start();
        // FAIL returns from the test and throws nothing, so the handler below does not swallow it.
        FAIL() << "started";
    } catch (const ModelError& error) {
        EXPECT_EQ(error.key(), "err.whisperExited");
        EXPECT_NE(error.params().at("status"), "0");
    }
}

// A stand-in whisper-server: a small Python HTTP server launched as the child in place of the real one. It
// writes every request's headers and body to files named after its first argument and answers with what the
// test put in the ".answer" and ".status" files.
constexpr const char* standIn = R"PY(
import http.server, sys, os
port = int(sys.argv[sys.argv.index("--port") + 1])
out = sys.argv[1]
class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        self.send_response(200); self.end_headers()
    def do_POST(self):
        body = self.rfile.read(int(self.headers["Content-Length"]))
        open(out + ".body", "wb").write(body)
        open(out + ".headers", "w").write(str(self.headers))
        answer = open(out + ".answer", "rb").read()
        status = int(open(out + ".status").read())
        self.send_response(status); self.end_headers(); self.wfile.write(answer)
    def log_message(self, *a): pass
http.server.HTTPServer(("127.0.0.1", port), Handler).serve_forever()
)PY";

class WhisperStandInTest : public ::testing::Test {
protected:
    // The answer files are written before any server exists, since the script opens both of them
    // on every POST.
    void SetUp() override {
        answer("{}", 200);
        // Making the object launches no process yet; that happens at the first start or request.
        server_ = make();
    }

    // Builds a server whose launch function ignores the given program and runs the Python script
    // in its place. Choosing the port, the key, the probe and the requests stay the real code, so
    // the tests see exactly what it would send.
    std::unique_ptr<WhisperServer> make(
        ServerPort::Check stillServes = ServingCheck::make(), std::function<int()> threads = [] { return 3; }) {
        return std::make_unique<WhisperServer>(
            "/unused/whisper-server", "model.bin", "vad.bin", std::move(threads), true, freePort,
            [] {
                // The child gets this environment from the test: a PATH and nothing else.
                return std::map<std::string, std::string>{{"PATH", "/usr/bin"}};
            },
            [this](const std::filesystem::path&, const std::vector<std::string>& args) {
                // With "-c" Python puts the arguments after the script into sys.argv from index 1.
                // The file prefix thus becomes sys.argv[1], and the server's own arguments follow
                // it, among them the "--port" that the script looks for.
                std::vector<std::string> all{"-c", standIn, out_.string()};
                all.insert(all.end(), args.begin(), args.end());
                return Subprocess::Command{"/usr/bin/python3", all};
            },
            Clock::real(), std::move(stillServes));
    }

    // The script reads both files again for every POST, so a test can change the answer while the
    // server runs. The streams are temporaries and close at the end of their statements, so the
    // text is in the files before the next request.
    void answer(const std::string& body, int status) {
        std::ofstream(out_.string() + ".answer") << body;
        std::ofstream(out_.string() + ".status") << status;
    }
    // Each POST overwrites this file, so it holds the body of the latest request.
    std::string body() const { return test::readFile(out_.string() + ".body"); }
    std::string headers() const { return test::readFile(out_.string() + ".headers"); }

    // A whole form part after its boundary, with the blank line that divides header and value.
    // Searching a body for it checks name, value and line ends together.
    static std::string field(const std::string& name, const std::string& value) {
        return "Content-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
    }

    test::TempDir dir_;
    std::filesystem::path out_ = dir_ / "request";
    // Declared last and so destroyed first: the server goes before the directory its child writes
    // to.
    std::unique_ptr<WhisperServer> server_;
};

TEST_F(WhisperStandInTest, ConcurrentReusesCheckThePortAtTheSameTime) {
    test::CheckMeeting meeting(2);
    server_ = make(meeting.check());
    // This start launches the process. Both calls after it are reuses, and their checks of the
    // port are the ones that must overlap; if the server made them one after the other, the two
    // would not meet.
    const int port = server_->start();
    auto other = Task<int>::spawn([&] { return server_->start(); });
    EXPECT_EQ(server_->start(), port);
    EXPECT_EQ(other.get(), port);
    EXPECT_EQ(meeting.met(), 2);
}

// A caller that waits for a start which then moves off a taken port shares that start on its new port: the start's
// current process is the one checked, not the one that gave up the taken port.
TEST_F(WhisperStandInTest, ACallerWaitingForAStartThatMovesSharesItOnTheNewPort) {
    // Held for the whole test, so that the first launch cannot get this port.
    BoundPort thief;
    std::atomic<int> picks{0};
    std::atomic<bool> secondCallerComing{false};
    const auto pickPort = [&] {
        if (++picks == 1) return thief.port();
        // The move waits until the second caller waits for the start.
        EXPECT_TRUE(test::waitFor([&] { return secondCallerComing.load(); }));
        // The flag goes up just before the second caller calls start. The pause gives that caller
        // time to get inside and wait before the move goes on.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return freePort();
    };
    const auto launch = [&](const std::filesystem::path&, const std::vector<std::string>& args) {
        // The port tells the launches apart: the one sent to the taken port becomes a plain sleep,
        // the other the Python server.
        const auto port = std::find(args.begin(), args.end(), "--port");
        if (port != args.end() && *std::next(port) == std::to_string(thief.port()))
            return Subprocess::Command{"/bin/sleep", {"30"}};  // never listens: the port stays the thief's
        std::vector<std::string> all{"-c", standIn, out_.string()};
        all.insert(all.end(), args.begin(), args.end());
        return Subprocess::Command{"/usr/bin/python3", all};
    };
    WhisperServer server(
        "/unused/whisper-server", "model.bin", "vad.bin", [] { return 3; }, true, pickPort,
        [] {
            return std::map<std::string, std::string>{{"PATH", "/usr/bin"}};
        },
        launch);

    auto first = Task<int>::spawn([&] { return server.start(); });
    // Once a port has been picked, the background start is under way, so the call on this thread
    // is the second one.
    ASSERT_TRUE(test::waitFor([&] { return picks.load() >= 1; }));
    // Set before the call, because start does not return until the move is over, and the move
    // waits for this flag.
    secondCallerComing = true;
    const int port = server.start();
    EXPECT_EQ(first.get(), port);
    // One pick for the taken port and one for the move; the second caller adds none.
    EXPECT_EQ(picks.load(), 2);
}

// Counting the threads may wait: the server's readers do not wait for it, and the start then has that count.
TEST_F(WhisperStandInTest, ReadersDoNotWaitWhileAStartCountsItsThreads) {
    // Lets the test wait until the start is inside the thread count. It holds a single count and
    // must not be counted below zero, so the count may be asked for once in this test.
    std::latch asked(1);
    std::promise<void> release;
    const auto released = release.get_future().share();
    std::atomic<bool> releasedInTime{false};
    server_ = make(ServingCheck::make(), [&] {
        asked.count_down();
        // If threads() waited for the start, the release below would come too late and this wait
        // would run out after ten seconds. The flag would then be false, and the test would fail
        // instead of hanging.
        releasedInTime = released.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        return 5;
    });
    auto starting = Task<int>::spawn([&] { return server_->start(); });
    // From here on the start is known to be in the middle of counting.
    asked.wait();
    EXPECT_EQ(server_->threads(), 0);  // nothing started yet
    release.set_value();
    starting.get();
    EXPECT_TRUE(releasedInTime);
    EXPECT_EQ(server_->threads(), 5);
}

// A start that moves off a taken port keeps the threads counted for it; the next start counts afresh.
TEST_F(WhisperStandInTest, AStartKeepsItsCountWhenItMovesAndTheNextStartCountsAfresh) {
    BoundPort thief;
    int picks = 0;
    int counts = 0;
    std::vector<std::string> given;  // each launch's threads, launched under the server's lock
    const auto launch = [&](const std::filesystem::path&, const std::vector<std::string>& args) {
        // The argument after "-t" is the thread count this launch was given.
        given.push_back(*std::next(std::find(args.begin(), args.end(), "-t")));
        const auto port = std::find(args.begin(), args.end(), "--port");
        if (*std::next(port) == std::to_string(thief.port()))
            return Subprocess::Command{"/bin/sleep", {"30"}};  // never listens: the port stays the thief's
        std::vector<std::string> all{"-c", standIn, out_.string()};
        all.insert(all.end(), args.begin(), args.end());
        return Subprocess::Command{"/usr/bin/python3", all};
    };
    // The thread counter gives 1, then 2, and so on, so the number in a launch tells which count
    // it came from. The port picker gives the taken port once and free ones after that.
    WhisperServer server(
        "/unused/whisper-server", "model.bin", "vad.bin", [&] { return ++counts; }, true,
        [&] { return ++picks == 1 ? thief.port() : freePort(); },
        [] {
            return std::map<std::string, std::string>{{"PATH", "/usr/bin"}};
        },
        launch);

    server.start();
    // Two launches for one start, both with the first count: the move did not ask again.
    EXPECT_EQ(given, (std::vector<std::string>{"1", "1"}));
    EXPECT_EQ(server.threads(), 1);
    // Without the stop the next start would reuse the running server and count nothing.
    server.stop();
    server.start();
    EXPECT_EQ(given.back(), "2");
    EXPECT_EQ(server.threads(), 2);
}

TEST_F(WhisperStandInTest, MultipartRequestHasTheFileAndTheFields) {
    // The answer is cleaned before it is returned: the sound note in brackets goes, the outer
    // spaces go and the double space becomes one, which leaves "hello world".
    answer("  (Music) hello  world ", 200);
    EXPECT_EQ(server_->transcribe(std::vector<float>(16000, 0.5f), {.language = "de"}), "hello world");
    const std::string sent = body();
    const std::string head = headers();
    const auto boundaryAt = head.find("boundary=tolvex-");
    ASSERT_NE(boundaryAt, std::string::npos);
    // "boundary=" has nine characters, which are skipped. The value is "tolvex-" with its seven
    // characters and 36 more.
    const std::string boundary = head.substr(boundaryAt + 9, 7 + 36);
    EXPECT_NE(head.find("Authorization: Bearer " + server_->apiKey()), std::string::npos);
    // rfind with position 0 can match at the very beginning or not at all, so this says that the
    // body starts with the file part.
    EXPECT_EQ(sent.rfind("--" + boundary +
                             "\r\nContent-Disposition: form-data; name=\"file\"; "
                             "filename=\"audio.wav\"\r\nContent-Type: audio/wav\r\n\r\nRIFF",
                         0),
              0u);
    // The audio is sent byte for byte as encodeWav gives it, followed by the line end that closes
    // the part.
    EXPECT_NE(sent.find(std::string(Dictation::encodeWav(std::vector<float>(16000, 0.5f), 16000)) + "\r\n"),
              std::string::npos);
    for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{{"language", "de"},
                                                                                      {"no_timestamps", "true"},
                                                                                      {"audio_ctx", "0"},
                                                                                      {"beam_size", "5"},
                                                                                      {"best_of", "5"},
                                                                                      {"response_format", "text"}})
        EXPECT_NE(sent.find(field(name, value)), std::string::npos) << name;
    // Without special options these fields are left out entirely, not sent with a default value.
    // "vad" is searched with its quotes so that it matches a field name and not some other text.
    for (const char* absent : {"temperature_inc", "\"vad\"", "prompt"}) EXPECT_EQ(sent.find(absent), std::string::npos);
    // The last boundary has two more dashes at its end, which tells the receiver that no further
    // part follows.
    EXPECT_TRUE(sent.ends_with("--" + boundary + "--\r\n"));
}

TEST_F(WhisperStandInTest, FieldsFollowTheOptionsAndTheBoundTerms) {
    auto context = TaskContext::current();
    context.dictationTerms = {"Oslo", "Bergen"};
    // fields takes no terms as an argument; it reads them from the current context. They hold
    // until this scope ends, so the calls below all see the two names.
    TaskContext::Scope scope(context);
    using Form = WhisperServer::Form;
    // The form is a list and is compared in order. The terms become one prompt, joined by commas
    // and closed with a full stop.
    EXPECT_EQ(WhisperServer::fields({.language = "en"}), (Form{{"language", "en"},
                                                               {"no_timestamps", "true"},
                                                               {"audio_ctx", "0"},
                                                               {"beam_size", "5"},
                                                               {"best_of", "5"},
                                                               {"prompt", "Oslo, Bergen."}}));
    // The fast options bring both search sizes down to 1 and add two fields. No prompt is sent,
    // although the terms are still bound.
    EXPECT_EQ(WhisperServer::fields({.language = "en", .fast = true, .vad = false}), (Form{{"language", "en"},
                                                                                           {"no_timestamps", "true"},
                                                                                           {"audio_ctx", "0"},
                                                                                           {"beam_size", "1"},
                                                                                           {"best_of", "1"},
                                                                                           {"temperature_inc", "0"},
                                                                                           {"vad", "false"}}));
    // Greedy also means sizes of 1, but without "temperature_inc". An empty preceding text still
    // yields a prompt field, an empty one, and the bound terms stay out of it.
    EXPECT_EQ(WhisperServer::fields({.language = "tr", .greedy = true, .after = ""}), (Form{{"language", "tr"},
                                                                                            {"no_timestamps", "true"},
                                                                                            {"audio_ctx", "0"},
                                                                                            {"beam_size", "1"},
                                                                                            {"best_of", "1"},
                                                                                            {"prompt", ""}}));
    EXPECT_EQ(WhisperServer::fields({.language = "tr"}).size(), 5u);  // no prompt for Turkish
}

TEST_F(WhisperStandInTest, LanguageNamesAndProbabilities) {
    // The server gives a language by its English name; the caller gets the code, here "de" for
    // "German". The marker for blank audio is removed from the text.
    answer(R"({"text": "[BLANK_AUDIO] Hallo", "language": "German"})", 200);
    const auto detected = server_->transcribeDetecting(std::vector<float>(100, 0.1f), {.language = "de"});
    EXPECT_EQ(detected, (std::pair<std::string, std::optional<std::string>>{"Hallo", "de"}));
    // Detection asks the server for "auto", even though the options name German.
    EXPECT_NE(body().find(field("language", "auto")), std::string::npos);
    EXPECT_NE(body().find(field("no_language_probabilities", "true")), std::string::npos);

    // A language name that leads to no code gives no language rather than an error.
    answer(R"({"text": "x", "language": "latin"})", 200);
    EXPECT_EQ(server_->transcribeDetecting(std::vector<float>(100, 0.1f), {}).second, std::nullopt);

    // A text that is not a string counts as empty, while the probabilities beside it are still
    // read.
    answer(R"({"text": 5, "language_probabilities": {"en": 0.75, "de": 0.25}})", 200);
    const auto languages = server_->transcribeWithLanguages(std::vector<float>(100, 0.1f), {.language = "en"});
    EXPECT_EQ(languages.first, "");
    EXPECT_EQ(languages.second, (std::map<std::string, double>{{"de", 0.25}, {"en", 0.75}}));

    // An answer that cannot be parsed gives no probabilities and throws nothing.
    answer("not json", 200);
    EXPECT_TRUE(server_->detectLanguage(std::vector<float>(40 * 16000, 0.1f)).empty());
    const std::string sent = body();
    const auto riff = sent.find("RIFF");
    ASSERT_NE(riff, std::string::npos);
    std::uint32_t dataBytes = 0;
    // The WAV header holds the length of its data in four bytes from offset 40, lowest byte first,
    // so the loop runs from the highest one down: 00 7D 00 00 gives 32000. The cast keeps a byte
    // of 0x80 or more from turning negative and spoiling the upper bits.
    for (int k = 3; k >= 0; --k) dataBytes = (dataBytes << 8) | static_cast<unsigned char>(sent[riff + 40 + k]);
    // Two bytes for each sample: of the forty seconds handed in, no more than detectSamples
    // samples are sent.
    EXPECT_EQ(dataBytes, 2 * WhisperServer::detectSamples);
    EXPECT_NE(body().find(field("duration", "1000")), std::string::npos);
    EXPECT_NE(body().find(field("language", "en")), std::string::npos);
}

TEST_F(WhisperStandInTest, ErrorStatusBecomesWhisperHttp) {
    // The status file affects POST requests alone. The script answers the probe, a GET, with 200,
    // so the server starts normally and the transcription is what meets the 500.
    answer("model failed", 500);
    try {
        server_->transcribe(std::vector<float>(100, 0.1f), {});
        FAIL() << "no error";
    } catch (const ModelError& error) {
        EXPECT_EQ(error.key(), "err.whisperHttp");
        // The parameters of the error are texts, the status included.
        EXPECT_EQ(error.params().at("status"), "500");
        EXPECT_EQ(error.params().at("message"), "model failed");
    }
}

// Stand-ins that never get ready: one that never listens, one that listens but answers every probe with 503 (it
// leaves a file once it listens, so that time only moves on after that). Either way the start gives up at its
// deadline, in virtual time.
constexpr const char* neverListens = "import time\ntime.sleep(600)\n";
// The socket already listens when the ".listening" file appears, because HTTPServer binds and
// listens as it is constructed. The ".probed" file keeps the Authorization header of the latest
// probe, for the test to compare with the key.
constexpr const char* neverReady = R"PY(
import http.server, sys
port = int(sys.argv[sys.argv.index("--port") + 1])
class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        open(sys.argv[1] + ".probed", "w").write(self.headers.get("Authorization", ""))
        self.send_response(503); self.end_headers()
    def log_message(self, *a): pass
server = http.server.HTTPServer(("127.0.0.1", port), Handler)
open(sys.argv[1] + ".listening", "w").close()
server.serve_forever()
)PY";

// A stand-in that fails its first start, answering every probe with 503, and works from its second start on. Each
// start leaves a file with its process id once it listens.
constexpr const char* failsOnce = R"PY(
import http.server, os, sys
port = int(sys.argv[sys.argv.index("--port") + 1])
failing = not os.path.exists(sys.argv[1] + ".failed")
open(sys.argv[1] + ".failed", "w").close()
class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        self.send_response(503 if failing else 200); self.end_headers()
    def log_message(self, *a): pass
server = http.server.HTTPServer(("127.0.0.1", port), Handler)
open(sys.argv[1] + ".listening", "w").write("%d\n" % os.getpid())
server.serve_forever()
)PY";

class WhisperDeadlineTest : public ::testing::Test {
protected:
    std::unique_ptr<WhisperServer> make(const char* script) {
        return std::make_unique<WhisperServer>(
            "/unused/whisper-server", "model.bin", "vad.bin", [] { return 1; }, false, freePort,
            [] {
                return std::map<std::string, std::string>{{"PATH", "/usr/bin"}};
            },
            [this, script](const std::filesystem::path&, const std::vector<std::string>& args) {
                // Counts processes and not calls of start: a start that reuses a running server
                // does not come here.
                ++launches_;
                std::vector<std::string> all{"-c", script, out_.string()};
                all.insert(all.end(), args.begin(), args.end());
                return Subprocess::Command{"/usr/bin/python3", all};
            },
            clock_);
    }

    Task<std::string> start(WhisperServer& server) {
        // The start sleeps on the manual clock, which the test's own thread has to move, so it
        // must run in a task. The result is the key of the error, or "no error". The server is
        // captured by reference and has to outlive the task.
        return Task<std::string>::spawn([&server] { return keyOf([&server] { server.start(); }); });
    }

    test::TempDir dir_;
    std::filesystem::path out_ = dir_ / "server";
    ManualClock clock_;
    std::atomic<int> launches_{0};
};

TEST_F(WhisperDeadlineTest, ServerThatNeverListensTimesOut) {
    auto server = make(neverListens);
    auto task = start(*server);
    // The task already runs, but time moves only when the test moves it, so this is still the
    // moment at which the start began.
    const auto started = clock_.now();
    EXPECT_EQ(test::finishInVirtualTime(task, clock_), "err.whisperStart");
    EXPECT_GE(clock_.now() - started, WhisperServer::readyLimit);
}

TEST_F(WhisperDeadlineTest, ServerThatNeverAnswersTheProbeTimesOut) {
    auto server = make(neverReady);
    auto task = start(*server);
    // Python takes real time to come up. If virtual time ran on before that, the deadline could
    // pass without a single probe, and the ".probed" file read at the end would be missing.
    ASSERT_TRUE(test::waitFor([&] { return std::filesystem::exists(out_.string() + ".listening"); }));
    const auto started = clock_.now();
    EXPECT_EQ(test::finishInVirtualTime(task, clock_), "err.whisperStart");
    EXPECT_GE(clock_.now() - started, WhisperServer::readyLimit);
    // The probe carries the key, as an ordinary request does.
    EXPECT_EQ(test::readFile(out_.string() + ".probed"), "Bearer " + server->apiKey());
}

// A start that fails while nobody waits for it (its only caller left) ends its process, and the next start
// launches afresh instead of meeting that old failure; the one after finds the new server.
TEST_F(WhisperDeadlineTest, AStartAfterAFailedStartThatNobodyAwaitedLaunchesAfresh) {
    const auto listening = out_.string() + ".listening";
    auto server = make(failsOnce);
    std::stop_source leaving;
    auto left = Task<void>::spawn([&] { server->start(leaving.get_token()); });
    // The script writes its process number once it listens, so the first launch is known to be up,
    // and answering 503, before its caller leaves.
    const auto first = test::readPid(listening);
    ASSERT_TRUE(first);
    leaving.request_stop();
    // The caller gets its cancellation at once, while the start it began goes on without it.
    EXPECT_THROW(left.get(), CancellationError);
    EXPECT_TRUE(test::waitFor([&] {
        // Time moves a second whenever something sleeps on the clock, until the start reaches its
        // deadline and ends its process. Waiting in real time alone would not get it there.
        if (clock_.sleeperCount() > 0) clock_.advance(std::chrono::seconds(1));
        return test::processGone(*first);
    })) << "the failed start still runs";

    // Removed so that the process number read next can only come from a new launch. The ".failed"
    // file stays and makes the second process answer with 200.
    std::filesystem::remove(listening);
    auto again = start(*server);
    EXPECT_TRUE(test::readPid(listening)) << "no new launch";
    EXPECT_EQ(test::finishInVirtualTime(again, clock_), "no error");
    auto reuse = start(*server);
    EXPECT_EQ(test::finishInVirtualTime(reuse, clock_), "no error");
    // The failed launch and its replacement; the last start found the replacement running.
    EXPECT_EQ(launches_.load(), 2);
}

TEST(DictationCli, TranscribesThroughWhisperCliAndSoloexecLeavingNoFile) {
    HelperBinaries::directory = test::helperDir();
    test::TempDir work;
    const auto previous = std::filesystem::current_path();
    // An empty directory becomes the current one, so that a file left there by the command would
    // show in the last check. The current directory belongs to the whole process, which is why it
    // is put back below.
    std::filesystem::current_path(work.path());
    std::vector<std::string> started;
    const std::string text = Dictation::transcribeWithCli(
        secondsOfTone(1.0), test::helperDir() / "whisper-cli", (test::modelsDir() / "ggml-tiny-random.bin").string(),
        (test::modelsDir() / "ggml-silero-vad.bin").string(), "en", 2, false, {{"PATH", "/usr/bin:/bin"}},
        [&](const std::filesystem::path& program, const std::vector<std::string>& args) {
            // Goes through the real wrapper and notes what it built, so the test sees the command
            // that is really run and not just the arguments it was asked for.
            auto command = Subprocess::disclaimed(program, args);
            started = command.arguments;
            // The program is put in front of its arguments, so that the list reads like the full
            // command line.
            started.insert(started.begin(), command.executable.string());
            return command;
        });
    // Restored before the checks: a failed ASSERT leaves the test at once, and the process would
    // otherwise stay in a directory that is about to be removed.
    std::filesystem::current_path(previous);
    EXPECT_EQ(text.find("  "), std::string::npos);
    ASSERT_FALSE(started.empty());
    EXPECT_EQ(std::filesystem::path(started.front()).filename(), "soloexec");
    EXPECT_EQ(started.back(), "-otxt");
    // No dictation terms are bound here, so the command gets no prompt argument.
    EXPECT_EQ(std::find(started.begin(), started.end(), "--prompt"), started.end());
    EXPECT_TRUE(std::filesystem::is_empty(work.path()));
}

}  // namespace
}  // namespace tolvex
