/*
 * Runs OutsoundTap against child processes and checks what it hands over: samples from the
 * helper's standard output, events from its standard error, and one final exit. Shell scripts play
 * the helper where bytes, timing or failures must be controlled; the last tests use the real
 * helper with a PulseAudio server. TapRecord collects the callbacks under a lock, and the tests
 * poll it with waitFor, since deliveries come while the test goes on. With FakeOutsound a test
 * ends in a fixed order: stop the tap, close the pipes, then wait for the exit, because the exit
 * is reported after the helper's output has ended.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pulse/volume.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>
#include <variant>

#include "Platform/ProcessInfo.hpp"
#include "SpeechOutput/OutsoundTap.hpp"
#include "SpeechOutput/SpeechPCM.hpp"
#include "SpeechOutput/SpeechWav.hpp"
#include "support/ChildProcess.hpp"
#include "support/ProcessWatch.hpp"
#include "support/PulseAudioFixture.hpp"
#include "support/ScopedDebugEnvironment.hpp"
#include "support/TestPaths.hpp"
#include "support/Tones.hpp"

namespace tolvex {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// What a tap handed to its owner, in order.
class TapRecord {
public:
    // The returned function keeps a pointer to this record, so the record must outlive the tap.
    // The tests declare it before the tap, which makes it the later of the two to be destroyed.
    std::function<void(std::vector<float>)> audio() {
        return [this](std::vector<float> samples) {
            std::lock_guard lock(mutex_);
            blocks_.push_back(std::move(samples));
        };
    }
    std::function<void(const OutsoundTap::Event&)> events() {
        return [this](const OutsoundTap::Event& event) {
            std::lock_guard lock(mutex_);
            events_.push_back(event);
        };
    }
    // Returns a copy made under the lock, so a test can walk through it while more blocks arrive.
    std::vector<std::vector<float>> blocks() {
        std::lock_guard lock(mutex_);
        return blocks_;
    }
    std::vector<OutsoundTap::Event> eventList() {
        std::lock_guard lock(mutex_);
        return events_;
    }
    std::vector<float> samples() {
        // Takes no lock here: blocks() locks the mutex, and locking it twice on one thread is not
        // allowed for std::mutex.
        std::vector<float> all;
        for (const auto& block : blocks()) all.insert(all.end(), block.begin(), block.end());
        return all;
    }
    // Counts the exits instead of noting that one came, so that an end reported twice fails the
    // tests.
    std::size_t exits() {
        const auto list = eventList();
        return static_cast<std::size_t>(std::count_if(list.begin(), list.end(), [](const auto& event) {
            return std::holds_alternative<OutsoundTap::Exited>(event);
        }));
    }

private:
    // Guards both lists below. The callbacks write to them while the test thread reads.
    std::mutex mutex_;
    std::vector<std::vector<float>> blocks_;
    std::vector<OutsoundTap::Event> events_;
};

// An event as text, for comparisons that show what differed.
std::string tapEventText(const OutsoundTap::Event& event) {
    // What is neither Speaking nor Error is taken as Exited; for another kind of event std::get
    // would throw.
    if (const auto* speaking = std::get_if<OutsoundTap::Speaking>(&event))
        return std::string("speaking ") + (speaking->active ? "true" : "false");
    if (const auto* error = std::get_if<OutsoundTap::Error>(&event)) return "error " + error->message;
    return "exited " + std::get<OutsoundTap::Exited>(event).termination.description();
}

std::vector<std::string> tapEventTexts(const std::vector<OutsoundTap::Event>& events) {
    std::vector<std::string> texts;
    for (const auto& event : events) texts.push_back(tapEventText(event));
    return texts;
}

// A stand-in for outsound: it writes down its arguments and environment, passes what the test writes into two
// named pipes on as its standard output and standard error, and writes down the commands it reads. Its folder is
// its TMPDIR, the one variable of the test's choosing that the tap lets through.
class FakeOutsound {
public:
    // The copiers run in the background and hold the tap's output pipes until their named pipes
    // are closed. With --no-capture the script writes eight bytes at once, enough for two samples,
    // which a play-only tap must not deliver. The last line uses exec, so the command reader takes
    // over the process the tap started and a signal reaches it directly.
    FakeOutsound() {
        program_ = folder_ / "outsound";
        // The temporary stream is closed at the end of this statement. That matters because Linux
        // refuses to run a file that is still open for writing.
        std::ofstream(program_) << "#!/bin/sh\n"
                                   "printf '%s\\n' \"$@\" > \"$TMPDIR/arguments\"\n"
                                   "env > \"$TMPDIR/environment\"\n"
                                   "[ \"$1\" = --no-capture ] && printf 'lost sam'\n"
                                   "cat \"$TMPDIR/stderr.fifo\" >&2 &\n"
                                   "[ \"$1\" = --no-capture ] || cat \"$TMPDIR/stdout.fifo\" &\n"
                                   "exec cat > \"$TMPDIR/commands\"\n";
        std::filesystem::permissions(program_, std::filesystem::perms::owner_all);
        ::mkfifo((folder_ / "stdout.fifo").c_str(), 0600);
        ::mkfifo((folder_ / "stderr.fifo").c_str(), 0600);
    }
    // Without this, copiers would stay behind waiting for their pipes when a test stops at a
    // failed ASSERT.
    ~FakeOutsound() { closePipes(); }

    // SECRET must not reach the helper and PULSE_SERVER must; the command test looks for both in
    // the environment the script wrote down.
    OutsoundTap::Environment environment() const {
        return {{"TMPDIR", folder_.path().string()}, {"SECRET", "1"}, {"PULSE_SERVER", "unix:/nowhere"}};
    }
    const std::filesystem::path& program() const { return program_; }
    std::string file(const std::string& name) const { return test::readFile(folder_ / name); }

    void writeOutput(std::string_view bytes) { write(output_, "stdout.fifo", bytes); }
    void writeErrors(std::string_view bytes) { write(errors_, "stderr.fifo", bytes); }

    // Ends the stand-in's copiers, also one still waiting for its pipe to be opened.
    void closePipes() {
        // Opening a pipe for writing releases a copier blocked in its own open, and closing it
        // gives that copier its end of file. With O_NONBLOCK the open fails at once when nobody
        // reads, as for stdout.fifo in play-only mode, where it would otherwise wait forever.
        // Setting the descriptor to -1 lets the destructor call this again without closing a
        // number twice.
        for (const auto& [fd, name] : {std::pair{&output_, "stdout.fifo"}, std::pair{&errors_, "stderr.fifo"}}) {
            if (*fd < 0) *fd = ::open((folder_ / name).c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (*fd >= 0) ::close(*fd);
            *fd = -1;
        }
    }

    // Reads the whole file anew at each call. Parsing does not throw: a line caught half written
    // becomes a discarded value, so the file can be polled while the script is writing.
    std::vector<json> commands() const {
        std::vector<json> lines;
        std::istringstream text(file("commands"));
        for (std::string line; std::getline(text, line);) lines.push_back(json::parse(line, nullptr, false));
        return lines;
    }

private:
    // The descriptor stays open between calls; closing it after each piece would end the copier
    // before the next one. ASSERT_EQ leaves just this function, so a test goes on after a failed
    // write.
    void write(int& fd, const char* name, std::string_view bytes) {
        if (fd < 0) fd = ::open((folder_ / name).c_str(), O_WRONLY | O_CLOEXEC);  // waits for the copier
        ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    test::TempDir folder_;
    std::filesystem::path program_;
    // Negative means not opened yet. The first write opens the pipe.
    int output_ = -1;
    int errors_ = -1;
};

std::string tapSampleBytes(std::initializer_list<float> samples) { return SpeechPCM::bytes(std::vector(samples)); }

TEST(OutsoundTapFake, SamplesSplitAcrossReadsArriveWholeAndInOrder) {
    FakeOutsound fake;
    TapRecord record;
    OutsoundTap tap(fake.program(), true, fake.environment(), record.audio(), record.events());
    // Four samples of four bytes each. Their values have exact binary forms, so they can be
    // compared for equality.
    const auto bytes = tapSampleBytes({1.5f, -2.25f, 3.0f, 0.125f});
    // Six bytes give one sample and keep two; two more complete the second; three give nothing until the fourth.
    for (const auto& [piece, total] : std::vector<std::pair<std::string, std::size_t>>{
             {bytes.substr(0, 6), 1}, {bytes.substr(6, 2), 2}, {bytes.substr(8, 3), 2}, {bytes.substr(11, 5), 4}}) {
        fake.writeOutput(piece);
        // After the third piece 11 bytes have been sent, which is still two whole samples. Nothing
        // new will arrive to wait for, so the loop goes straight on to the last piece.
        if (total == 2 && piece.size() == 3) continue;
        // Waiting before the next write keeps the pieces in separate reads; written back to back,
        // they could arrive as one.
        ASSERT_TRUE(test::waitFor([&] { return record.samples().size() >= total; }));
    }
    EXPECT_EQ(record.samples(), (std::vector<float>{1.5f, -2.25f, 3.0f, 0.125f}));
    // A read that completes no sample must not call the owner with an empty block.
    for (const auto& block : record.blocks()) EXPECT_FALSE(block.empty());
    // printf without arguments prints its format once, so a lone newline means that a capturing
    // tap passes no arguments.
    EXPECT_EQ(fake.file("arguments"), "\n");
    tap.stop();
    // The background copiers still hold the tap's pipes after the stop. Closing the named pipes
    // ends them, and with them the output.
    fake.closePipes();
    ASSERT_TRUE(test::waitFor([&] { return record.exits() == 1; }));
}

TEST(OutsoundTapFake, ErrorLinesBecomeEventsAndTheEndComesLast) {
    FakeOutsound fake;
    TapRecord record;
    OutsoundTap tap(fake.program(), true, fake.environment(), record.audio(), record.events());
    const std::string cyrillic = "ошибка";  // two bytes a letter: a read ends inside one
    // The first piece leaves out the fields, the second has lines that give no event and ends
    // inside the word "speaking", and the third ends inside a letter. The last has an invalid byte
    // and fields of the wrong type.
    const std::vector<std::string> pieces{
        "{\"type\":\"speaking\"}\n{\"type\":\"error\"}\n",
        "{\"type\":\"started\",\"rate\":48000}\nnot json\n[1]\n{\"type\":3}\n{\"type\":\"speak",
        "ing\",\"active\":true}\n{\"type\":\"error\",\"message\":\"" + cyrillic.substr(0, 3),
        cyrillic.substr(3) +
            "\"}\n{\"type\":\"error\",\"message\":\"bad \xff byte\"}\n{\"type\":\"speaking\","
            "\"active\":\"yes\"}\n{\"type\":\"error\",\"message\":7}\n",
    };
    for (const auto& piece : pieces) {
        fake.writeErrors(piece);
        std::this_thread::sleep_for(20ms);  // separate reads, as the helper's writes would come
    }
    tap.stop();
    fake.closePipes();
    ASSERT_TRUE(test::waitFor([&] { return record.exits() == 1; }));
    // A missing "active", or one that is not a boolean, counts as false, and a missing or
    // non-string message becomes "error". The invalid byte FF turns into U+FFFD, and the letter
    // split between two reads is whole again. The script does not catch SIGTERM, so its exit names
    // the signal, while the real helper further down ends with exit 0.
    EXPECT_EQ(tapEventTexts(record.eventList()),
              (std::vector<std::string>{"speaking false", "error error", "speaking true", "error " + cyrillic,
                                        "error bad \xEF\xBF\xBD byte", "speaking false", "error error",
                                        "exited ended by SIGTERM"}));
}

// An error line past the cap costs no more than the cap: it is dropped, said in the debug log, and the line after
// it is read as any other.
TEST(OutsoundTapFake, AnErrorLinePastTheCapIsDroppedAndSaid) {
    // A state folder of its own keeps the debug log to what this test causes.
    test::TempDir state;
    test::ScopedDebugEnvironment debug{{"XDG_STATE_HOME", state.path().string()}, {"TOLVEX_DEBUG", "1"}};
    FakeOutsound fake;
    TapRecord record;
    OutsoundTap tap(fake.program(), true, fake.environment(), record.audio(), record.events());
    // The message alone has 1048577 characters, one more than the cap of 1048576, so the line is
    // too long whatever the JSON around it adds. It is also more than a pipe holds by default, so
    // this write finishes because the tap keeps reading while it drops.
    fake.writeErrors("{\"type\":\"error\",\"message\":\"" + std::string((1 << 20) + 1, 'x') + "\"}\n");
    fake.writeErrors("{\"type\":\"speaking\",\"active\":true}\n");
    // The long line was written first. If it gave an event, that event would come before the
    // speaking one and fail the comparison below.
    ASSERT_TRUE(test::waitFor([&] { return !record.eventList().empty(); }));
    EXPECT_EQ(tapEventTexts(record.eventList()), std::vector<std::string>{"speaking true"});
    const auto log = [&] { return test::readFile(state / "Tolvex" / "debug.log"); };
    // Polled, because the log line need not be on disk when the event arrives.
    EXPECT_TRUE(test::waitFor([&] {
        return log().find("outsound wrote a line longer than 1048576 bytes: dropped") != std::string::npos;
    })) << log();
    tap.stop();
    fake.closePipes();
    ASSERT_TRUE(test::waitFor([&] { return record.exits() == 1; }));
}

// A helper that reads no commands holds neither the caller nor more than the queue's bound: what does not fit is
// dropped and said in the debug log.
TEST(OutsoundTapFake, CommandsForAHelperThatReadsNoneAreBounded) {
    test::TempDir state;
    test::ScopedDebugEnvironment debug{{"XDG_STATE_HOME", state.path().string()}, {"TOLVEX_DEBUG", "1"}};
    test::TempDir folder;
    const auto program = folder / "outsound";
    // exec makes the sleep the very process the tap started. As a child of the shell it could
    // survive the stop and keep the pipes open.
    std::ofstream(program) << "#!/bin/sh\nexec sleep 1000\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    TapRecord record;
    OutsoundTap tap(program, false, {}, record.audio(), record.events());
    const std::vector<float> speech(1 << 20, 0.25f);  // a play line of about 5.6 MB
    const auto began = std::chrono::steady_clock::now();
    // Sixteen lines come to about 89 MB, and none of it is ever read.
    for (int i = 0; i < 16; ++i) tap.play(speech);
    // The limit is generous on purpose. A play that waited for the pipe would not come back at
    // all, as the helper never reads.
    EXPECT_LT(std::chrono::steady_clock::now() - began, 10s) << "queued, never waited for";
    const auto log = [&] { return test::readFile(state / "Tolvex" / "debug.log"); };
    EXPECT_TRUE(test::waitFor([&] { return log().find("outsound reads no commands") != std::string::npos; })) << log();
    tap.stop();
    ASSERT_TRUE(test::waitFor([&] { return record.exits() == 1; }));
}

// The end is reported after the output reached its end: what the helper wrote, and what a descendant still
// holding its pipes writes within the drain limit, comes first.
TEST(OutsoundTapFake, EventsWrittenBeforeTheOutputEndsComeBeforeTheExit) {
    test::TempDir folder;
    const auto program = folder / "ender";
    // The script ends at once with status 3, while its background subshell keeps both pipes open
    // and writes 0.3 s later. The octal bytes 0, 0, 200, 77 are 00 00 80 3F, the little-endian
    // float 1.0.
    std::ofstream(program) << "#!/bin/sh\nprintf '{\"type\":\"speaking\",\"active\":true}\\n' >&2\n"
                              "(sleep 0.3; printf '\\0\\0\\200\\77'; printf '{\"type\":\"error\"}\\n' >&2) &\n"
                              "exit 3\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    TapRecord record;
    OutsoundTap tap(program, true, {}, record.audio(), record.events());
    // Waits for the exit alone. Whatever was written earlier has to be in the record by then, so
    // the checks below do not wait again.
    ASSERT_TRUE(test::waitFor([&] { return record.exits() == 1; }));
    EXPECT_EQ(tapEventTexts(record.eventList()),
              (std::vector<std::string>{"speaking true", "error error", "exited exit 3"}));
    EXPECT_EQ(record.samples(), std::vector<float>{1.0f});
}

TEST(OutsoundTapFake, CommandsGoOutWholeInOrderAndNotAfterTheEnd) {
    FakeOutsound fake;
    TapRecord record;
    OutsoundTap tap(fake.program(), false, fake.environment(), record.audio(), record.events());
    EXPECT_TRUE(tap.isRunning());
    const std::vector<float> speech(100'000, 0.25f);  // larger than a pipe holds
    // Empty speech sends no command: four calls are made here, but three lines are expected, and
    // the first of them is the long speech.
    tap.play({});
    tap.play(speech);
    tap.duck(true, 0.2);
    tap.stopSpeaking();
    // Four threads at once, speech among their commands: every command arrives whole, each thread's in the order
    // it sent them.
    constexpr int threads = 4, perThread = 50;
    {
        // The vector is destroyed at the end of this block, which joins the threads. All commands
        // have been handed to the tap before the count below is awaited.
        std::vector<std::jthread> senders;
        for (int thread = 0; thread < threads; ++thread) {
            senders.emplace_back([&tap, &speech, thread] {
                for (int n = 0; n < perThread; ++n) {
                    // Five of the fifty rounds in each thread, at n = 5, 15, 25, 35 and 45, send
                    // speech before the duck.
                    if (n % 10 == 5) tap.play(speech);
                    // The volume serves as a label and not as a loudness: thread 2 at n = 17 sends
                    // 2017, which the check below takes apart again.
                    tap.duck(n % 2 == 0, thread * 1000 + n);
                }
            });
        }
    }
    // 3 from above, 200 ducks and 20 speeches make 223.
    constexpr std::size_t sent = 3 + threads * perThread + threads * perThread / 10;
    ASSERT_TRUE(test::waitFor([&] { return fake.commands().size() == sent; }));
    const auto commands = fake.commands();
    EXPECT_EQ(commands[0], (json{{"type", "play_pcm"}, {"pcm", SpeechPCM::encode(speech)}}));
    EXPECT_EQ(commands[1], (json{{"type", "duck"}, {"enabled", true}, {"volume", 0.2}}));
    EXPECT_EQ(commands[2], (json{{"type", "stop_speak"}}));
    // The number expected next from each thread. Threads may interleave freely, but within one
    // thread no number may be missing or change places.
    std::vector<int> next(threads, 0);
    for (std::size_t i = 3; i < commands.size(); ++i) {
        // Two lines mixed into each other would not parse, and a discarded value is not an object.
        ASSERT_TRUE(commands[i].is_object()) << "line " << i << " is not whole";
        if (commands[i]["type"] == "play_pcm") {
            EXPECT_EQ(commands[i]["pcm"], SpeechPCM::encode(speech));
            continue;
        }
        const int value = commands[i]["volume"].get<int>();
        const int thread = value / 1000, n = value % 1000;
        EXPECT_EQ(n, next[thread]++) << "thread " << thread;
        EXPECT_EQ(commands[i]["enabled"], n % 2 == 0);
    }

    tap.stop();
    fake.closePipes();
    ASSERT_TRUE(test::waitFor([&] { return record.exits() == 1; }));
    EXPECT_FALSE(tap.isRunning());
    // The stand-in's command reader lives on; the tap writes nothing more to it.
    tap.duck(false, 1);
    tap.play(speech);
    tap.stopSpeaking();
    // That nothing comes cannot be waited for, so a late write gets some time to show up.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(fake.commands().size(), commands.size());
    EXPECT_EQ(fake.file("arguments"), "--no-capture\n");
    // The script did write eight bytes to its standard output, so an empty record means they were
    // not delivered.
    EXPECT_TRUE(record.blocks().empty()) << "play-only: standard output is not read";
    const auto environment = fake.file("environment");
    EXPECT_NE(environment.find("PULSE_SERVER=unix:/nowhere\n"), std::string::npos) << environment;
    EXPECT_EQ(environment.find("SECRET="), std::string::npos) << environment;
    // The calls made after the end must not cause a second exit either.
    EXPECT_EQ(record.exits(), 1u);
}

TEST(OutsoundTapFake, AHelperThatCannotStartFailsTheStartAndCallsNothing) {
    TapRecord record;
    // The constructor itself throws, so the failure reaches the caller as an exception and not as
    // an Error or Exited event.
    EXPECT_THROW(OutsoundTap("/nonexistent/outsound", true, {}, record.audio(), record.events()), std::system_error);
    // Gives a callback from a thread left running the time to arrive before the list is checked.
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(record.eventList().empty());
}

TEST(OutsoundTapProbe, TheToneIsOneQuietSecondOfFloatWav) {
    const auto tone = OutsoundTap::probeTone();
    // A header of 44 bytes and 48000 samples of four bytes each.
    ASSERT_EQ(tone.size(), 192'044u);
    EXPECT_EQ(tone.substr(0, 4), "RIFF");
    test::TempDir folder;
    // The stream is a temporary, so the bytes are flushed and the file is closed before the next
    // line reads it.
    std::ofstream(folder / "tone.wav", std::ios::binary) << tone;
    const auto audio = SpeechWav::read(folder / "tone.wav");
    ASSERT_TRUE(audio);
    EXPECT_EQ(audio->rate, 48000);
    const auto& samples = audio->samples;
    ASSERT_EQ(samples.size(), 48'000u);
    EXPECT_FLOAT_EQ(samples[12], 0.0001f);  // a quarter period of 1 kHz at 48 kHz
    // The single sample above proves the peak at one point; this measures 1 kHz over the whole
    // second.
    EXPECT_NEAR(test::amplitudeAt(samples, 1000, 48000), 0.0001, 1e-6);
}

// Stand-ins for the helper and the player, and what the probe answers with them.
TEST(OutsoundTapProbe, AnswersAbsentOrFalseWithoutARealCapture) {
    test::TempDir folder;
    // Files the probe creates for itself land in this folder, where the loop below looks for
    // leftovers.
    const test::ScopedDebugEnvironment environment({{"TMPDIR", folder.path().string()}});
    const auto script = [&](const std::string& name, const std::string& body) {
        std::ofstream(folder / name) << "#!/bin/sh\n" << body << "\n";
        std::filesystem::permissions(folder / name, std::filesystem::perms::owner_all);
        return folder / name;
    };
    // 64000 zero bytes are 16000 silent samples. The script then stays alive reading its input, so
    // the answer does not come from an early exit.
    const auto zeros = script("zeros", "head -c 64000 /dev/zero; exec cat > /dev/null");
    const auto silent = script("silent", "exec cat > /dev/null");
    const auto player = script("player", "sleep 0.2");
    // Stopped before the probe begins, so that case tests a cancellation that is already there.
    std::stop_source cancelled;
    cancelled.request_stop();
    const struct {
        const char* name;
        std::filesystem::path helper;
        std::filesystem::path player;
        std::stop_token stop;
        // Absent means that the probe could not tell, false that samples came but held no tone. A
        // missing helper or player must therefore give absent and not false.
        std::optional<bool> answer;
    } cases[] = {
        {"only zeros", zeros, player, {}, false},
        {"nothing delivered", silent, player, {}, std::nullopt},
        {"no helper", folder / "missing", player, {}, std::nullopt},
        {"no player", zeros, folder / "no-player", {}, std::nullopt},
        {"cancelled before the tone", zeros, player, cancelled.get_token(), std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OutsoundTap::probePermission(c.helper, c.stop, c.player), c.answer) << c.name;
        // The scripts sit in the same folder, so leftovers are told by their prefix and not by the
        // folder being empty.
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            EXPECT_FALSE(entry.path().filename().string().starts_with("tolvex-probe-")) << c.name;
    }
}

const std::filesystem::path tapOutsound = test::helperDir() / "outsound";

// GoogleTest builds a new object for each test, so each one has its own PulseAudio fixture and its
// own empty folder.
class OutsoundTapReal : public testing::Test {
protected:
    // The volume of the first channel of the stream of the program called `name`; absent without one.
    std::optional<pa_volume_t> volumeOf(const std::string& name) const {
        // pactl gives the volume as an object with one entry per channel, of which the first is
        // read. A stream without an application name counts as having an empty one and is passed
        // over.
        for (const auto& input : pulse_.pactlJson({"list", "sink-inputs"})) {
            if (input["properties"].value("application.name", "") == name)
                return input["volume"].begin().value()["value"].get<pa_volume_t>();
        }
        return std::nullopt;
    }

    test::PulseAudioFixture pulse_;
    test::TempDir folder_;
};

TEST_F(OutsoundTapReal, PlayIsHeardOnTheOutputAndStopEndsItOnce) {
    // The path is the first argument after the script, which sh -c makes available as $0. exec
    // puts parec in the place of the shell, so the child process is the recorder itself.
    test::ChildProcess monitor("sh", {"-c",
                                      "exec parec --device=one.monitor --format=float32le --rate=16000 "
                                      "--channels=1 --latency-msec=20 > \"$0\"",
                                      (folder_ / "monitor.raw").string()});
    // More than 3200 bytes are 0.05 s at 16000 floats a second. The recorder has to be running
    // before the tone, or its beginning would be lost.
    ASSERT_TRUE(test::waitFor([&] { return test::readFile(folder_ / "monitor.raw").size() > 3200; }));
    TapRecord record;
    OutsoundTap tap(tapOutsound, false, platform::ProcessInfo::environment(), record.audio(), record.events());
    tap.play(test::sine(440, 48000, 1.0, 0.4));
    // "speaking false" marks the end of playback, so the recording is read after the tone has been
    // played.
    ASSERT_TRUE(test::waitFor([&] {
        const auto events = tapEventTexts(record.eventList());
        return std::find(events.begin(), events.end(), "speaking false") != events.end();
    })) << testing::PrintToString(tapEventTexts(record.eventList()));
    const auto heard = SpeechPCM::floats(test::readFile(folder_ / "monitor.raw"));
    double loudest = 0;
    // Windows of half a second, moved on by a quarter. Wherever the one-second tone starts, at
    // least one window lies wholly inside it and measures its full amplitude.
    for (std::size_t start = 0; start + 8000 <= heard.size(); start += 4000)
        loudest = std::max(loudest, test::amplitudeAt(std::span(heard).subspan(start, 8000), 440, 16000));
    EXPECT_NEAR(loudest, 0.46, 0.05);  // 0.4 at the helper's gain of 1.15

    tap.stop();
    ASSERT_TRUE(test::waitFor([&] { return record.exits() == 1; }));
    // Leaves time for a second exit to appear, which the exact list below would show.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(tapEventTexts(record.eventList()),
              (std::vector<std::string>{"speaking true", "speaking false", "exited exit 0"}));
    EXPECT_FALSE(tap.isRunning());
}

TEST_F(OutsoundTapReal, DuckLowersAnotherProgramsStream) {
    // Sixty seconds of tone, so that the stream is still playing when its volume is read for the
    // last time.
    std::ofstream(folder_ / "tone.raw", std::ios::binary) << SpeechPCM::bytes(test::sine(1000, 48000, 60, 0.5));
    test::ChildProcess player("pacat", {"--format=float32le", "--rate=48000", "--channels=1", "--device=one",
                                        "--client-name=music", "--latency-msec=50", (folder_ / "tone.raw").string()});
    ASSERT_TRUE(test::waitFor([&] { return volumeOf("music").has_value(); }));
    TapRecord record;
    OutsoundTap tap(tapOutsound, true, platform::ProcessInfo::environment(), record.audio(), record.events());
    // Samples arriving show that the helper is up and capturing before it is told to duck.
    ASSERT_TRUE(test::waitFor([&] { return record.samples().size() > 8000; })) << "the capture does not run";
    tap.duck(true, 0.3);
    // PulseAudio volumes are cubic: a linear 0.3 is about 0.669 of PA_VOLUME_NORM, hence the
    // conversion. An absent stream compares unequal and is polled again.
    EXPECT_TRUE(test::waitFor([&] { return volumeOf("music") == pa_sw_volume_from_linear(0.3); }));
    tap.duck(false, 0.3);
    // The volume returns to full although 0.3 is passed again, so the value has no effect on the
    // end of ducking.
    EXPECT_TRUE(test::waitFor([&] { return volumeOf("music") == PA_VOLUME_NORM; }));
    tap.stop();
    ASSERT_TRUE(test::waitFor([&] { return record.exits() == 1; }));
}

TEST_F(OutsoundTapReal, TheProbeHearsTheToneThroughTheRealHelper) {
    const test::ScopedDebugEnvironment environment({{"TMPDIR", folder_.path().string()}});
    EXPECT_EQ(OutsoundTap::probePermission(tapOutsound), true);
    // Nothing else was put into this folder, so being empty means that the probe removed its own
    // files.
    EXPECT_TRUE(std::filesystem::is_empty(folder_.path()));
}

}  // namespace
}  // namespace tolvex
