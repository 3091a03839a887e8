/*
 * Checks the recorder of demo material: which folders it agrees to empty, what it writes to the
 * timeline and speech files, and how it names, drops, spaces and composes frames. Time comes from
 * a ManualClock, so each stamp is an exact number of milliseconds. The frame tests replace
 * writeFrame with a writer that keeps the images in memory and can be held at a gate. Frames are
 * written in the background, so a test calls finish() before it reads them.
 */
#include <QApplication>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Concurrency/ManualClock.hpp"
#include "SelfCheck/DemoRecorder.hpp"
#include "SpeechOutput/SpeechWav.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string readAll(const fs::path& file) {
    // Binary mode keeps the bytes of a WAV file, and so its size, unchanged.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The temporary stream closes at the end of the statement, so the file is complete before the
// recorder looks at the folder.
void touch(const fs::path& file) { std::ofstream(file) << "x"; }

// A set, because directory_iterator gives entries in no fixed order. Subfolders are named but not
// entered, and a link appears under its own name.
std::set<std::string> names(const fs::path& dir) {
    std::set<std::string> found;
    for (const auto& entry : fs::directory_iterator(dir)) found.insert(entry.path().filename().string());
    return found;
}

// What the recorder printed and whether it made one, for one value of TOLVEX_DEMO_DIR.
struct Made {
    bool recorder = false;
    std::vector<std::string> lines;
};

// Only whether a recorder came back is kept. The recorder itself is a temporary and is gone before
// the clock it was given.
Made make(const std::optional<std::string>& dir) {
    ManualClock clock;
    DebugEnvironment::Values values{{"TOLVEX_SNAPSHOT", "/tmp"}};
    // Without a value the variable stays out of the map altogether, which is a different case from
    // one that is set but refused.
    if (dir) values["TOLVEX_DEMO_DIR"] = *dir;
    Made made;
    made.recorder =
        DemoRecorder::make(values, clock, [&](const std::string& line) { made.lines.push_back(line); }) != nullptr;
    return made;
}

TEST(DemoRecorder, TheRecordingFolderIsEmptiedOnlyOfAnEarlierRunsOutput) {
    const test::TempDir root;
    struct Case {
        const char* name;
        std::function<std::optional<std::string>()> setUp;  // the value; none: unset
        bool made;
        std::set<std::string> left;  // what the folder (or its parent, for a file) holds afterwards
        // Left empty, it skips the listing of the folder.
        fs::path look;
    };
    // Neither this folder nor its parents exist, so the recorder has to create the whole path.
    const fs::path fresh = root / "a/b/fresh";
    const fs::path earlier = root / "earlier";
    const fs::path mixed = root / "mixed";
    const fs::path nested = root / "nested";
    const fs::path linked = root / "linked";
    const fs::path home = root / "home";
    const fs::path file = root / "file";
    const std::vector<Case> cases{
        {"unset", [] { return std::nullopt; }, false, {}, {}},
        {"empty", [] { return std::string(); }, false, {}, {}},
        {"missing", [&] { return fresh.string(); }, true, {}, fresh},
        {"earlier output",
         [&] {
             fs::create_directories(earlier);
             // The seven-digit name is what a frame gets from 1000000 ms on, so matching must not
             // insist on six digits.
             for (const char* name : {"f-000033.png", "f-1000000.png", "speech-012480.wav", "timeline.json"})
                 touch(earlier / name);
             return earlier.string();
         },
         true,
         {},
         earlier},
        {"another file",
         [&] {
             fs::create_directories(mixed);
             // One foreign file refuses the whole folder, and even this frame has to survive. So
             // every entry must be judged before the first is deleted.
             touch(mixed / "f-000033.png");
             touch(mixed / "notes.txt");
             return mixed.string();
         },
         false,
         {"f-000033.png", "notes.txt"},
         mixed},
        {"a subfolder",
         [&] {
             // The name fits a frame but the entry is a folder: the kind of entry counts as well
             // as its name.
             fs::create_directories(nested / "f-000001.png");
             touch(nested / "timeline.json");
             return nested.string();
         },
         false,
         {"f-000001.png", "timeline.json"},
         nested},
        {"a link",
         [&] {
             fs::create_directories(linked);
             touch(root / "precious.png");
             // A link with a frame's name also refuses the folder, and neither the link nor the
             // file it points to may be touched.
             fs::create_symlink(root / "precious.png", linked / "f-000001.png");
             return linked.string();
         },
         false,
         {"f-000001.png"},
         linked},
        {"the home folder",
         [&] {
             fs::create_directories(home / ".config");
             touch(home / ".bashrc");
             return home.string();
         },
         false,
         {".bashrc", ".config"},
         home},
        {"a file",
         [&] {
             touch(file);
             return file.string();
         },
         false,
         {},
         {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // The folder is filled here, just before the recorder sees it, so each case starts from
        // its own state.
        const auto value = test.setUp();
        const Made made = make(value);
        EXPECT_EQ(made.recorder, test.made);
        // Making a recorder is silent, and so is an unset value. A refusal prints exactly one line
        // with the "[demo] " prefix.
        if (!value || test.made)
            EXPECT_TRUE(made.lines.empty());
        else {
            ASSERT_EQ(made.lines.size(), 1u);
            EXPECT_TRUE(made.lines[0].starts_with("[demo] ")) << made.lines[0];
        }
        if (!test.look.empty()) {
            EXPECT_EQ(names(test.look), test.left);
        }
    }
    // The created folder is open to its owner only; the mask leaves the nine permission bits for
    // the comparison.
    EXPECT_EQ(fs::status(fresh).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_TRUE(fs::is_regular_file(root / "precious.png"));
    EXPECT_TRUE(fs::is_regular_file(file));
    // The root folder holds system folders: it is refused whatever the user may delete there.
    EXPECT_FALSE(make("/").recorder);
}

TEST(DemoRecorder, EventsSpeechAndTheTimelineCarryTheirStamps) {
    const test::TempDir dir;
    ManualClock clock;
    DemoRecorder recorder(dir.path(), clock);
    // Finishing without events still writes a valid file with an empty list. It does not close the
    // recorder, which goes on taking events below.
    recorder.finish();
    EXPECT_EQ(readAll(dir / "timeline.json"), "{\n  \"events\": []\n}\n");

    clock.advance(33ms);
    // The recorder's own "event" and "at_ms" win over fields of the same name, so the entry reads
    // "step" at 33. The other fields, `n` and `file`, are kept.
    recorder.mark("step", {{"n", 2}, {"event", "other"}, {"at_ms", 9}, {"file", "a.wav"}});
    // 33 + 12447.9 makes 12480.9 ms, which is cut to 12480 and not rounded up.
    clock.advance(12447ms + 900us);
    const std::vector<float> samples(480, 0.25f);
    // 480 samples at 48000 a second last 10 ms. The length in the timeline comes from the last
    // argument, 10.9, cut to 10.
    recorder.speech(samples, 7, 10.9);
    // An empty piece at the same stamp gets an entry with the same file name, its length of 0.5 ms
    // cut to 0, but must not write a file.
    recorder.speech({}, 8, 0.5);
    recorder.finish();
    EXPECT_EQ(
        readAll(dir / "timeline.json"),
        "{\n  \"events\": [\n    {\n      \"at_ms\": 33,\n      \"event\": \"step\",\n      \"file\": \"a.wav\",\n"
        "      \"n\": 2\n    },\n    {\n      \"at_ms\": 12480,\n      \"duration_ms\": 10,\n"
        "      \"event\": \"speech\",\n      \"file\": \"speech-012480.wav\",\n      \"id\": 7\n    },\n"
        "    {\n      \"at_ms\": 12480,\n      \"duration_ms\": 0,\n      \"event\": \"speech\",\n"
        "      \"file\": \"speech-012480.wav\",\n      \"id\": 8\n    }\n  ]\n}\n");
    // The empty piece wrote nothing over the first.
    const std::string wav = readAll(dir / "speech-012480.wav");
    // 44 bytes of header and 4 bytes for each of the 480 samples make 1964.
    ASSERT_EQ(wav.size(), 44u + 480 * 4);
    EXPECT_EQ(wav[20], 3);  // IEEE float
    EXPECT_EQ(wav[34], 32);
    // The sample rate is stored low byte first from offset 24. 48000 is 0xBB80, so the first bytes
    // are 0x80 and 0xBB; without the casts a signed char would turn them negative and spoil the
    // sum.
    EXPECT_EQ(static_cast<unsigned char>(wav[24]) | static_cast<unsigned char>(wav[25]) << 8 |
                  static_cast<unsigned char>(wav[26]) << 16,
              48000);
    const auto back = SpeechWav::read(dir / "speech-012480.wav");
    ASSERT_TRUE(back);
    // The samples are stored as floats without conversion, so they can be compared exactly.
    EXPECT_EQ(back->samples, samples);

    recorder.mark("end", {});
    // A later finish writes the file again with the events so far, so the new event is added to
    // the earlier ones.
    recorder.finish();
    EXPECT_NE(readAll(dir / "timeline.json").find("\"event\": \"end\""), std::string::npos);
}

// Frames written into memory, named as the recorder named them; `gate` holds the writers until opened.
struct Frames {
    // Guards `written` and `open` against the writer threads. The tests read `written` without it,
    // which needs a finish() first.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::pair<std::string, QImage>> written;
    bool open = true;

    DemoRecorder::WriteFrame writer() {
        // Holds `this`, so the Frames object has to live until the last write has ended.
        return [this](const QImage& frame, const fs::path& file) {
            std::unique_lock lock(mutex);
            // Waiting releases the mutex, so setOpen can get in and several writers can wait at
            // the gate at once.
            changed.wait(lock, [&] { return open; });
            written.emplace_back(file.filename().string(), frame);
            return true;
        };
    }
    void setOpen(bool value) {
        std::lock_guard lock(mutex);
        open = value;
        // Wakes all the writers, since more than one may be waiting.
        changed.notify_all();
    }
};

// A recorder on a manual clock whose frames are kept in memory.
struct RecorderBench {
    // The body runs when all members exist, so it may use `frames` although that is declared after
    // the recorder.
    RecorderBench() { recorder.writeFrame = frames.writer(); }
    const test::TempDir dir;
    ManualClock clock;
    // Declared after the folder and the clock because it is built from them.
    DemoRecorder recorder{dir.path(), clock};
    // As the last member it is destroyed first, so a test has to call finish() before the bench
    // goes.
    Frames frames;
};

// One tick of a recording of `window`: the window alone, or a scene of it as its one layer.
std::function<void()> ticker(DemoRecorder& recorder, QWidget& window, bool scene) {
    // Holds references, so the recorder and the window have to outlive the returned function.
    return [&recorder, &window, scene] {
        if (scene)
            recorder.captureScene(QSizeF(50, 40), QPointF(), [&] { return std::vector{DemoRecorder::Layer{&window}}; });
        else
            recorder.capture(window);
    };
}

TEST(DemoRecorder, FramesAreNamedByTheirStampsAndDroppedWhileFortyFiveWait) {
    for (const bool scene : {false, true}) {
        SCOPED_TRACE(scene ? "scene" : "window");
        RecorderBench bench;
        // The names are bound by position and so must follow the order in which RecorderBench
        // declares its members.
        auto& [dir, clock, recorder, frames] = bench;
        QWidget window;
        window.resize(40, 30);
        window.show();
        const auto tick = ticker(recorder, window, scene);
        // With the gate closed no write can end, so frames pile up until the limit is reached.
        frames.setOpen(false);
        // The clock stands still, so no rest falls between the ticks and all 60 reach the limit:
        // 45 are kept and 15 dropped.
        for (int frame = 0; frame < 60; ++frame) tick();
        EXPECT_EQ(recorder.waiting(), DemoRecorder::waitingLimit);
        // The gate has to open before finish(), which waits for the writers and would otherwise
        // never return.
        frames.setOpen(true);
        recorder.finish();
        EXPECT_EQ(recorder.waiting(), 0);
        EXPECT_EQ(frames.written.size(), 45u);
        clock.advance(33ms);
        tick();
        // 33 + 999967 makes 1000000 ms. Six digits are the least a name has, not the most, so
        // nothing is cut off.
        clock.advance(999967ms);
        tick();
        recorder.finish();
        ASSERT_EQ(frames.written.size(), 47u);
        // Compared as a set, because the two writes may end in either order.
        std::set<std::string> last{frames.written[45].first, frames.written[46].first};
        EXPECT_EQ(last, (std::set<std::string>{"f-000033.png", "f-1000000.png"}));
        // The scene of 50 by 40 points gives 100 by 80 pixels, whatever the size of the window in
        // it.
        EXPECT_EQ(frames.written.back().second.size(), scene ? QSize(100, 80) : window.grab().size());
    }
}

// A window whose painting takes 40 ms on the manual clock.
class SlowWindow : public QWidget {
public:
    explicit SlowWindow(ManualClock& clock) : clock_(clock) { resize(40, 30); }

protected:
    // Runs while the recorder draws the window, so the recorder sees its own capture take 40 ms.
    void paintEvent(QPaintEvent*) override { clock_.advance(40ms); }

private:
    ManualClock& clock_;
};

// A frame that held the main thread 40 ms is followed by a rest of 40 ms, in which the ticks take no frame.
TEST(DemoRecorder, AFrameIsFollowedByARestAsLongAsItHeldTheMainThread) {
    for (const bool scene : {false, true}) {
        SCOPED_TRACE(scene ? "scene" : "window");
        RecorderBench bench;
        auto& [dir, clock, recorder, frames] = bench;
        SlowWindow window(clock);
        // Keeps the window off the desktop while Qt treats it as shown, so the desktop asks for no
        // extra paint that would move the clock.
        window.setAttribute(Qt::WA_DontShowOnScreen);
        window.show();
        const auto tick = ticker(recorder, window, scene);
        tick();  // 0 to 40 ms, resting until 80
        // This makes 79 ms, one short of the end of the rest, so the next tick must take nothing.
        clock.advance(39ms);
        tick();
        clock.advance(1ms);
        tick();  // 80 to 120 ms
        recorder.finish();
        // Scene frames are written by a pool, in any order.
        const std::set<std::string> names{frames.written[0].first, frames.written.back().first};
        ASSERT_EQ(frames.written.size(), 2u);
        // A frame is named by the time at which its capture ended: 40 and 120, not 0 and 80.
        EXPECT_EQ(names, (std::set<std::string>{"f-000040.png", "f-000120.png"}));
    }
}

// Filling the background from the palette makes the whole widget one plain colour, so a single
// pixel shows which layer was drawn there.
std::unique_ptr<QWidget> solid(QColor colour, QSize size, QPoint at) {
    auto window = std::make_unique<QWidget>();
    window->setAttribute(Qt::WA_DontShowOnScreen);
    window->setAutoFillBackground(true);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, colour);
    window->setPalette(palette);
    window->setGeometry(QRect(at, size));
    window->show();
    return window;
}

TEST(DemoRecorder, SceneLayersAreDrawnAtTwoPixelsAPointInTheirOrder) {
    const test::TempDir dir;
    ManualClock clock;
    DemoRecorder recorder(dir.path(), clock);
    Frames frames;
    recorder.writeFrame = frames.writer();
    // The desktop point that becomes the top left of the canvas. An unpinned window is drawn at
    // its own position less this one, so red lands at (10, 10).
    const QPoint origin(1000, 500);
    const auto red = solid(Qt::red, {30, 20}, origin + QPoint(10, 10));
    const auto blue = solid(Qt::blue, {30, 20}, {0, 0});
    const auto green = solid(Qt::green, {30, 20}, origin + QPoint(10, 40));
    const auto yellow = solid(Qt::yellow, {20, 10}, {0, 0});
    const auto cyan = solid(Qt::cyan, {30, 20}, {0, 0});
    const auto grey = solid(Qt::gray, {20, 10}, {0, 0});
    const auto edge = solid(Qt::magenta, {30, 20}, origin + QPoint(90, 70));
    // Stands in for the visibility test, so green is left out although it was shown like the
    // others.
    recorder.shows = [&](const QWidget& window) { return &window != green.get(); };
    // A layer is a window, the canvas point it is pinned to if any, its corner radius and the
    // ground for its shadow. A layer without a window is skipped. Yellow comes after red and
    // overlaps it from (30, 10) to (40, 20), which shows that later layers lie on top.
    const std::vector<DemoRecorder::Layer> layers{
        {red.get()},
        {blue.get(), QPointF(60, 40)},
        {green.get()},
        {nullptr, QPointF(0, 0)},
        {yellow.get(), QPointF(30, 10)},
        {cyan.get(), QPointF(60, 5), 8},
        {edge.get()},
    };
    recorder.captureScene(QSizeF(100, 80), QPointF(origin), [&] { return layers; });
    recorder.finish();
    ASSERT_EQ(frames.written.size(), 1u);
    const QImage& frame = frames.written[0].second;
    ASSERT_EQ(frame.size(), QSize(200, 160));
    struct Sample {
        const char* what;
        QPointF at;                    // points on the canvas
        std::optional<QColor> colour;  // none: transparent
    };
    const std::vector<Sample> samples{
        {"an unpinned window where it stands", {15, 15}, QColor(Qt::red)},
        {"a later layer over an earlier one", {35, 15}, QColor(Qt::yellow)},
        {"a pinned window at its point", {75, 50}, QColor(Qt::blue)},
        {"a hidden window", {25, 50 - 8}, std::nullopt},
        {"a rounded corner", {60.5, 5.5}, std::nullopt},
        {"inside the rounded layer", {75, 15}, QColor(Qt::cyan)},
        {"nothing drawn", {5, 75}, std::nullopt},
        {"a window cut at the edge", {95, 75}, QColor(Qt::magenta)},
    };
    for (const Sample& sample : samples) {
        SCOPED_TRACE(sample.what);
        // Samples are in points and the image has two pixels a point, so (15, 15) is read at pixel
        // (30, 30). The corner sample falls on pixel (121, 11), just inside cyan's rectangle but
        // outside its rounding of 8 points.
        const QColor pixel = frame.pixelColor((sample.at * 2).toPoint());
        if (sample.colour)
            EXPECT_EQ(pixel.rgba(), sample.colour->rgba());
        else
            EXPECT_EQ(pixel.alpha(), 0);
    }
    // A sharp layer's shadow falls below it, in black; the layer itself is drawn unclipped to its corners.
    for (const bool shadowed : {true, false}) {
        SCOPED_TRACE(shadowed ? "shadowed" : "plain");
        const DemoRecorder::Layer layer{grey.get(), QPointF(10, 20), 0,
                                        shadowed ? std::optional(QColor(Qt::white)) : std::nullopt};
        // Nothing is being written after the last finish(), so the list can be cleared without the
        // lock.
        frames.written.clear();
        recorder.captureScene(QSizeF(100, 80), QPointF(origin), [&] { return std::vector{layer}; });
        recorder.finish();
        ASSERT_EQ(frames.written.size(), 1u);
        const QImage& picture = frames.written[0].second;
        // The layer starts at point (10, 20), so this is its very first pixel. With a radius of 0
        // it has to carry the full colour.
        EXPECT_EQ(picture.pixelColor(QPoint(20, 40)).rgba(), QColor(Qt::gray).rgba()) << "the corner";
        // The layer ends at pixel row 60, so this point lies 3 points below it, where only a
        // shadow can leave colour.
        const QColor below = picture.pixelColor(QPoint(40, 66));
        if (shadowed) {
            // The bounds are loose because a soft shadow has no exact value here: it must be
            // clearly there and nearly black.
            EXPECT_GT(below.alpha(), 20);
            EXPECT_LT(below.red(), 30);
        } else {
            EXPECT_EQ(below.alpha(), 0);
        }
    }
    frames.written.clear();
    // A frame is made anew from the layers of its tick: a window gone since leaves no trace.
    recorder.captureScene(QSizeF(100, 80), QPointF(origin), [&] { return std::vector{layers[1]}; });
    recorder.finish();
    ASSERT_EQ(frames.written.size(), 1u);
    // Red covered this pixel in the first frame. Only blue is drawn now, so anything left here
    // would come from an old canvas.
    EXPECT_EQ(frames.written[0].second.pixelColor(30, 30).alpha(), 0);
}

}  // namespace
}  // namespace tolvex
