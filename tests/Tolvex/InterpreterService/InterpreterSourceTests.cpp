/*
 * Checks how an interpreter run reacts when its helper process reports an event or dies, and when
 * the sound source changes under way. A test starts a run on a fake helper and microphone, feeds
 * sound with hear, raises helper events with tapEvent, lets time go by with pass, and then reads
 * the service's status, message and phrase queue. The role decides the outcome: on the source
 * "system" the helper captures, so losing it can end the run, while beside a microphone it only
 * plays and the run goes on. A started helper is appended to taps, so the list's size shows how
 * often one was replaced.
 */
#include <atomic>
#include <csignal>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Tolvex/InterpreterService/InterpreterFixture.hpp"
#include "support/ProcessWatch.hpp"

namespace tolvex::test {

namespace {

using Service = InterpreterService;
using Event = OutsoundTap::Event;
using Reason = platform::Process::Reason;

OutsoundTap::Exited exitedWith(int code) { return {{Reason::exit, code}}; }
OutsoundTap::Exited killedBy(int signal) { return {{Reason::uncaughtSignal, signal}}; }

class InterpreterSource : public InterpreterFixture {};

// The same event has two outcomes. While the helper captures, an error or a non-zero exit ends the
// run with the capture message; while it only plays, the run keeps listening and the message
// speaks of the voice output. Exit code 0 ends neither the run nor shows a message, even for a
// capturing helper.
TEST_F(InterpreterSource, TheHelpersEventsEndOrKeepTheRunByItsRole) {
    struct Row {
        std::string what;
        std::string source;  // "system": the helper captures; a microphone: it only plays
        Event event;
        Service::Status status;
        // A function and not a string, so the text is looked up when the row is compared, after
        // its service has been built.
        std::function<std::optional<std::string>()> message;
        // An error event beside a microphone leaves the helper in place; an exit leaves none,
        // whatever its code, because the process itself is gone.
        bool tapLeft;
    };
    const auto none = [] { return std::optional<std::string>(); };
    const std::vector<Row> rows{
        {"an error while capturing", "system", OutsoundTap::Error{"no monitor"}, Service::Status::error,
         [&] {
             return text("interp.outsoundFailed", {{"error", "no monitor"}});
         },
         false},
        {"an error while playing only", "mic:default", OutsoundTap::Error{"no sink"}, Service::Status::listening,
         [&] {
             return text("interp.voiceOutputFailed", {{"error", "no sink"}});
         },
         true},
        {"an orderly end", "system", exitedWith(0), Service::Status::listening, none, false},
        {"a crash while capturing", "system", exitedWith(6), Service::Status::error,
         [&] {
             return text("interp.outsoundFailed", {{"error", "exit 6"}});
         },
         false},
        {"a crash while playing only", "mic:default", exitedWith(6), Service::Status::listening,
         [&] {
             return text("interp.voiceOutputFailed", {{"error", "exit 6"}});
         },
         false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        build({{"interpreterTtsEnabled", true}});
        startRun(row.source);
        // Voice output is on without a downloaded voice, so the start itself may leave a notice as
        // the message. It is cleared here, or the row that expects no message would see that
        // notice.
        service->message.set(std::nullopt);
        tapEvent(row.event);
        EXPECT_EQ(service->status(), row.status);
        EXPECT_EQ(service->message(), row.message());
        EXPECT_EQ(service->tap() != nullptr, row.tapLeft);
        EXPECT_EQ(service->running(), row.status == Service::Status::listening);
    }
}

// An announcement through willSpeak changes what the event does with sound already heard: it is
// kept and queued when announced, and thrown away when not.
TEST_F(InterpreterSource, ASpeakingEventWithAMicrophoneDropsWhatWasHeardUnlessATranslationWasAnnounced) {
    struct Row {
        bool announced;
        // Before the event one phrase is queued and another is still open. Announced, the open one
        // is closed and joins the queue, 1 + 1 = 2; unannounced, both are dropped, 0.
        std::size_t queued;  // phrases waiting for recognition after the event
    };
    for (const auto& row : {Row{true, 2}, Row{false, 0}}) {
        SCOPED_TRACE(row.announced);
        build();
        startRun("mic:default");
        // The silence closes the first tone into a queued phrase, and the second tone stays open
        // in the segmenter. Both places where heard sound can wait are thus filled before the
        // event.
        hear(toneOf(16000), true);
        hear(silenceOf(16000), true);
        hear(toneOf(16000), true);
        ASSERT_EQ(service->intake().queue().size(), 1u);
        // The announcement itself keeps the open phrase and starts its pump, on a worker that may run before or
        // after the event.
        const auto pumps = service->asrPumps.load();
        if (row.announced) service->speech().willSpeak();
        tapEvent(OutsoundTap::Speaking{true});
        EXPECT_EQ(service->intake().queue().size(), row.queued);
        EXPECT_FALSE(service->intake().segmenter().current());
        // The pump runs on a worker of its own: it may begin after the event has settled.
        if (row.announced) {
            EXPECT_TRUE(test::waitFor([&] { return service->asrPumps.load() > pumps; }));
        }
        tapEvent(OutsoundTap::Speaking{false});
        pass(1300ms);  // the room's echo of the voice
        hear(toneOf(16000), true);
        ASSERT_TRUE(service->intake().segmenter().current());
        // No willSpeak comes before this second event, so it must drop the open phrase in both
        // rows. A leftover announcement from the first round would queue it instead.
        tapEvent(OutsoundTap::Speaking{true});
        EXPECT_EQ(service->intake().queue().size(), 0u) << "the end of speaking forgets the announcement";
    }
}

TEST_F(InterpreterSource, AHelperThatLostItsOutputRestartsTenTimesAMinuteAndThenEndsTheRun) {
    startRun();
    for (int restart = 1; restart <= 10; ++restart) {
        SCOPED_TRACE(restart);
        tapEvent(exitedWith(3));
        EXPECT_FALSE(service->tap());
        pass(250ms);
        // At restart n the list still holds the first helper and n - 1 successors, so n in all.
        // 250 ms is short of the pause, and the further 100 ms reach 350 ms and add one more.
        EXPECT_EQ(taps.size(), static_cast<std::size_t>(restart)) << "before 0.3 s";
        pass(100ms);
        ASSERT_EQ(taps.size(), static_cast<std::size_t>(restart + 1));
        EXPECT_TRUE(tap().capture);
        EXPECT_EQ(service->tap(), taps.back());
    }
    // The eleventh loss within the minute finds the allowance spent: the ten restarts took about
    // 10 x 350 ms = 3.5 s.
    tapEvent(exitedWith(3));
    EXPECT_EQ(service->status(), Service::Status::error);
    EXPECT_EQ(service->message(), text("interp.outsoundFailed", {{"error", text("err.inputKeepsChanging")}}));
    // Well beyond the restart pause, so a restart still pending would show up as a twelfth helper.
    pass(1s);
    EXPECT_EQ(taps.size(), 11u);
}

// A killed helper may have left other sound lowered: a new one replaces it at once, in the same role and told to
// duck again, within the same ten a minute; the end of the run, or of the voice, then names the signal.
TEST_F(InterpreterSource, AKilledHelperIsReplacedAtOnceTenTimesAMinuteAndThenNamedByItsSignal) {
    struct Row {
        std::string source;
        int signal;
        Service::Status status;  // after the eleventh
        std::string message;     // its key, with the signal's name as "error"
        std::string death;
    };
    for (const auto& row :
         {Row{"system", SIGKILL, Service::Status::error, "interp.outsoundFailed", "ended by SIGKILL"},
          Row{"mic:default", SIGQUIT, Service::Status::listening, "interp.voiceOutputFailed", "ended by SIGQUIT"}}) {
        SCOPED_TRACE(row.source);
        build({{"interpreterTtsEnabled", true}});
        startRun(row.source);
        // Cleared once before the loop, so the checks inside prove that a replacement adds no
        // message of its own.
        service->message.set(std::nullopt);
        const bool capture = row.source == "system";
        for (std::size_t restart = 1; restart <= 10; ++restart) {
            SCOPED_TRACE(restart);
            tapEvent(killedBy(row.signal));
            // Nothing lets time pass between the kill and this check, unlike the restart after
            // exit code 3, which waits first.
            ASSERT_EQ(taps.size(), restart + 1) << "a successor at once";
            EXPECT_EQ(tap().capture, capture);
            EXPECT_EQ(service->tap(), taps.back());
            // Exactly one duck order must have reached the successor. A new process knows nothing
            // of what its forerunner was told, so the order has to be given again.
            EXPECT_EQ(tap().ducks, (std::vector<std::pair<bool, double>>{{true, 0.2}}));
            EXPECT_EQ(service->status(), Service::Status::listening);
            EXPECT_EQ(service->message(), std::nullopt);
        }
        // The eleventh kill is past the allowance. It ends the run when the helper captured;
        // beside a microphone only the voice is lost and the status stays listening.
        tapEvent(killedBy(row.signal));
        EXPECT_EQ(service->status(), row.status);
        EXPECT_EQ(service->message(), text(row.message, {{"error", row.death}}));
        pass(1s);
        EXPECT_EQ(taps.size(), 11u);
        EXPECT_FALSE(service->tap());
    }
}

TEST_F(InterpreterSource, EventsOfAReplacedHelperAreIgnored) {
    startRun();
    // Taken before the second start, because taps.back() then means the successor. The late events
    // go straight to the old helper's callback.
    auto replaced = taps.back();
    service->start();
    settle();
    ASSERT_EQ(taps.size(), 2u);
    replaced->events(OutsoundTap::Error{"late"});
    // Coming from the current helper, either of these events would end a capturing run.
    replaced->events(exitedWith(6));
    settle();
    EXPECT_EQ(service->status(), Service::Status::listening);
    EXPECT_EQ(service->tap(), taps.back());
}

TEST_F(InterpreterSource, ARestartThatWakesAfterASwitchToAMicrophoneDoesNothing) {
    startRun();
    // The exit leaves a restart waiting, and the switch comes before its 0.3 s are over.
    tapEvent(exitedWith(3));
    service->setSource("mic:default");
    pass(1s);
    EXPECT_EQ(service->source(), "mic:default");
    EXPECT_TRUE(service->micRunning());
    // The first helper and the play-only one of the switch. A restart that ignored the switch
    // would have added a third, capturing one.
    ASSERT_EQ(taps.size(), 2u);
    EXPECT_FALSE(tap().capture);
}

// While idle a choice is only stored and no helper starts. During a run the switch swaps the input
// but keeps the run counter, and choosing the current source once more counts as a new run.
TEST_F(InterpreterSource, ChoosingASourceStoresItWhileIdleAndTakesEffectAtOnceWhileListening) {
    service->setSource("mic:default");
    settle();
    EXPECT_EQ(service->source(), "mic:default");
    EXPECT_EQ(config()["interpreterSource"], "mic:default");
    EXPECT_EQ(service->status(), Service::Status::idle);
    EXPECT_TRUE(taps.empty());

    startRun("system");
    const auto run = service->session();
    // No silence follows, so the phrase is still open when the source changes; the switch has to
    // close it into the queue for the check below to find one.
    hear(toneOf(16000));
    service->setSource("mic:default");
    settle();
    EXPECT_EQ(service->session(), run) << "a switch keeps the run";
    EXPECT_EQ(service->intake().queue().size(), 1u) << "the phrase heard so far is kept";
    EXPECT_TRUE(service->micRunning());
    EXPECT_FALSE(taps[0]->running);
    EXPECT_FALSE(tap().capture);

    service->setSource("mic:default");
    settle();
    EXPECT_EQ(service->session(), run + 1) << "the same source again starts the run again";
    EXPECT_EQ(service->status(), Service::Status::listening);
}

TEST_F(InterpreterSource, OfTwoQuickSwitchesTheFirstStopsAfterItsPermissionWait) {
    startRun("system");
    // Without standing permission the service has to ask, which gives the test a place to hold
    // both switches.
    allowed = false;
    std::promise<void> answer;
    const std::shared_future<void> answered = answer.get_future().share();
    std::atomic<int> asked = 0;
    // The request blocks until the promise is fulfilled further down by the test's own thread, so
    // it has to run on another one. That is why the counter is atomic, and the shared future lets
    // one answer release both requests.
    service->capture().microphonePermission.request = [&asked, answered] {
        ++asked;
        answered.wait();
        return true;
    };
    service->setSource("mic:one");
    runUntil([&] { return asked == 1; });
    service->setSource("mic:two");
    runUntil([&] { return asked == 2; });
    answer.set_value();
    runUntil([&] { return service->micRunning(); });
    settle();
    // Both requests were granted, yet one device was opened. The first switch must look again,
    // after its wait, whether it is still the current one.
    ASSERT_EQ(mic->devices.size(), 1u);
    EXPECT_EQ(mic->devices[0], "two");
    EXPECT_EQ(service->source(), "mic:two");
    EXPECT_EQ(service->status(), Service::Status::listening);
}

TEST_F(InterpreterSource, ARefusedMicrophoneEndsTheRunOnASwitch) {
    startRun("system");
    // Not allowed yet and refused when asked: the service asks once and must not touch the
    // microphone after the refusal.
    allowed = granted = false;
    service->setSource("mic:three");
    settle();
    EXPECT_EQ(permissionRequests, 1);
    EXPECT_EQ(service->status(), Service::Status::error);
    EXPECT_EQ(service->message(), text("voice.noMicrophone"));
    EXPECT_EQ(mic->startCount(), 0);
}

// A microphone start that returns after its source moved on must leave no microphone open, nor feed the intake.
TEST_F(InterpreterSource, AMicrophoneStartOvertakenByAnotherSourceLeavesTheMicrophoneClosed) {
    // The microphone start is overtaken once as a switch during a run and once as the first start
    // of a run.
    for (const bool whileListening : {false, true}) {
        SCOPED_TRACE(whileListening);
        build();
        if (whileListening) startRun("system");
        mic->holdStarts();
        if (whileListening)
            service->setSource("mic:default");
        else
            service->start("mic:default", "en", "ru");
        // Waits until the start is really held inside the microphone. A change of source before
        // that would not overtake anything.
        runUntil([&] { return mic->heldCount() == 1; });
        service->setSource("system");
        settle();
        // Only now does the held start return, with "system" already the source, so whoever waited
        // for it has to close the microphone again.
        mic->release();
        settle();
        EXPECT_EQ(service->status(), Service::Status::listening);
        EXPECT_EQ(service->source(), "system");
        EXPECT_FALSE(mic->running());
        EXPECT_FALSE(service->micRunning());
        EXPECT_TRUE(tap().capture);
        // The sample counter shows whether a block was taken in. The block is sent as microphone
        // sound, and the count must not move although the run is listening.
        const auto heard = service->intake().samples();
        hear(toneOf(3200), true);
        EXPECT_EQ(service->intake().samples(), heard) << "a microphone block reached the intake";
    }
}

}  // namespace
}  // namespace tolvex::test
