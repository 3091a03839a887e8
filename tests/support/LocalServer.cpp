/*
 * Starts a server program on a port chosen beforehand and polls its health endpoint until it
 * answers 200, the program exits or time runs out. Clients made here connect to that same port,
 * and failure messages end with the tail of the program's log.
 */
#include "support/LocalServer.hpp"

#include <fstream>
#include <sstream>
#include <thread>

#include "support/FreePort.hpp"

namespace tolvex::test {
namespace {

std::vector<std::string> withAddress(std::vector<std::string> arguments, int port) {
    arguments.insert(arguments.end(), {"--host", "127.0.0.1", "--port", std::to_string(port)});
    return arguments;
}

}  // namespace

// Members are initialised in the order of their declaration, so port_ must stay declared before
// process_, whose arguments contain it.
LocalServer::LocalServer(const std::filesystem::path& program, std::vector<std::string> arguments,
                         const std::filesystem::path& logFile)
    : program_(program),
      logFile_(logFile),
      port_(freeLocalPort()),
      process_(program, withAddress(std::move(arguments), port_), {.environment = {}, .output = logFile}) {}

httplib::Client LocalServer::client(std::chrono::seconds readTimeout) const {
    httplib::Client http("127.0.0.1", port_);
    http.set_connection_timeout(std::chrono::seconds(2));
    http.set_read_timeout(readTimeout);
    return http;
}

testing::AssertionResult LocalServer::waitUntilHealthy(std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The deadline is checked between attempts, so a request that hangs can overrun it by up to
    // its own timeouts.
    httplib::Client http = client(std::chrono::seconds(5));
    std::string lastAnswer = "none";
    while (std::chrono::steady_clock::now() < deadline) {
        // Checked before each request, so a server that dies while starting is reported at once
        // with its exit status, not after the whole limit.
        if (!process_.running()) {
            return testing::AssertionFailure()
                   << program_.filename() << " exited with status " << process_.wait() << " before it was ready\n"
                   << logTail();
        }
        // An empty result means no HTTP answer came, such as a refused connection before the
        // server listens; the reason is kept for the timeout message.
        if (const auto result = http.Get("/health")) {
            if (result->status == 200) return testing::AssertionSuccess();
            lastAnswer = "HTTP " + std::to_string(result->status);
        } else {
            lastAnswer = httplib::to_string(result.error());
        }
        // Loading a model takes a while; poll rather than guess how long.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return testing::AssertionFailure() << program_.filename() << " was not healthy within " << limit.count()
                                       << " s (last answer: " << lastAnswer << ")\n"
                                       << logTail();
}

std::string LocalServer::logTail() const {
    constexpr std::size_t tailSize = 4000;
    std::ostringstream text;
    text << std::ifstream(logFile_).rdbuf();
    const std::string log = text.str();
    // A log of 5000 bytes gives "..." and its last 4000; one of exactly 4000 comes back whole.
    return log.size() > tailSize ? "..." + log.substr(log.size() - tailSize) : log;
}

}  // namespace tolvex::test
