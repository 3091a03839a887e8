/*
 * Turns timer ticks on the main thread into numbered PNG files. A tick grabs one window or
 * composes several into a canvas, and hands the image to a worker under a name that carries its
 * time stamp. Frames of a single window go through one serial queue, scene frames through a pool
 * of three threads, so the latter may be finished out of order and only the name tells the
 * sequence. Events gather in memory and reach the disk in finish().
 */
#include "SelfCheck/DemoRecorder.hpp"

#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <fstream>

#include "Kit/Style/Shapes.hpp"
#include "SelfCheck/DemoFolder.hpp"
#include "SpeechOutput/SpeechWav.hpp"

namespace tolvex {

namespace {

constexpr std::chrono::milliseconds frameInterval{33};  // 30 frames a second
constexpr int writerThreads = 3;
constexpr double sceneScale = 2;
// The drop shadow under a layer: black at 0.45, blurred over 28 points, 10 points down.
constexpr double shadowAlpha = 0.45;
constexpr double shadowBlur = 28;
constexpr QPointF shadowOffset{0, 10};

}  // namespace

std::shared_ptr<DemoRecorder> DemoRecorder::make(const DebugEnvironment::Values& values, Clock& clock,
                                                 const std::function<void(const std::string& line)>& print) {
    const auto dir = values.find("TOLVEX_DEMO_DIR");
    if (dir == values.end()) return nullptr;
    // A value from `prepare` is the reason for refusing, so a set optional means failure here.
    if (const auto refused = DemoFolder::prepare(dir->second)) {
        print("[demo] " + *refused);
        return nullptr;
    }
    // The recorder has to be owned by a shared_ptr: startTimer() takes weak_from_this(), and
    // without an owner every tick would do nothing.
    return std::make_shared<DemoRecorder>(dir->second, clock);
}

DemoRecorder::DemoRecorder(std::filesystem::path dir, Clock& clock)
    : dir_(std::move(dir)), clock_(clock), started_(clock.now()) {
    writers_.setMaxThreadCount(writerThreads);
}

// Pool jobs hold a bare `this`, so they must end while the members they use still stand.
DemoRecorder::~DemoRecorder() { writers_.waitForDone(); }

// Padding to six digits makes names sort by time: 1234 ms with "f-" and ".png" gives f-001234.png.
// Longer numbers are kept whole.
std::string DemoRecorder::stampName(const char* head, long long ms, const char* tail) {
    char number[24];
    std::snprintf(number, sizeof number, "%06lld", ms);
    return std::string(head) + number + tail;
}

long long DemoRecorder::stamp() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(clock_.now() - started_).count();
}

// The timer belongs to the recorder, so its callback holds only a weak pointer; a strong one would
// keep the recorder alive through its own timer. Starting again replaces the timer and so ends the
// earlier recording.
void DemoRecorder::startTimer(std::function<void(DemoRecorder&)> tick) {
    timer_ = std::make_unique<QTimer>();
    timer_->setTimerType(Qt::PreciseTimer);
    timer_->setInterval(frameInterval);
    QObject::connect(timer_.get(), &QTimer::timeout, [life = weak_from_this(), tick = std::move(tick)] {
        if (const auto recorder = life.lock()) tick(*recorder);
    });
    timer_->start();
}

void DemoRecorder::record(QWidget* window) {
    if (!window) return;
    // The QPointer turns null when the window is destroyed, after which the ticks do nothing.
    startTimer([window = QPointer<QWidget>(window)](DemoRecorder& recorder) {
        if (window) recorder.capture(*window);
    });
}

void DemoRecorder::capture(QWidget& window) {
    // Both tests come before the costly grab. A grab that takes 50 ms sets the rest to about 100
    // ms after it began, and ticks before then make no frame.
    if (waiting_.load() >= waitingLimit || resting()) return;
    const auto began = clock_.now();
    QImage frame = window.grab().toImage();
    rest(began);
    if (!frame.isNull()) hand(std::move(frame), true);
}

void DemoRecorder::recordScene(QSizeF size, QPointF origin, Layers layers) {
    startTimer([size, origin, layers = std::move(layers)](DemoRecorder& recorder) {
        recorder.captureScene(size, origin, layers);
    });
}

void DemoRecorder::captureScene(QSizeF size, QPointF origin, const Layers& layers) {
    if (waiting_.load() >= waitingLimit || resting()) return;
    const auto began = clock_.now();
    // A scene of 800 by 450 points becomes 1600 by 900 pixels. The image is null for an empty size
    // or when memory runs out, and the tick is then skipped.
    QImage canvas(int(size.width() * sceneScale), int(size.height() * sceneScale), QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull()) return;
    canvas.fill(Qt::transparent);
    {
        // The inner block ends the painter before the canvas is moved to a worker.
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.scale(sceneScale, sceneScale);
        for (const Layer& layer : layers()) drawLayer(painter, layer, origin);
    }
    rest(began);
    hand(std::move(canvas), false);
}

void DemoRecorder::drawLayer(QPainter& painter, const Layer& layer, QPointF origin) const {
    QWidget* window = layer.window.data();
    if (!window || !shows(*window)) return;
    const QPixmap picture = window->grab();
    if (picture.isNull()) return;
    // A window at (300, 200) with the origin at (100, 50) is drawn at (200, 150); a pinned layer
    // ignores both.
    const QPointF at = layer.pinned.value_or(QPointF(window->geometry().topLeft()) - origin);
    const QRectF rect(at, QSizeF(window->size()));
    if (layer.shadow) {
        QColor dark(Qt::black);
        dark.setAlphaF(shadowAlpha);
        kit::paintSoftShadow(painter, rect, layer.corner, dark, shadowBlur, shadowOffset);
        kit::fillRounded(painter, rect, layer.corner, *layer.shadow);
    }
    painter.save();
    // The clip lies between save and restore, or it would cut the next layers too.
    if (layer.corner > 0) painter.setClipPath(kit::roundedPath(rect, layer.corner));
    painter.drawPixmap(rect, picture, QRectF(picture.rect()));
    painter.restore();
}

// The frame is counted before it is queued and uncounted once written, so the limit covers every frame waiting.
void DemoRecorder::hand(QImage frame, bool serial) {
    // The stamp is taken on the main thread once the picture exists, so a slow worker doesn't
    // shift it.
    const auto file = dir_ / stampName("f-", stamp(), ".png");
    ++waiting_;
    auto job = [this, frame = std::move(frame), file] {
        writeFrame(frame, file);
        --waiting_;
    };
    if (serial)
        writer_.async(std::move(job));
    else
        writers_.start(std::move(job));
}

void DemoRecorder::mark(const std::string& event, const nlohmann::json& fields) {
    // Fields that are not an object, such as null or a list, are dropped, and the entry holds just
    // the recorder's two keys.
    nlohmann::json entry = fields.is_object() ? fields : nlohmann::json::object();
    entry["at_ms"] = stamp();
    entry["event"] = event;
    events_.push_back(std::move(entry));
}

void DemoRecorder::speech(const std::vector<float>& samples, int id, double durationMs) {
    // Taken once, before the file is written, so that the file name and "at_ms" agree.
    const long long ms = stamp();
    const std::string name = stampName("speech-", ms, ".wav");
    SpeechWav::write(samples, dir_ / name);
    events_.push_back({{"at_ms", ms},
                       {"event", "speech"},
                       {"file", name},
                       {"id", id},
                       {"duration_ms", static_cast<long long>(durationMs)}});
}

// The order matters: the timer goes first so that no new frame is queued, then both writers are
// drained, then the timeline is written. Invalid UTF-8 in an event is replaced instead of
// throwing.
void DemoRecorder::finish() {
    timer_.reset();
    writer_.sync([] {});
    writers_.waitForDone();
    // nlohmann's objects keep their keys sorted.
    const std::string text =
        nlohmann::json{{"events", events_}}.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::ofstream(dir_ / "timeline.json", std::ios::binary | std::ios::trunc) << text;
}

}  // namespace tolvex
