/*
 * Plays one demo scene as a chain of callbacks: it places the host window on a canvas laid out
 * from the screen, brings it forward, starts the recorder, plays the scene's steps, marks how they
 * ended and waits a little before reporting. Each continuation holds the shared scenes, which
 * keeps them alive until the chain is over. The recorder's frame callback holds them weakly and
 * puts each frame together from the windows that exist at that moment. The small members at the
 * end read the script, pass events to the recorder and work on the editor's text.
 */
#include "SelfCheck/DemoScenes.hpp"

#include <QPlainTextEdit>
#include <QTextCursor>

#include <cmath>

#include "SelfCheck/DemoHost.hpp"
#include "SelfCheck/DemoRecorder.hpp"
#include "SelfCheck/DemoSceneSteps.hpp"

namespace tolvex {

namespace {

// Together these bound the wait for the front: 20 attempts of 150 ms give up after about 3
// seconds.
constexpr int frontAttempts = 20;
constexpr int frontPauseMs = 150;

using Layer = DemoRecorder::Layer;

// The windows of the scene over the host, asked anew for every frame; `canvas` is the scene's size in points.
std::vector<Layer> layersOf(const DemoScenes& scenes, const std::string& scene, QSize canvas) {
    std::vector<Layer> layers{{&scenes.host.window(), std::nullopt, 10, DemoHost::ground(scenes.host.dark())}};
    // Keeps 14 points to the canvas's right and bottom edges: a 300 × 200 window on an 800 × 620
    // canvas goes to (486, 406).
    const auto bottomRight = [&](const QWidget& window) {
        return QPointF(canvas.width() - window.width() - 14, canvas.height() - window.height() - 14);
    };
    if (scene == "dictation") {
        // A window that does not exist yet, or no longer, just adds no layer, so the frame shows
        // the host without it.
        if (QWidget* pill = scenes.calls.pill())
            layers.push_back({pill, QPointF((canvas.width() - pill->width()) * 0.5, 4)});
    } else if (scene == "translate") {
        if (QWidget* panel = scenes.calls.quickPanel()) {
            const QColor shadow = scenes.host.dark() ? QColor::fromRgbF(0.09f, 0.1f, 0.13f) : QColor(Qt::white);
            layers.push_back({panel, bottomRight(*panel), 14, shadow});
        }
    } else {
        for (QWidget* window : {scenes.calls.indicator(), scenes.calls.ghost()})
            if (window) layers.push_back({window});
        if (QWidget* card = scenes.calls.card()) layers.push_back({card, bottomRight(*card)});
    }
    return layers;
}

// Asks for the front, then looks after a pause, because a window manager grants activation later,
// if at all. Each failed look starts the next attempt; `then` runs once, with the outcome.
void comeForward(std::shared_ptr<DemoScenes> scenes, int attempt, std::function<void(bool)> then) {
    DemoHost& host = scenes->host;
    host.comeForward(host);
    host.editor().setFocus(Qt::ActiveWindowFocusReason);
    host.sleep(frontPauseMs, [scenes, attempt, then = std::move(then)]() mutable {
        if (scenes->host.inFront(scenes->host)) return then(true);
        // Attempts count from 0, so number 19 is the twentieth and last.
        if (attempt + 1 == frontAttempts) {
            scenes->print("[demo] the demo window could not come in front");
            return then(false);
        }
        comeForward(scenes, attempt + 1, std::move(then));
    });
}

// An unknown name falls through to the proofreading here, in layersOf and in layout; the three
// must keep agreeing, or a scene would play on another one's canvas.
void play(std::shared_ptr<DemoScenes> scenes, const std::string& scene, std::function<void(bool)> then) {
    if (scene == "dictation")
        DemoSceneSteps::dictation(std::move(scenes), std::move(then));
    else if (scene == "translate")
        DemoSceneSteps::translate(std::move(scenes), std::move(then));
    else
        DemoSceneSteps::proofread(std::move(scenes), std::move(then));
}

}  // namespace

// The first number subtracted from the canvas height is the space left below the host, the second
// the host's height: for "dictation" 620 - 30 - 330 puts its top at 260.
DemoScenes::Layout DemoScenes::layout(const std::string& scene) {
    // The host's heights are the harness's: 330, 360 and 350 points.
    if (scene == "dictation") return {{760, 620}, {40, 620 - 30 - 330}};
    if (scene == "translate") return {{800, 620}, {30, 620 - 210 - 360}};
    return {{780, 560}, {40, 560 - 160 - 350}};
}

// The canvas stands centred in the screen area, its bottom 16 points above the area's.
void DemoScenes::run(std::shared_ptr<DemoScenes> scenes, const std::string& scene, std::function<void(bool)> done) {
    const auto area = scenes->screen();
    // Without a screen nothing is moved or recorded, and `done` runs before this returns.
    if (!area) return done(false);
    const Layout layout = DemoScenes::layout(scene);
    // For an area of 1920 × 1040 at (0, 0) and the 760 × 620 canvas this gives (580, 404), and the
    // dictation host then stands at (620, 664).
    const QPoint origin(int(std::round(area->x() + area->width() / 2.0 - layout.canvas.width() / 2.0)),
                        area->y() + area->height() - 16 - layout.canvas.height());
    DemoHost& host = scenes->host;
    // The scene draws the window's own content, the window manager's frame being another client's: that content
    // stands at the host's place.
    host.window().setGeometry(QRect(origin + layout.host, host.window().size()));
    host.editor().setPlainText(QString::fromStdString(scenes->text("text")));
    // Setting the text leaves the cursor at its start; typing is to go on after it.
    host.editor().moveCursor(QTextCursor::End);
    comeForward(scenes, 0, [scenes, scene, layout, origin, done = std::move(done)](bool inFront) mutable {
        if (!inFront) return done(false);
        // The scenes own the recorder, so a strong pointer in a callback it keeps would hold both
        // alive for good. Once the scenes are gone a frame has no layers.
        scenes->recorder->recordScene(QSizeF(layout.canvas), QPointF(origin),
                                      [life = std::weak_ptr(scenes), scene, canvas = layout.canvas] {
                                          const auto alive = life.lock();
                                          return alive ? layersOf(*alive, scene, canvas) : std::vector<Layer>();
                                      });
        scenes->sleep(0.4, [scenes, scene, done = std::move(done)]() mutable {
            scenes->mark("start");
            scenes->sleep(1.0, [scenes, scene, done = std::move(done)]() mutable {
                // A scene that stopped early gets its mark and the closing 0.8 s as well; the
                // result reaches `done` after that.
                play(scenes, scene, [scenes, done = std::move(done)](bool ok) mutable {
                    scenes->mark(ok ? "end" : "stopped");
                    scenes->sleep(0.8, [ok, done = std::move(done)] { done(ok); });
                });
            });
        });
    });
}

std::string DemoScenes::text(const char* key) const {
    // For a script that is not a JSON object, find gives end(), so this too answers with an empty
    // text.
    const auto found = script.find(key);
    return found != script.end() && found->is_string() ? found->get<std::string>() : std::string();
}

std::vector<std::string> DemoScenes::texts(const char* key) const {
    std::vector<std::string> list;
    const auto found = script.find(key);
    if (found == script.end() || !found->is_array()) return list;
    // Items of another type are skipped without leaving a gap: ["a", 3, "b"] gives "a", "b", so
    // positions can differ from the script's.
    for (const auto& item : *found)
        if (item.is_string()) list.push_back(item.get<std::string>());
    return list;
}

void DemoScenes::mark(const std::string& event) const { recorder->mark(event, nlohmann::json::object()); }

void DemoScenes::step(int n) const { recorder->mark("step", {{"n", n}}); }

void DemoScenes::insert(const std::string& text) const {
    // textCursor() is a copy, but its edits go into the editor's document.
    host.editor().textCursor().insertText(QString::fromStdString(text));
}

std::string DemoScenes::shownText() const {
    return host.editor().toPlainText().replace('\n', QStringLiteral("⏎")).toStdString();
}

}  // namespace tolvex
