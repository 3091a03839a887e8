// The pool with real whisper-server processes (the tiny random-weight model): a replaced or idle-stopped server's
// process really ends.
#include <gtest/gtest.h>

#include "App/HelperBinaries.hpp"
#include "Concurrency/ManualMainQueue.hpp"
#include "Processes/PortListeners.hpp"
#include "Recognition/WhisperServerPool.hpp"
#include "support/ProcessWatch.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

bool nobodyListens(int port) {
    return test::waitFor([&] { return PortListeners::listeners(port).pids.empty(); });
}

TEST(WhisperServerPoolIntegrationTest, ReplacedAndReleasedServersEnd) {
    HelperBinaries::directory = test::helperDir();
    bool gpu = false;
    WhisperServerPool pool([] { return 0; }, [&] { return gpu; }, WhisperServerPool::defaultFactory, Clock::real(),
                           std::make_shared<ManualMainQueue>());
    const auto binary = test::helperDir() / "whisper-server";
    const auto model = (test::modelsDir() / "ggml-tiny-random.bin").string();
    const auto vad = (test::modelsDir() / "ggml-silero-vad.bin").string();

    auto old = pool.acquire(binary, model, vad);
    const int oldPort = old->start();
    ASSERT_FALSE(PortListeners::listeners(oldPort).pids.empty());

    gpu = true;  // another device: the loaded server is replaced and its process ended
    auto fresh = pool.acquire(binary, model, vad);
    ASSERT_NE(fresh, old);
    EXPECT_TRUE(nobodyListens(oldPort));

    const int port = fresh->start();
    pool.release(fresh);  // idle setting 0: stopped on the last release
    EXPECT_FALSE(pool.isRunning());
    EXPECT_TRUE(nobodyListens(port));
}

}  // namespace
}  // namespace tolvex
