#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QThreadPool>
#include <QWidget>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "App/DebugEnvironment.hpp"
#include "Concurrency/Clock.hpp"
#include "Concurrency/SerialQueue.hpp"
#include "InterpreterService/DemoTimeline.hpp"

class QTimer;

namespace tolvex {

// Records what a demo run shows, for a video to be cut afterwards: frames at 30 a second (one window, or a scene
// composed of several), a timeline of events stamped in milliseconds since creation, and each spoken piece as a
// WAV file, all in the folder of TOLVEX_DEMO_DIR. Main thread; frames are grabbed there and encoded and written
// on workers. At most 45 frames wait to be written: further ticks make none, so a slow disk lowers the frame rate
// instead of growing memory, and a dropped frame shows as a longer gap between the stamps.
class DemoRecorder final : public DemoTimeline, public std::enable_shared_from_this<DemoRecorder> {
public:
    static constexpr int waitingLimit = 45;

    // One window on a scene's canvas (points, y down). Unpinned, the window is drawn where it stands on the screen
    // relative to the scene's origin; `corner` rounds the clip and the shadow (0: sharp, unclipped); `shadow`
    // fills the shape under a soft drop shadow before the window is drawn on it.
    struct Layer {
        QPointer<QWidget> window;
        std::optional<QPointF> pinned = std::nullopt;
        double corner = 0;
        std::optional<QColor> shadow = std::nullopt;
    };
    using Layers = std::function<std::vector<Layer>()>;
    // Encodes and writes one frame; false on failure (ignored). Runs on a worker.
    using WriteFrame = std::function<bool(const QImage& frame, const std::filesystem::path& file)>;

    // None without TOLVEX_DEMO_DIR, or when its folder is refused (DemoFolder): `print` then gets "[demo] " and
    // the reason.
    static std::shared_ptr<DemoRecorder> make(const DebugEnvironment::Values& values, Clock& clock,
                                              const std::function<void(const std::string& line)>& print);
    DemoRecorder(std::filesystem::path dir, Clock& clock);
    ~DemoRecorder() override;

    // Whether a layer's window is drawn; its visibility by default.
    std::function<bool(const QWidget& window)> shows = [](const QWidget& window) { return window.isVisible(); };
    WriteFrame writeFrame = [](const QImage& frame, const std::filesystem::path& file) {
        return frame.save(QString::fromStdString(file.string()), "PNG");
    };

    // Starts recording that window (nothing for none); `capture` is one tick. One recording per recorder.
    void record(QWidget* window);
    void capture(QWidget& window);
    // Starts recording a canvas of `size` points whose top-left corner stands at `origin` on the screen, at two
    // pixels per point; `layers` is asked anew for every frame, later layers drawn over earlier ones.
    void recordScene(QSizeF size, QPointF origin, Layers layers);
    void captureScene(QSizeF size, QPointF origin, const Layers& layers);

    // The recorder's own "at_ms" and "event" win over fields of those names.
    void mark(const std::string& event, const nlohmann::json& fields) override;
    void speech(const std::vector<float>& samples, int id, double durationMs) override;
    // Stops the frames, waits for those queued, and writes timeline.json with every event so far.
    void finish();

    const std::filesystem::path& dir() const { return dir_; }
    int waiting() const { return waiting_.load(); }

private:
    static std::string stampName(const char* head, long long ms, const char* tail);
    long long stamp() const;
    void startTimer(std::function<void(DemoRecorder&)> tick);
    void hand(QImage frame, bool serial);
    // A frame that held the main thread that long is followed by a rest as long, so that the recording never takes
    // more than half of it: the app it records must still answer its user, its accessibility and its helpers.
    bool resting() const { return clock_.now() < restUntil_; }
    void rest(Clock::Instant began) { restUntil_ = clock_.now() + (clock_.now() - began); }
    void drawLayer(QPainter& painter, const Layer& layer, QPointF origin) const;

    std::filesystem::path dir_;
    Clock& clock_;
    Clock::Instant started_;
    Clock::Instant restUntil_{};
    std::unique_ptr<QTimer> timer_;
    std::atomic<int> waiting_{0};
    nlohmann::json events_ = nlohmann::json::array();
    QThreadPool writers_;
    SerialQueue writer_;  // last: it goes first, finishing its frames while the rest still stands
};

}  // namespace tolvex
