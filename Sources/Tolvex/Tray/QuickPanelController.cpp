/*
 * Puts one reusable panel next to the pointer and feeds it a text to translate or correct. The
 * three public show calls pack their text into a source and meet in `show()`, which makes the
 * panel if needed, places and raises it, loads the model, and then either starts the job or leaves
 * it to the user. The view works on the same model, so setters called here reach the screen
 * through its signals. Size changes take a separate path: the panel reports them, a single-shot
 * timer gathers them, and the settings receive the last one.
 */
#include "Tray/QuickPanelController.hpp"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

#include "Dictation/X11PanelWindow.hpp"
#include "InlineAssist/CardEdgeResize.hpp"
#include "Kit/Base/WindowDrag.hpp"
#include "State/SettingsState.hpp"
#include "Text/Trim.hpp"
#include "Tray/QuickPanelModel.hpp"
#include "Tray/QuickPanelView.hpp"
#include "Tray/QuickPanelWindow.hpp"

namespace tolvex {

namespace {

constexpr int pointerGap = 20;
constexpr int screenMargin = 10;
constexpr double mostSide = 8000;

// Brings a stored side into the range from `least` to 8000 before it becomes an int: a stored
// width of 100 gives 380, one of 9000 gives 8000.
int storedSide(const SettingsStore& settings, const SettingsKeys::NumberSetting& setting, int least) {
    return int(std::clamp(settings.number(setting), double(least), mostSide));
}

}  // namespace

QuickPanelController::QuickPanelController(const InterfaceState& ui, SettingsState& settings, ModelsState& models,
                                           RecordsState& records, WorkspaceRoute& workspace, ServiceLinks& links,
                                           AccountState& account)
    : ui_(ui),
      settings_(settings),
      models_(models),
      records_(records),
      workspace_(workspace),
      links_(links),
      account_(account) {
    sizeSave_.setSingleShot(true);
    sizeSave_.setInterval(sizeSaveDelay);
    connect(&sizeSave_, &QTimer::timeout, this, &QuickPanelController::saveSize);
}

// Defined here, where the panel and model types are complete; the header only declares them, and
// `unique_ptr` needs the full type to delete its object.
QuickPanelController::~QuickPanelController() = default;

QSize QuickPanelController::panelSize(const SettingsStore& settings) {
    return {storedSide(settings, SettingsKeys::quickWidth, leastSize.width()),
            storedSide(settings, SettingsKeys::quickHeight, leastSize.height())};
}

std::optional<QPoint> QuickPanelController::position(QPoint pointer, QSize size, const std::vector<Screen>& screens,
                                                     std::optional<std::size_t> primary) {
    const auto under = std::find_if(screens.begin(), screens.end(),
                                    [&](const Screen& screen) { return screen.frame.contains(pointer); });
    // The screen under the pointer comes first, then the primary one if its index is within the
    // list, else none.
    const Screen* screen = under != screens.end()                 ? &*under
                           : primary && *primary < screens.size() ? &screens[*primary]
                                                                  : nullptr;
    if (!screen) return std::nullopt;
    // QRect's right() and bottom() are the last pixels inside; the edges are one past them.
    const QRect& visible = screen->visible;
    const int right = visible.x() + visible.width(), bottom = visible.y() + visible.height();
    const int w = size.width(), h = size.height();
    // With a 520 × 290 panel, the pointer at (1800, 900) and a visible area of 1920 × 1080 from
    // the origin, x = 1820 would end at 2340, so it flips to 1260; y = 920 would end at 1210, so
    // it flips to 590.
    int x = pointer.x() + pointerGap;
    if (x + w > right) x = pointer.x() - w - pointerGap;
    int y = pointer.y() + pointerGap;
    if (y + h > bottom) y = pointer.y() - pointerGap - h;
    // The order of the bounds matters: where a panel is too large to meet both bounds of an axis,
    // the later line decides.
    x = std::max(x, visible.x() + screenMargin);
    y = std::min(y, bottom - h - screenMargin);
    x = std::min(x, right - w - screenMargin);
    y = std::max(y, visible.y() + screenMargin);
    return QPoint(x, y);
}

void QuickPanelController::showTranslation(const std::string& text, const std::optional<std::string>& target) {
    QuickWindowSource source;
    source.translation(text);
    // A given target counts for this show; without one the target of the settings is used.
    show(QuickPanelMode::translate, std::move(source), target ? target : std::optional(settings_.targetLanguage()));
}

void QuickPanelController::showClipboard(const std::string& text) {
    QuickWindowSource source;
    source.translation(text);
    source.fromClipboard = true;
    show(QuickPanelMode::translate, std::move(source), settings_.targetLanguage());
}

void QuickPanelController::showGrammar(const GrammarSource& grammar) {
    QuickWindowSource source;
    source.grammar(grammar);
    // The grammar job ignores the target, but `show()` dereferences it, so a value is still
    // passed.
    show(QuickPanelMode::grammar, std::move(source), settings_.targetLanguage());
}

// `target` must hold a value. The panel has to exist before it is placed, as its size decides the
// position.
void QuickPanelController::show(QuickPanelMode mode, QuickWindowSource source,
                                const std::optional<std::string>& target) {
    makePanel();
    place();
    X11PanelWindow::calls().showAbove(panel_.get());
    panel_->activateWindow();

    model_->setMode(mode);
    model_->setTargetLang(*target);
    model_->setStyle(settings_.activeStyle());
    model_->setGrammarStyle(settings_.grammarStyle());
    // The clipboard may hold anything: it is sent only once the user has seen it and asked.
    const bool waits = text::isBlank(source.text) || source.fromClipboard;
    // `waits` is worked out above because the source is moved away here. `showing()` measures the
    // text just stored, so it has to follow.
    model_->setShown(std::move(source));
    model_->showing();
    TranslationSession& session = model_->session();
    // The session outlives each show: without this, the answer or error to the previous text would
    // stand beside the new one.
    session.cancel();
    session.setResult("");
    session.setError(std::nullopt);
    // Comes last because it reads the mode, text, target and styles set above. A large text is
    // still held back by the model.
    if (!waits) model_->run(false);
}

void QuickPanelController::hide() {
    // Both pointers are null until the first show, so hiding before that does nothing.
    if (panel_) panel_->hide();
    if (model_ && model_->session().isRunning()) model_->session().cancel();
}

void QuickPanelController::makePanel() {
    if (panel_) return;
    panel_ = std::make_unique<QuickPanelWindow>();
    model_ = std::make_unique<QuickPanelModel>(settings_, models_);
    QuickPanelView::Actions actions{.close = [this] { hide(); },
                                    .openMain =
                                        [this] {
                                            // Hiding first also cancels a running job. The
                                            // callback is looked up at the click, so it may be set
                                            // after the panel was made.
                                            hide();
                                            onOpenMain();
                                        },
                                    .openSettings =
                                        [this] {
                                            hide();
                                            onSettings();
                                        },
                                    .paste = {}};
    // The panel is the view's parent and deletes it; `view_` only refers to it.
    view_ = new QuickPanelView(ui_, settings_, models_, records_, workspace_, links_, account_, *model_,
                               std::move(actions), Clock::real(), panel_.get());
    auto* frame = new QVBoxLayout(panel_.get());
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(view_);
    new WindowDrag(*view_);
    new CardEdgeResize(*view_, leastSize, [](QSize) {});
    panel_->setMinimumSize(leastSize);
    panel_->onResigned = [this] { hide(); };
    panel_->onResized = [this] { resized(); };
    // Kept before the resize, so that a report of this very size is no change in `resized()`.
    keptSize_ = panelSize(settings_.store());
    panel_->resize(keptSize_);
}

void QuickPanelController::place() {
    std::vector<Screen> screens;
    std::optional<std::size_t> primary;
    for (QScreen* screen : QGuiApplication::screens()) {
        // Taken before the push, so the index is that of the entry about to be added.
        if (screen == QGuiApplication::primaryScreen()) primary = screens.size();
        screens.push_back({screen->geometry(), screen->availableGeometry()});
    }
    // Without a usable screen the panel stays where it is.
    if (const auto origin = position(QCursor::pos(), panel_->size(), screens, primary)) panel_->move(*origin);
}

// The size the panel was made at, shown the first time, is no change to save.
void QuickPanelController::resized() {
    if (panel_->size() == keptSize_) return;
    sizeSave_.start();  // a burst of resizes saves once, after the last
}

void QuickPanelController::saveSize() {
    if (!panel_) return;
    // The size is read when the timer fires, not when it was started.
    keptSize_ = panel_->size();
    settings_.save({{"quickWidth", keptSize_.width()}, {"quickHeight", keptSize_.height()}});
}

}  // namespace tolvex
