/*
 * Drives a TranslationSession step by step, with a hand-drained main queue, a manual clock and an
 * engine whose requests can be held at a gate. A started job calls the engine away from the test's
 * thread and posts its progress report and its outcome to the queue. The test waits for the
 * expected number of posts, drains them and reads the session. Steps of a job that was replaced or
 * cancelled still arrive but must change nothing.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "Concurrency/DroppedTasks.hpp"
#include "Concurrency/ManualMainQueue.hpp"
#include "Localization/ModelError.hpp"
#include "State/TranslationSession.hpp"
#include "TolvexCore/TextEngine/AssistEngineFixture.hpp"

namespace tolvex::test {
namespace {

using namespace std::chrono_literals;

// A main queue drained by hand that counts what was posted, so a test can wait for a job's last step to cross.
class CountingQueue final : public MainQueue {
public:
    void post(std::function<void()> job) override {
        // Queued before it is counted. In the other order a waiting test could see the count,
        // drain, and miss the job that was about to arrive.
        queue.post(std::move(job));
        const std::lock_guard held(mutex);
        ++posted;
        grew.notify_all();
    }
    // Waits until `count` jobs have been posted in all, then runs everything queued.
    void drainAfter(std::size_t count) {
        std::unique_lock held(mutex);
        // The count runs from the queue's creation, not from the last drain: after drainAfter(2),
        // one more post is awaited with drainAfter(3). A timeout leaves only this helper, so
        // nothing is drained and the test carries on to its own checks.
        ASSERT_TRUE(grew.wait_for(held, 10s, [&] { return posted >= count; })) << posted << " of " << count;
        // Released before the jobs run, because a job that posts again would take this same mutex
        // and block forever.
        held.unlock();
        queue.drain();
    }
    // For moments when no particular number of posts is due.
    void drain() { queue.drain(); }

private:
    ManualMainQueue queue;
    std::mutex mutex;
    std::condition_variable grew;
    std::size_t posted = 0;
};

// The translator's engine: answers a translation with "to:" and its text after the scripted client lets it through
// (its gate, its queued failures), keeps the last progress handler, and with `stubborn` goes on past a cancel as an
// engine that is already waiting for its server's answer does.
class Engine final : public ModelClient {
public:
    explicit Engine(ScriptedModelClient& scripted) : scripted(scripted) {}

    // The scripted client decides when the call ends and whether it throws, and its reply text is
    // ignored. The answer comes from the request, "eins" giving "to:eins", so a test can tell
    // which job's answer was applied.
    std::string translate(const TranslationRequest& request, const ProgressHandler& onProgress,
                          const DeltaHandler& onDelta, std::stop_token stop) override {
        {
            // Held only for the assignment. The call below may wait at the gate, and a second
            // translation would otherwise hang on this mutex and never get there.
            const std::lock_guard held(mutex);
            lastProgress = onProgress;
        }
        // A default stop_token never reports a stop, so a stubborn call runs to its answer or
        // failure even after the session has cancelled it.
        scripted.translate(request, onProgress, onDelta, stubborn ? std::stop_token() : stop);
        return "to:" + request.text;
    }
    // Corrections come through here and return the scripted reply as it is. The real stop token is
    // passed on whatever `stubborn` says.
    std::string chatCompletion(const std::string& system, const std::string& user, const DeltaHandler& onDelta,
                               std::optional<int> maxTokens, double temperature, RequestPriority priority,
                               std::stop_token stop) override {
        return scripted.chatCompletion(system, user, onDelta, maxTokens, temperature, priority, stop);
    }
    ConnectionResult testConnection(const std::optional<std::string>& url, const std::optional<std::string>& apiKey,
                                    std::stop_token stop) override {
        return scripted.testConnection(url, apiKey, stop);
    }
    ModelList models(const std::optional<std::string>& url, const std::optional<std::string>& apiKey,
                     std::stop_token stop) override {
        return scripted.models(url, apiKey, stop);
    }
    // Reports as the engine's own thread would, at a moment the test picks.
    void reportLate(ChunkProgress progress) {
        const std::lock_guard held(mutex);
        // Needs an earlier translate() call, since an empty handler would throw. It runs on the
        // caller's thread with the mutex held, so the handler must not lead back into translate().
        lastProgress(progress);
    }

    ScriptedModelClient& scripted;
    // Atomic because the test's thread writes it and a job's thread reads it.
    std::atomic<bool> stubborn = false;

private:
    std::mutex mutex;
    ProgressHandler lastProgress;
};

class TranslationSessionTest : public AssistEngineTest {
protected:
    TranslationSessionTest() {
        // The string argument is ignored, so whichever client the translator asks for, it gets
        // this engine.
        translator.setClientOverride([this](const std::string&) -> ModelClient* { return &engine; });
        QObject::connect(session.get(), &TranslationSession::changed, [this] {
            ++changes;
            // `changed` does not say what changed, so a report is recorded only when the progress
            // is present and differs from the one last seen. Otherwise a change of result or
            // running state would record it twice.
            if (session->progress() && session->progress() != lastReport)
                reports.push_back({*session->progress(), session->isRunning()});
            // Updated when the progress is cleared as well, so an equal report from a later job is
            // recorded again.
            lastReport = session->progress();
        });
    }

    static TranslationRequest request(std::string text) { return {std::move(text), "de", "auto"}; }
    // Holds every request at the gate until release().
    void hold() { client.closeGate(); }
    // Returns once that many requests stand at the gate, so a cancel or a second start that
    // follows is sure to meet a job already inside the engine.
    void waitHeld(std::size_t count) { ASSERT_TRUE(client.waitForWaiting(count)); }
    void release() { client.openGate(); }

    // Members are destroyed in reverse order, so the session goes first, while the queue and the
    // engine it uses still exist.
    Engine engine{client};
    std::shared_ptr<CountingQueue> queue = std::make_shared<CountingQueue>();
    std::unique_ptr<TranslationSession> session = std::make_unique<TranslationSession>(translator, queue, clock);
    int changes = 0;
    std::optional<ChunkProgress> lastReport;
    std::vector<std::pair<ChunkProgress, bool>> reports;  // each report seen, and whether the job ran then
};

// The defaults describe a session at rest. Generation counts each accepted start and each cancel,
// so one start followed by two cancels gives 3.
struct Expected {
    std::string result;
    std::optional<std::string> error;
    bool running = false;
    bool hasProgress = false;
    // In seconds. Empty after a failure or a cancelled job, and 0.0 for a success during which the
    // manual clock did not move.
    std::optional<double> took;
    std::int64_t generation = 0;
};

struct SessionCase {
    const char* name;
    std::function<void(TranslationSessionTest&)> act;
    Expected expected;
};

// Makes the fixture usable as an ordinary local object: the empty TestBody fills in GoogleTest's
// pure virtual function, and the using lines open the protected members to the case lambdas.
class TranslationSessionCases : public TranslationSessionTest {
public:
    void TestBody() override {}
    using TranslationSessionTest::client;
    using TranslationSessionTest::clock;
    using TranslationSessionTest::engine;
    using TranslationSessionTest::hold;
    using TranslationSessionTest::queue;
    using TranslationSessionTest::release;
    using TranslationSessionTest::request;
    using TranslationSessionTest::session;
    using TranslationSessionTest::waitHeld;
};

TEST(TranslationSession, EdgeCases) {
    using T = TranslationSessionCases;
    // The cast is valid because the loop below creates each fixture as a T.
    const auto self = [](TranslationSessionTest& test) -> T& { return static_cast<T&>(test); };
    const SessionCase cases[] = {
        {"a blank text changes nothing, even while a job runs",
         [&](TranslationSessionTest& test) {
             T& t = self(test);
             t.hold();
             t.session->translate(T::request("eins"));
             t.waitHeld(1);
             // Blank includes the ideographic space U+3000. Neither blank call may cancel the job
             // at the gate or raise the generation, which stays at 1.
             t.session->translate(T::request(" \n\t\u3000"));
             t.session->fixGrammar("  \n", std::nullopt);
             t.release();
             // A successful job posts twice, its report and its answer. A failing one posts only
             // its outcome, so those cases wait for 1.
             t.queue->drainAfter(2);
         },
         {"to:eins", std::nullopt, false, false, 0.0, 1}},
        {"of two quick starts only the second is applied, the first's late report and answer drop out",
         [&](TranslationSessionTest& test) {
             T& t = self(test);
             // Lets the replaced first job finish and post, so the test really has stale steps to
             // drop.
             t.engine.stubborn = true;
             t.hold();
             t.session->translate(T::request("first"));
             t.waitHeld(1);
             t.session->translate(T::request("second"));
             t.waitHeld(2);
             EXPECT_TRUE(t.session->result().empty());
             t.release();
             // Two jobs with two posts each. All four are waited for, so the stale pair has
             // certainly been drained before the checks.
             t.queue->drainAfter(4);
         },
         {"to:second", std::nullopt, false, false, 0.0, 2}},
        {"cancel with nothing running raises the generation and keeps the last outcome",
         [&](TranslationSessionTest& test) {
             T& t = self(test);
             t.session->translate(T::request("eins"));
             t.queue->drainAfter(2);
             t.session->cancel();
             t.session->cancel();
         },
         {"to:eins", std::nullopt, false, false, 0.0, 3}},
        {"cancelling a running job leaves result and took cleared",
         [&](TranslationSessionTest& test) {
             T& t = self(test);
             t.session->translate(T::request("eins"));
             t.queue->drainAfter(2);
             t.hold();
             t.session->translate(T::request("zwei"));
             t.waitHeld(1);
             // The second start has already cleared "to:eins", and cancelling does not bring it
             // back. Two starts and one cancel make generation 3.
             t.session->cancel();
             t.release();
             t.queue->drain();
         },
         {"", std::nullopt, false, false, std::nullopt, 3}},
        {"an engine that fails after the cancel shows no error",
         [&](TranslationSessionTest& test) {
             T& t = self(test);
             t.engine.stubborn = true;
             // Queued before the start, because the next request takes it.
             t.client.enqueue({ScriptedModelClient::Reply::failure(ModelError("connection lost"))});
             t.hold();
             t.session->translate(T::request("eins"));
             t.waitHeld(1);
             t.session->cancel();
             t.release();
             t.queue->drainAfter(1);
         },
         {"", std::nullopt, false, false, std::nullopt, 2}},
        {"a failure shows the error's message and no time",
         [&](TranslationSessionTest& test) {
             T& t = self(test);
             t.client.enqueue({ScriptedModelClient::Reply::failure(ModelError("Server said no (500)"))});
             t.session->translate(T::request("eins"));
             t.queue->drainAfter(1);
         },
         {"", "Server said no (500)", false, false, std::nullopt, 1}},
        {"took counts the seconds of the clock while the job ran, fractions kept",
         [&](TranslationSessionTest& test) {
             T& t = self(test);
             t.hold();
             t.session->translate(T::request("eins"));
             t.waitHeld(1);
             // Advanced while the job is held, so the whole 1250 ms fall inside its run. The
             // result 1.25 has an exact binary form, so it can be compared with plain equality.
             t.clock.advance(1250ms);
             t.release();
             t.queue->drainAfter(2);
         },
         {"to:eins", std::nullopt, false, false, 1.25, 1}},
        {"a correction gives the model's text",
         [&](TranslationSessionTest& test) {
             T& t = self(test);
             t.client.enqueue({ScriptedModelClient::Reply::answer("Ich habe einen Fehler.")});
             t.session->fixGrammar("Ich habe ein Fehler.", TranslationStyle::formal);
             t.queue->drainAfter(2);
         },
         {"Ich habe einen Fehler.", std::nullopt, false, false, 0.0, 1}},
        {"a report that crosses after its job's answer does not raise the strip again",
         [&](TranslationSessionTest& test) {
             T& t = self(test);
             t.session->translate(T::request("eins"));
             t.queue->drainAfter(2);
             // Posts a third step after the job has ended. It is drained like the others but must
             // not set the progress, which nothing would clear again.
             t.engine.reportLate({1, 2, 50, "eins"});
             t.queue->drainAfter(3);
         },
         {"to:eins", std::nullopt, false, false, 0.0, 1}},
    };
    for (const SessionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case, so generations and post counts start from zero. As a local
        // object it is only constructed and destroyed, and GoogleTest does not call its SetUp or
        // TearDown.
        T test;
        c.act(test);
        const TranslationSession& session = *test.session;
        EXPECT_EQ(session.result(), c.expected.result);
        EXPECT_EQ(session.error(), c.expected.error);
        EXPECT_EQ(session.isRunning(), c.expected.running);
        EXPECT_EQ(session.progress().has_value(), c.expected.hasProgress);
        EXPECT_EQ(session.took(), c.expected.took);
        EXPECT_EQ(session.generation(), c.expected.generation);
    }
}

TEST_F(TranslationSessionTest, RunsTheRequestUnchangedAndShowsEachReportWhileRunning) {
    hold();
    session->translate(request("  Hallo Welt \n"));
    // True before anything is drained, so the start itself sets the state without waiting for the
    // queue.
    EXPECT_TRUE(session->isRunning());
    waitHeld(1);
    release();
    queue->drainAfter(2);
    // Exactly one report, with the surrounding blanks kept and the session still running when it
    // was shown. The answer clears the progress afterwards.
    EXPECT_EQ(reports, (std::vector{std::pair{ChunkProgress{1, 1, 100, "  Hallo Welt \n"}, true}}));
    EXPECT_EQ(session->result(), "to:  Hallo Welt \n");
    EXPECT_FALSE(session->progress());
    ASSERT_EQ(client.calls().size(), 1u);
    EXPECT_EQ(client.calls()[0].translation->text, "  Hallo Welt \n");
    EXPECT_EQ(client.calls()[0].translation->targetLang, "de");
}

TEST_F(TranslationSessionTest, ADestroyedSessionStopsItsJobAndNothingOfItIsAppliedLater) {
    hold();
    session->translate(request("eins"));
    waitHeld(1);
    // Destroyed while the request is held, so the job outlives its session and must not reach back
    // into it.
    session.reset();
    release();
    // The job, handed over when its session went, ends before the engine and the queue it uses go with the test.
    ASSERT_TRUE(droppedTasks::waitForAll(std::chrono::seconds(10)));
    queue->drain();  // a posted step of the gone session finds it gone
    EXPECT_EQ(client.calls().size(), 1u);
}

TEST_F(TranslationSessionTest, TellsObserversOfRealChangesOnly) {
    session->setResult("");
    session->setError(std::nullopt);
    // An empty result and no error are already the starting values, so neither setter may notify.
    EXPECT_EQ(changes, 0);
    session->setResult("swapped");
    EXPECT_EQ(changes, 1);
}

}  // namespace
}  // namespace tolvex::test
