// The llama-server manager with real processes: the real llama-server (built by scripts/setup) started through
// soloexec on the tiny random-weight model, and small Python stand-ins in its place for the starts that fail, hang
// or must run in virtual time.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <latch>

#include "App/HelperBinaries.hpp"
#include "Concurrency/Errors.hpp"
#include "Concurrency/ManualClock.hpp"
#include "Concurrency/Task.hpp"
#include "LanguageModels/LocalLlmServer.hpp"
#include "Localization/ModelError.hpp"
#include "ModelFiles/LocalLlmModelManager.hpp"
#include "ModelFiles/ModelDeviceResolver.hpp"
#include "Net/HTTP.hpp"
#include "Platform/ProcessTable.hpp"
#include "Processes/EngineThreads.hpp"
#include "Processes/FreePort.hpp"
#include "support/CheckMeeting.hpp"
#include "support/ModelClientChecks.hpp"
#include "support/ProcessWatch.hpp"
#include "support/ProcessorCut.hpp"
#include "support/ScopedDebugEnvironment.hpp"
#include "support/TestPaths.hpp"
#include "support/VirtualTime.hpp"

namespace tolvex {
namespace {

using test::keyOf;
using Args = std::vector<std::string>;
using namespace std::chrono_literals;

LocalLlmModel modelWith(bool instruct) {
    LocalLlmModel model;
    model.id = "tiny";
    model.instruct = instruct;
    return model;
}

int status(int port, const std::string& path, std::optional<std::string> authorization = std::nullopt) {
    HttpRequest request{.url = "http://127.0.0.1:" + std::to_string(port) + path, .timeout = 20s};
    if (authorization) request.headers.emplace_back("Authorization", *authorization);
    return HTTP::shared().data(request, {}).response.status;
}

// The NUL-separated list of a process's command line or environment.
Args procList(pid_t pid, const char* file) {
    const std::string bytes = test::readFile("/proc/" + std::to_string(pid) + "/" + file);
    Args items;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t end = bytes.find('\0', at);
        items.push_back(bytes.substr(at, end - at));
        at = end == std::string::npos ? bytes.size() : end + 1;
    }
    return items;
}

// The llama-server process (not its launcher) that was given `port`.
std::optional<pid_t> llamaServerOn(int port) {
    for (pid_t pid : platform::ProcessTable::allPids()) {
        const Args args = procList(pid, "cmdline");
        if (args.empty() || args.front() != (test::helperDir() / "llama-server").string()) continue;
        const auto at = std::find(args.begin(), args.end(), "--port");
        if (at != args.end() && at + 1 != args.end() && *(at + 1) == std::to_string(port)) return pid;
    }
    return std::nullopt;
}

// The real llama-server behind the real launcher; every command line is recorded, every port counted.
class LlamaServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        HelperBinaries::directory = test::helperDir();
        ASSERT_TRUE(std::filesystem::exists(model_)) << model_ << " is missing: run scripts/setup";
    }

    // `device` chooses the CPU unless given.
    std::unique_ptr<LocalLlmServer> make(std::function<int()> pickPort = freePort,
                                         LocalLlmServer::DeviceChoice device = {}) {
        return std::make_unique<LocalLlmServer>(
            [] { return -1; }, 60s,
            [this, pickPort = std::move(pickPort)] {
                ++picks_;
                return pickPort();
            },
            device ? std::move(device) : [](const LocalLlmModel&) { return EngineDevice::cpu; },
            [] {
                return LocalLlmServer::Environment{
                    {"PATH", "/usr/bin:/bin"}, {"HOME", "/root"}, {"LC_ALL", "C"}, {"TOLVEX_PROBE", "secret"}};
            },
            LocalLlmServer::ProgramPath{},
            [this](const std::filesystem::path& program, const Args& args) {
                auto command = Subprocess::disclaimed(program, args);
                std::lock_guard lock(mutex_);
                launched_.push_back(command);
                return command;
            });
    }

    std::vector<Subprocess::Command> launched() {
        std::lock_guard lock(mutex_);
        return launched_;
    }

    const std::filesystem::path model_ = test::modelsDir() / "tiny-random.gguf";
    std::atomic<int> picks_{0};
    std::mutex mutex_;
    std::vector<Subprocess::Command> launched_;
};

// A catalogue of one instruct model whose file is the tiny test model, as the model manager finds it.
LocalLlmCatalog tinyCatalog() {
    LocalLlmModel model = modelWith(true);
    const auto bytes = static_cast<std::int64_t>(std::filesystem::file_size(test::modelsDir() / "tiny-random.gguf"));
    model.files = {{.name = "tiny-random.gguf", .bytes = bytes, .sha256 = std::nullopt}};
    return LocalLlmCatalog({model});
}

TEST_F(LlamaServerTest, StartsThroughSoloexecWithTheKeyAndReusesTheProcess) {
    const LocalLlmModelManager files(tinyCatalog(), test::modelsDir(), {}, false);
    ASSERT_TRUE(files.isInstalled("tiny"));
    ASSERT_EQ(files.path("tiny"), model_);
    auto server = make();
    const int port = server->ensureRunning(files.catalog().model("tiny"), files.path("tiny"));
    EXPECT_TRUE(server->isRunning());
    EXPECT_EQ(server->runningDevice(), EngineDevice::cpu);

    const auto commands = launched();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].executable.filename(), "soloexec");
    EXPECT_GE(server->threads(), 1);
    EXPECT_LE(server->threads(), EngineThreads::mostThreads());
    Args expected = LocalLlmServer::arguments(model_, port, EngineDevice::cpu, true, server->threads());
    expected.insert(expected.begin(), (test::helperDir() / "llama-server").string());
    EXPECT_EQ(commands[0].arguments, expected);

    // The server itself runs with exactly those arguments and only the kept variables plus its key and the mark of
    // the app's servers.
    const auto pid = llamaServerOn(port);
    ASSERT_TRUE(pid);
    EXPECT_EQ(procList(*pid, "cmdline"), expected);
    Args environment = procList(*pid, "environ");
    std::sort(environment.begin(), environment.end());
    EXPECT_EQ(environment, (Args{"HOME=/root", "LC_ALL=C", "LLAMA_API_KEY=" + server->apiKey(), "PATH=/usr/bin:/bin",
                                 "TOLVEX_LOCAL_SERVER=1"}));

    EXPECT_EQ(status(port, "/health"), 200);
    EXPECT_EQ(status(port, "/v1/models"), 401);
    EXPECT_EQ(status(port, "/v1/models", "Bearer " + server->apiKey()), 200);

    EXPECT_EQ(server->ensureRunning(modelWith(true), model_), port);
    EXPECT_EQ(picks_.load(), 1);

    server->stop();
    EXPECT_FALSE(server->isRunning());
    EXPECT_EQ(server->runningDevice(), std::nullopt);
    EXPECT_TRUE(test::waitFor([&] { return test::processGone(*pid); }));
}

// The value that follows `name` on a command line; none when it is absent or last.
std::optional<std::string> valueAfter(const Args& args, const std::string& name) {
    const auto at = std::find(args.begin(), args.end(), name);
    if (at == args.end() || at + 1 == args.end()) return std::nullopt;
    return *(at + 1);
}

// The server runs with the engines' threads for the processors the app may use (no more than those idle when it
// starts), for generation and for prompts, and the development switch sets them outright.
TEST_F(LlamaServerTest, RunsWithTheEnginesThreadsForTheProcessorsItMayUse) {
    const test::ProcessorCut three(3);
    const int most = EngineThreads::countFor(three.count(), EngineThreads::physicalCores(three.processors()));
    const struct {
        std::optional<std::string> forced;
        int fewest;
        int most;
    } cases[]{{std::nullopt, 1, most}, {"5", 5, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.forced.value_or("chosen"));
        const test::ScopedDebugEnvironment environment{{std::string(EngineThreads::overrideVariable), c.forced}};
        auto server = make();
        const auto pid = llamaServerOn(server->ensureRunning(modelWith(true), model_));
        ASSERT_TRUE(pid);
        EXPECT_GE(server->threads(), c.fewest);
        EXPECT_LE(server->threads(), c.most);
        const Args args = procList(*pid, "cmdline");
        EXPECT_EQ(valueAfter(args, "--threads"), std::to_string(server->threads()));
        EXPECT_EQ(valueAfter(args, "--threads-batch"), std::to_string(server->threads()));
        server->stopAndWait();
    }
}

TEST_F(LlamaServerTest, TwoConcurrentCallersShareOneProcess) {
    std::latch bothIn(2);
    auto server = make(freePort, [&bothIn](const LocalLlmModel&) {
        bothIn.arrive_and_wait();  // both callers are inside ensureRunning before either goes on
        return EngineDevice::cpu;
    });
    auto other = Task<int>::spawn([&] { return server->ensureRunning(modelWith(false), model_); });
    const int port = server->ensureRunning(modelWith(false), model_);
    EXPECT_EQ(other.get(), port);
    EXPECT_EQ(picks_.load(), 1);
}

TEST_F(LlamaServerTest, DeviceChangeRestartsTheServer) {
    // The device resolver of a build that offers both devices, following the user's setting.
    DeviceSpeedStore speeds;
    std::string setting = "gpu";
    ModelDeviceResolver resolver(
        speeds, [&setting](ModelEngine) { return std::optional(setting); }, CpuArchitecture::arm64, true);
    auto server = make(freePort, [&resolver](const LocalLlmModel& model) {
        return resolver.starting(ModelEngine::translation, model.id);
    });
    const int first = server->ensureRunning(modelWith(false), model_);
    EXPECT_EQ(server->runningDevice(), EngineDevice::gpu);
    const auto firstPid = llamaServerOn(first);
    ASSERT_TRUE(firstPid);

    setting = "cpu";
    const int second = server->ensureRunning(modelWith(false), model_);
    EXPECT_EQ(server->runningDevice(), EngineDevice::cpu);
    EXPECT_EQ(picks_.load(), 2);
    const auto commands = launched();
    ASSERT_EQ(commands.size(), 2u);
    const Args& gpuArgs = commands[0].arguments;
    const Args& cpuArgs = commands[1].arguments;
    EXPECT_EQ(Args(gpuArgs.end() - 2, gpuArgs.end()), (Args{"-ngl", "99"}));
    EXPECT_EQ(Args(cpuArgs.end() - 4, cpuArgs.end()), (Args{"-ngl", "0", "--device", "none"}));
    EXPECT_TRUE(test::waitFor([&] { return test::processGone(*firstPid); }));
    EXPECT_EQ(status(second, "/health"), 200);
}

TEST_F(LlamaServerTest, ServerThatCannotLoadItsModelExits) {
    auto server = make();
    try {
        server->ensureRunning(modelWith(false), "/nonexistent/model.gguf");
        FAIL() << "started";
    } catch (const ModelError& error) {
        EXPECT_EQ(error.key(), "err.localExited");
        ASSERT_EQ(error.params().count("status"), 1u);
        EXPECT_NE(error.params().at("status"), "0");
    }
    EXPECT_FALSE(server->isRunning());
}

// An outside program listening on a port.
class PortThief {
public:
    PortThief() : port_(freePort()) {
        process_.emplace(Subprocess::spawn(test::listenerProgram(),
                                           {"--port", std::to_string(port_), "--ready", (dir_ / "ready").string()},
                                           std::nullopt));
        EXPECT_TRUE(test::waitFor([this] { return std::filesystem::exists(dir_ / "ready"); }));
    }
    int port() const { return port_; }

private:
    test::TempDir dir_;
    int port_;
    std::optional<test::StartedProcess> process_;
};

TEST_F(LlamaServerTest, TakenPortMovesTheStartThenGivesUpAfterThreeLaunches) {
    PortThief thief;
    auto moving = make([&, calls = 0]() mutable { return ++calls == 1 ? thief.port() : freePort(); });
    const int port = moving->ensureRunning(modelWith(false), model_);
    EXPECT_NE(port, thief.port());
    EXPECT_EQ(launched().size(), 2u);
    EXPECT_EQ(status(port, "/health"), 200);
    moving.reset();

    launched_.clear();
    auto stuck = make([&] { return thief.port(); });
    EXPECT_EQ(keyOf([&] { stuck->ensureRunning(modelWith(false), model_); }), "err.localPortTaken");
    EXPECT_EQ(launched().size(), 3u);
    EXPECT_FALSE(stuck->isRunning());
}

// Stand-ins launched as the child in place of llama-server, chosen by the model file's name. Each writes its
// process id once it listens, and the Authorization header of the last request it got.
constexpr const char* answering = R"PY(
import http.server, os, sys
out, status = sys.argv[1], int(sys.argv[2])
port = int(sys.argv[sys.argv.index("--port") + 1])
class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        open(out + ".auth", "w").write(self.path + " " + self.headers.get("Authorization", "none"))
        self.send_response(status); self.end_headers()
    def log_message(self, *a): pass
server = http.server.HTTPServer(("127.0.0.1", port), Handler)
open(out + ".pid", "w").write("%d\n" % os.getpid())
server.serve_forever()
)PY";
constexpr const char* silent =
    "import os, sys, time\nopen(sys.argv[1] + '.pid', 'w').write('%d\\n' % os.getpid())\n"
    "time.sleep(600)\n";
constexpr const char* failing = "import sys\nsys.exit(1)\n";

class StandInTest : public ::testing::Test {
protected:
    std::unique_ptr<LocalLlmServer> make(Clock& clock = Clock::real(),
                                         ServerPort::Check stillServes = ServingCheck::make()) {
        return std::make_unique<LocalLlmServer>(
            [this] { return minutes_.load(); }, 10s,
            [this] {
                ++picks_;
                return freePort();
            },
            [](const LocalLlmModel&) { return EngineDevice::cpu; }, [] { return LocalLlmServer::Environment{}; },
            [] { return std::filesystem::path("/unused/llama-server"); },
            [this](const std::filesystem::path&, const Args& args) {
                const std::string name = std::filesystem::path(args.at(1)).stem().string();
                const char* script = name == "silent" ? silent : name == "failing" ? failing : answering;
                // "flaky" stays loading at its first start only.
                const bool loading = name == "loading" || (name == "flaky" && flakyStarts_++ == 0);
                Args all{"-c", script, (dir_ / name).string(), loading ? "503" : "200"};
                all.insert(all.end(), args.begin(), args.end());
                return Subprocess::Command{"/usr/bin/python3", all};
            },
            clock, std::move(stillServes));
    }

    std::optional<pid_t> pidOf(const std::string& name) { return test::readPid(dir_ / (name + ".pid")); }

    test::TempDir dir_;
    std::atomic<std::int64_t> minutes_{-1};
    std::atomic<int> picks_{0};
    std::atomic<int> flakyStarts_{0};
};

TEST_F(StandInTest, ChildThatExitsAtOnceGivesItsStatus) {
    auto server = make();
    try {
        server->ensureRunning(modelWith(false), "/models/failing.gguf");
        FAIL() << "started";
    } catch (const ModelError& error) {
        EXPECT_EQ(error.key(), "err.localExited");
        EXPECT_EQ(error.params(), (TextParams{{"status", "exit 1"}}));
    }
    EXPECT_FALSE(server->isRunning());
}

TEST_F(StandInTest, StoppedServerIsReplacedAtTheNextUse) {
    auto server = make();
    const int first = server->ensureRunning(modelWith(false), "/models/ready.gguf");
    const auto pid = pidOf("ready");
    ASSERT_TRUE(pid);
    EXPECT_EQ(test::readFile(dir_ / "ready.auth"), "/health none");  // the health check carries no key
    ::kill(*pid, SIGSTOP);
    ASSERT_TRUE(test::waitFor([&] {
        const auto stat = platform::ProcessTable::stat(*pid);
        return stat && (stat->state == 'T' || stat->state == 't');
    }));
    std::filesystem::remove(dir_ / "ready.pid");
    const int second = server->ensureRunning(modelWith(false), "/models/ready.gguf");
    EXPECT_NE(second, first);
    EXPECT_EQ(picks_.load(), 2);
    EXPECT_TRUE(test::waitFor([&] { return test::processGone(*pid); }));  // SIGCONT let it act on SIGTERM
}

TEST_F(StandInTest, ConcurrentReusesCheckThePortAtTheSameTime) {
    test::CheckMeeting meeting(2);
    auto server = make(Clock::real(), meeting.check());
    const int port = server->ensureRunning(modelWith(false), "/models/ready.gguf");
    auto other = Task<int>::spawn([&] { return server->ensureRunning(modelWith(false), "/models/ready.gguf"); });
    EXPECT_EQ(server->ensureRunning(modelWith(false), "/models/ready.gguf"), port);
    EXPECT_EQ(other.get(), port);
    EXPECT_EQ(meeting.met(), 2);
    EXPECT_EQ(picks_.load(), 1);
}

TEST_F(StandInTest, StopCancelsAStartThatOthersWaitFor) {
    auto server = make();
    auto waiting = Task<void>::spawn([&] { server->ensureRunning(modelWith(false), "/models/silent.gguf"); });
    const auto pid = pidOf("silent");
    ASSERT_TRUE(pid);
    server->stop();
    EXPECT_THROW(waiting.get(), CancellationError);
    EXPECT_FALSE(server->isRunning());
    EXPECT_TRUE(test::waitFor([&] { return test::processGone(*pid); }));
}

TEST_F(StandInTest, AnotherModelReplacesAStartInProgress) {
    auto server = make();
    auto waiting = Task<void>::spawn([&] { server->ensureRunning(modelWith(false), "/models/silent.gguf"); });
    const auto silentPid = pidOf("silent");
    ASSERT_TRUE(silentPid);
    const int port = server->ensureRunning(modelWith(false), "/models/ready.gguf");
    EXPECT_THROW(waiting.get(), CancellationError);
    EXPECT_TRUE(server->isRunning());
    EXPECT_EQ(server->ensureRunning(modelWith(false), "/models/ready.gguf"), port);
    EXPECT_TRUE(test::waitFor([&] { return test::processGone(*silentPid); }));
}

TEST_F(StandInTest, ReleasingTheManagerEndsItsServer) {
    auto server = make();
    server->ensureRunning(modelWith(false), "/models/ready.gguf");
    const auto pid = pidOf("ready");
    ASSERT_TRUE(pid);
    server.reset();
    EXPECT_TRUE(test::waitFor([&] { return test::processGone(*pid); }));
}

// Starts and idle stops in virtual time: one idle minute is 10 virtual seconds.
class VirtualStandInTest : public StandInTest {
protected:
    void SetUp() override { server_ = make(clock_); }

    // Time moves only once the stand-in runs, so that its own start-up never counts against the deadline.
    std::string start(const std::string& name) {
        auto task = Task<std::string>::spawn(
            [&] { return keyOf([&] { server_->ensureRunning(modelWith(false), "/models/" + name + ".gguf"); }); });
        EXPECT_TRUE(pidOf(name));
        return test::finishInVirtualTime(task, clock_, 100ms);
    }

    ManualClock clock_;
    std::unique_ptr<LocalLlmServer> server_;
};

TEST_F(VirtualStandInTest, IdleStopComesOneIdleMinuteAfterTheLastEnd) {
    ASSERT_EQ(start("ready"), "no error");
    minutes_ = 0;  // counts as one minute
    server_->begin();
    server_->touch();
    EXPECT_EQ(clock_.sleeperCount(), 0u);  // a request in flight holds the countdown off
    clock_.advance(1h);
    EXPECT_TRUE(server_->isRunning());

    server_->end();
    ASSERT_TRUE(test::waitFor([&] { return clock_.sleeperCount() == 1; }));  // the countdown waits
    clock_.advance(9s);
    EXPECT_TRUE(server_->isRunning());
    clock_.advance(1s);
    EXPECT_TRUE(test::waitFor([&] { return !server_->isRunning(); }));
}

TEST_F(VirtualStandInTest, EachExtraEndRestartsTheCountdown) {
    ASSERT_EQ(start("ready"), "no error");
    minutes_ = 2;
    server_->end();
    ASSERT_TRUE(test::waitFor([&] { return clock_.sleeperCount() == 1; }));  // the countdown waits
    clock_.advance(15s);
    server_->end();  // without a begin: nothing in flight, the countdown starts again
    clock_.advance(15s);
    EXPECT_TRUE(server_->isRunning());
    EXPECT_FALSE(server_->busy());
    clock_.advance(5s);
    EXPECT_TRUE(test::waitFor([&] { return !server_->isRunning(); }));
}

TEST_F(VirtualStandInTest, NegativeIdleMinutesNeverStop) {
    ASSERT_EQ(start("ready"), "no error");
    server_->end();
    server_->touch();
    EXPECT_EQ(clock_.sleeperCount(), 0u);
    clock_.advance(1000h);
    EXPECT_TRUE(server_->isRunning());
}

TEST_F(VirtualStandInTest, ServerThatKeepsLoadingTimesOut) {
    auto task = Task<std::string>::spawn(
        [&] { return keyOf([&] { server_->ensureRunning(modelWith(false), "/models/loading.gguf"); }); });
    EXPECT_TRUE(pidOf("loading"));  // listening; time has not moved yet
    const auto started = clock_.now();
    EXPECT_EQ(test::finishInVirtualTime(task, clock_, 250ms), "err.localStartTimeout");
    EXPECT_GE(clock_.now() - started, LocalLlmServer::readyLimit);
    EXPECT_EQ(test::readFile(dir_ / "loading.auth"), "/health none");  // it was asked, and answered 503
    EXPECT_FALSE(server_->isRunning());
}

// A start whose first caller stopped waiting, and which then fails while its process still runs (a model that
// loads past the deadline): the failure reaches the next caller once, and the call after it starts again.
TEST_F(VirtualStandInTest, AFailedStartIsReportedOnceAndNeverSticks) {
    // A false alarm of GCC 12 at -Og inside std::stop_source's constructor.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
    std::stop_source leaving;
#pragma GCC diagnostic pop
    auto left = Task<void>::spawn(
        [&] { server_->ensureRunning(modelWith(false), "/models/loading.gguf", leaving.get_token()); });
    EXPECT_TRUE(pidOf("loading"));
    leaving.request_stop();
    EXPECT_THROW(left.get(), CancellationError);

    auto waiting = Task<std::string>::spawn(
        [&] { return keyOf([&] { server_->ensureRunning(modelWith(false), "/models/loading.gguf"); }); });
    EXPECT_EQ(test::finishInVirtualTime(waiting, clock_, 250ms), "err.localStartTimeout");
    EXPECT_EQ(picks_.load(), 1);

    std::filesystem::remove(dir_ / "loading.pid");
    auto again = Task<void>::spawn([&] { server_->ensureRunning(modelWith(false), "/models/loading.gguf"); });
    EXPECT_TRUE(pidOf("loading")) << "a new start";
    EXPECT_EQ(picks_.load(), 2);
    server_->stop();
    EXPECT_THROW(again.get(), CancellationError);
}

// A start that fails while nobody waits for it (its only caller left) ends its process, and the next request
// starts afresh instead of meeting that old failure; the one after reuses the new server.
TEST_F(VirtualStandInTest, ARequestAfterAFailedStartThatNobodyAwaitedStartsAfresh) {
    // A false alarm of GCC 12 at -Og inside std::stop_source's constructor.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
    std::stop_source leaving;
#pragma GCC diagnostic pop
    auto left =
        Task<void>::spawn([&] { server_->ensureRunning(modelWith(false), "/models/flaky.gguf", leaving.get_token()); });
    const auto first = pidOf("flaky");
    ASSERT_TRUE(first);
    leaving.request_stop();
    EXPECT_THROW(left.get(), CancellationError);
    EXPECT_TRUE(test::waitFor([&] {
        if (clock_.sleeperCount() > 0) clock_.advance(250ms);
        return !server_->isRunning();
    })) << "the failed start still runs";
    EXPECT_TRUE(test::waitFor([&] { return test::processGone(*first); }));

    std::filesystem::remove(dir_ / "flaky.pid");
    EXPECT_EQ(start("flaky"), "no error");
    EXPECT_EQ(start("flaky"), "no error");
    EXPECT_EQ(picks_.load(), 2);
}

TEST_F(VirtualStandInTest, ServerThatNeverListensTimesOut) {
    const auto started = clock_.now();
    EXPECT_EQ(start("silent"), "err.localStartTimeout");
    EXPECT_GE(clock_.now() - started, LocalLlmServer::readyLimit);
    EXPECT_EQ(picks_.load(), 1);
}

}  // namespace
}  // namespace tolvex
