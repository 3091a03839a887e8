#include "Onboarding/WelcomeView.hpp"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

#include "App/DebugEnvironment.hpp"
#include "Desktop/Hotkey.hpp"
#include "Kit/A/ABackground.hpp"
#include "Kit/A/AButton.hpp"
#include "Kit/A/AChip.hpp"
#include "Kit/A/ADropdown.hpp"
#include "Kit/A/AIcon.hpp"
#include "Kit/A/AKeys.hpp"
#include "Kit/Base/FlowLayout.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Popups/AMenu.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/RoundedGround.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Kit/Text/LanguageNames.hpp"
#include "ModelFiles/DeviceNames.hpp"
#include "ModelFiles/ModelDevicePolicy.hpp"
#include "SettingsWindow/SModelLine.hpp"
#include "State/AppState.hpp"

namespace tolvex {

namespace {

using kit::FontWeight;
using Size = AButtonStyle::Size;
using Kind = AButtonStyle::Kind;

std::string name(ModelEngine engine) { return std::string(rawValue(engine)); }

KitLabel* label(const std::string& text, double points, FontWeight weight = FontWeight::regular,
                std::optional<DynColor> colour = std::nullopt, bool wrapping = false) {
    auto* shown = new KitLabel(text);
    shown->setFont(kit::font(points, weight));
    shown->setColour(colour);
    shown->setWrapping(wrapping);
    if (wrapping) {
        // A wrapped text is as tall as its lines: its height must not be held to one line's.
        auto policy = shown->sizePolicy();
        policy.setVerticalPolicy(QSizePolicy::Preferred);
        shown->setSizePolicy(policy);
    }
    return shown;
}

QBoxLayout* bare(QBoxLayout* layout, int spacing) {
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// Removes every item of the layout; its widgets go at the next turn of the event loop, out of sight at once.
void clear(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
}

// A rounded card in `fill`, with a border of `border` inside its edge while selected; clickable when the caller
// connects to it, and then announced as a checkable button.
class Card : public QAbstractButton {
public:
    Card(DynColor fill, double radius, QWidget* parent = nullptr)
        : QAbstractButton(parent), fill_(fill), radius_(radius) {
        // A card fills its cell: as wide as its column, as tall as its row.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        kit::followTheme(this);
    }
    void select(bool selected, DynColor selectedFill) {
        setCheckable(true);
        setChecked(selected);
        if (selected) fill_ = selectedFill;
        selected_ = selected;
    }
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }
    QSize minimumSizeHint() const override { return layout() ? layout()->minimumSize() : QSize(); }
    // Wrapped texts inside make the card as tall as its width needs.
    bool hasHeightForWidth() const override { return layout() && layout()->hasHeightForWidth(); }
    int heightForWidth(int width) const override { return layout() ? layout()->totalHeightForWidth(width) : -1; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const std::optional<QColor> border = selected_ ? std::optional(kit::resolve(A::accent, this)) : std::nullopt;
        RoundedGround::paint(painter, QRectF(rect()), kit::resolve(fill_, this), border, radius_, selected_ ? 2 : 0);
    }
    void nextCheckState() override {}

private:
    DynColor fill_;
    double radius_;
    bool selected_ = false;
};

// A button that is only its text: no ground, no border.
class PlainButton : public QAbstractButton {
public:
    PlainButton(const std::string& text, double points, DynColor colour) : colour_(colour) {
        setText(QString::fromStdString(text));
        setFont(kit::font(points));
        setCursor(Qt::PointingHandCursor);
        kit::followTheme(this);
    }
    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(text()), fontMetrics().height() + 8}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(kit::resolve(colour_, this));
        painter.setOpacity(isDown() ? 0.7 : 1);
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    DynColor colour_;
};

// A round mark of the steps bar: a check for a step done, else the step's number.
class StepDot : public QWidget {
public:
    StepDot(int number, bool done, bool current) : number_(number), done_(done), current_(current) {
        setFixedSize(22, 22);
        if (done) {
            auto* check = new AIcon("check", 13, 2.2, this);
            check->setGeometry(
                QRect(QPoint(0, 0), check->sizeHint())
                    .translated((22 - check->sizeHint().width()) / 2, (22 - check->sizeHint().height()) / 2));
            kit::setForeground(check, A::onAccent);
        }
        kit::followTheme(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kit::resolve(done_ || current_ ? A::accent : A::soft2, this));
        painter.drawEllipse(QRectF(rect()));
        if (done_) return;
        painter.setFont(kit::font(12, FontWeight::semibold));
        painter.setPen(kit::resolve(current_ ? A::onAccent : A::muted, this));
        painter.drawText(rect(), Qt::AlignCenter, QString::number(number_));
    }

private:
    int number_;
    bool done_;
    bool current_;
};

// An icon centred on a 36-point tile in soft.
QWidget* iconTile(const std::string& icon, DynColor colour) {
    auto* tile = new QWidget;
    tile->setFixedSize(36, 36);
    kit::bordered(tile, A::soft, 10, A::soft);
    auto* layout = bare(new QHBoxLayout(tile), 0);
    auto* glyph = new AIcon(icon, 20, 1.8);
    kit::setForeground(glyph, colour);
    layout->addWidget(glyph, 0, Qt::AlignCenter);
    return tile;
}

APill::Kind pillKind(SpeedRating rating) {
    switch (rating) {
        case SpeedRating::fast:
            return APill::Kind::ok;
        case SpeedRating::fine:
            return APill::Kind::warn;
        case SpeedRating::slow:
            return APill::Kind::bad;
    }
    return APill::Kind::bad;
}

}  // namespace

// --- Downloads ---

WelcomeDownloads::~WelcomeDownloads() {
    // The managers' downloads block their threads: they are cancelled so that the tasks end.
    state_.whisperModels().cancel();
    state_.localModels().cancel();
}

void WelcomeDownloads::start(std::function<void()> work) {
    std::erase_if(tasks_, [](const Task<void>& task) { return task.done(); });
    tasks_.push_back(Task<void>::spawn(std::move(work)));
}

bool WelcomeDownloads::running() const {
    return std::ranges::any_of(tasks_, [](const Task<void>& task) { return !task.done(); });
}

// --- The view ---

WelcomeView::WelcomeView(AppState& state, std::optional<WelcomeMode> mode, WelcomeStep step,
                         std::function<void(const Keys&)> finish, std::function<void(const Keys&)> saved,
                         WelcomeDownloads& downloads, QWidget* parent)
    : QWidget(parent),
      state_(state),
      finish_(std::move(finish)),
      saved_(std::move(saved)),
      downloads_(downloads),
      mode_(mode),
      step_(step),
      wantWhisper_(mode != WelcomeMode::online) {
    if (auto model = defaultLocalModel(state.localModels().catalog())) wantLocal_.insert(*model);
    openSettings = [&state](SettingsSection section, const std::optional<std::string>& panel) {
        state.workspace().openSettings(section, panel);
    };
    setFocusPolicy(Qt::StrongFocus);
    kit::setForeground(this, A::fg);
    background_ = new ABackground(this);
    background_->lower();
    auto* whole = bare(new QVBoxLayout(this), 0);
    // The steps scroll on a small screen; the footer below them never does, so its buttons stay in sight.
    scroll_ = new QScrollArea;
    // The view takes the keys (Return, Escape) itself: the scroll area would keep and drop them.
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    kit::followTokenPalette(scroll_);
    auto* content = new QWidget;
    stack_ = static_cast<QVBoxLayout*>(bare(new QVBoxLayout(content), 0));
    scroll_->setWidget(content);
    // The kit's background shows through the scroll area, which would paint its content over it.
    content->setAutoFillBackground(false);
    scroll_->viewport()->setAutoFillBackground(false);
    whole->addWidget(scroll_, 1);
    auto* footerHolder = new QWidget;
    footerStack_ = static_cast<QVBoxLayout*>(bare(new QVBoxLayout(footerHolder), 0));
    whole->addWidget(footerHolder);
    fitMargins();

    const auto again = [this] { rebuild(); };
    const auto live = [this] { refreshLive(); };
    connect(&state, &AppState::settingsVersionChanged, this, again);
    connect(&state, &AppState::tChanged, this, again);
    connect(&state, &AppState::whisperStatusChanged, this, live);
    connect(&state, &AppState::supertonicStatusChanged, this, live);
    connect(&state, &AppState::localStatusChanged, this, live);
    ModelDiagnostics* diagnostics = &state.diagnostics();
    connect(diagnostics, &ModelDiagnostics::versionChanged, this, live);
    connect(diagnostics, &ModelDiagnostics::afterDownloadsChanged, this, live);
    connect(diagnostics, &ModelDiagnostics::progressChanged, this, live);
    connect(diagnostics, &ModelDiagnostics::targetsChanged, this, live);
    rebuild();
    stepShown();
}

void WelcomeView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    background_->setGeometry(rect());
    fitMargins();
}

void WelcomeView::fitMargins() {
    // The full side margins where the window is wide enough, narrower ones on a small screen.
    const int side = std::clamp((width() - contentWidth) / 2, minimumSide, fullSide);
    stack_->setContentsMargins(side, 54, side, 12);
    footerStack_->setContentsMargins(side, 12, side, 34);
}

void WelcomeView::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && mainButton_) {
        if (mainButton_->isEnabled()) mainButton_->click();
        return;
    }
    if (event->key() == Qt::Key_Escape && step_ != WelcomeStep::mode) {
        back();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool WelcomeView::snapshot() const { return DebugEnvironment::value("TOLVEX_SNAPSHOT").has_value(); }

std::optional<std::string> WelcomeView::defaultLocalModel(const LocalLlmCatalog& catalog) {
    const auto& models = catalog.models;
    if (models.empty()) return std::nullopt;
    for (const auto& model : models) {
        const bool fit =
            std::ranges::all_of(std::array{"grammar", "style", "completion", "translation"}, [&](auto task) {
                const auto quality = model.quality.find(task);
                return quality != model.quality.end() && quality->second != "none";
            });
        if (fit) return model.id;
    }
    return models.back().id;
}

// --- Settings of the languages step ---

std::string WelcomeView::mainLanguage() const { return state_.settings().string("dictationLanguage").value_or("auto"); }

std::vector<std::string> WelcomeView::extraLanguages() const {
    const auto all = state_.settings().all();
    const auto stored = all.find("dictationExtraLanguages");
    std::vector<std::string> extras;
    if (stored == all.end() || !stored->second.is_array()) return extras;
    const auto main = mainLanguage();
    for (const auto& entry : stored->second) {
        if (entry.is_string() && entry.get<std::string>() != main) extras.push_back(entry.get<std::string>());
    }
    return extras;
}

std::vector<std::string> WelcomeView::spoken() const {
    auto extras = extraLanguages();
    const auto main = mainLanguage();
    if (main != "auto") extras.insert(extras.begin(), main);
    return extras;
}

std::string WelcomeView::target() const { return state_.targetLanguage(); }

void WelcomeView::addSpoken(const std::string& code) {
    if (mainLanguage() == "auto") {
        state_.save({{"dictationLanguage", code}});
        return;
    }
    auto extras = extraLanguages();
    extras.push_back(code);
    state_.save({{"dictationExtraLanguages", extras}});
}

void WelcomeView::removeSpoken(const std::string& code, const std::string& main,
                               const std::vector<std::string>& extras) {
    if (code != main) {
        auto kept = extras;
        std::erase(kept, code);
        state_.save({{"dictationExtraLanguages", kept}});
        return;
    }
    const std::string next = extras.empty() ? "auto" : extras.front();
    const std::vector<std::string> rest = extras.empty() ? extras : std::vector(extras.begin() + 1, extras.end());
    state_.save({{"dictationLanguage", next}, {"dictationExtraLanguages", rest}});
}

std::vector<AMenuEntry> WelcomeView::addMenuEntries() {
    const auto languages = spoken();
    const std::set<std::string> taken(languages.begin(), languages.end());
    std::vector<AMenuEntry> entries;
    int id = 0;
    for (const auto& item : languageItems(state_, taken)) {
        AMenuEntry entry;
        entry.id = id++;
        entry.title = item.name;
        entry.flag = item.flag;
        entry.action = [this, code = item.code] { addSpoken(code); };
        entries.push_back(std::move(entry));
    }
    return entries;
}

void WelcomeView::setTarget(const std::string& code) { state_.save({{"targetLanguage", code}}); }

// --- Downloads and measurements ---

WelcomeView::Pending WelcomeView::pending() const {
    Pending pending;
    const auto& whisper = state_.whisperStatus();
    const auto& voice = state_.supertonicStatus();
    pending.whisper = wantWhisper_ && !whisper.installed && !whisper.downloading;
    pending.voice = wantVoice_ && !voice.installed && !voice.downloading;
    if (!mode_ || *mode_ == WelcomeMode::online) return pending;
    for (const auto& model : state_.localModels().catalog().models) {
        if (!wantLocal_.contains(model.id)) continue;
        const auto status = state_.localStatus().find(model.id);
        const bool missing =
            status == state_.localStatus().end() || (!status->second.installed && !status->second.downloading);
        if (missing) pending.local.push_back(model.id);
    }
    return pending;
}

WelcomeView::Keys WelcomeView::markChosenModel() {
    // A snapshot run pictures the flow and leaves the settings as they are.
    if (!mode_ || *mode_ == WelcomeMode::online || snapshot()) return {};
    const auto& models = state_.localModels().catalog().models;
    for (auto model = models.rbegin(); model != models.rend(); ++model) {
        if (!wantLocal_.contains(model->id)) continue;
        state_.save({{"localLlmModel", model->id}});
        return {"localLlmModel"};
    }
    return {};
}

void WelcomeView::download() {
    // A snapshot run downloads nothing.
    if (snapshot()) return;
    const auto work = pending();
    if (!work.local.empty()) saved_(markChosenModel());
    if (work.whisper) startWhisper();
    if (work.voice) startVoice();
    if (!work.local.empty()) startLocal(work.local);
    if (mode_ != WelcomeMode::online && mode_) measureAfterDownloads();
}

void WelcomeView::retryDownload(ModelEngine engine) {
    if (snapshot()) return;
    const auto work = pending();
    switch (engine) {
        case ModelEngine::recognition:
            if (work.whisper) startWhisper();
            break;
        case ModelEngine::voice:
            if (work.voice) startVoice();
            break;
        case ModelEngine::translation:
            if (work.local.empty()) break;
            saved_(markChosenModel());
            startLocal(work.local);
            break;
    }
    if (mode_ != WelcomeMode::online && mode_) measureAfterDownloads();
}

void WelcomeView::retryMeasurement(ModelEngine engine) {
    auto& diagnostics = state_.diagnostics();
    diagnostics.measure(diagnostics.targets(diagnostics.downloaded(engine)));
}

void WelcomeView::startWhisper() {
    downloads_.start([state = &state_, main = MainQueue::shared(), alive = QPointer(&state_)] {
        state->whisperModels().download(false);
        main->post([alive] {
            if (!alive || !alive->whisperModels().isInstalled()) return;
            alive->save({{"dictationEnabled", true}});
            alive->onSettingsSaved({"dictationEnabled"});
        });
    });
}

void WelcomeView::startVoice() {
    downloads_.start([state = &state_] { state->supertonicModels().download(false); });
}

void WelcomeView::startLocal(std::vector<std::string> ids) {
    localWanted_ = std::make_shared<std::atomic_bool>(true);
    downloads_.start([state = &state_, ids = std::move(ids), wanted = localWanted_] {
        for (const auto& id : ids) {
            if (!*wanted) return;
            state->localModels().download(id);
        }
    });
}

void WelcomeView::pauseLocalDownloads() {
    *localWanted_ = false;
    state_.whisperModels().pause();
    for (const auto& id : wantLocal_) state_.localModels().pause(id);
}

void WelcomeView::measureAfterDownloads() {
    // A snapshot run measures nothing.
    if (snapshot()) return;
    state_.diagnostics().measureAfterDownloads(std::chrono::seconds(pollSeconds));
}

std::int64_t WelcomeView::size(WelcomeMode mode) const {
    std::int64_t bytes = state_.supertonicStatus().total;
    if (mode == WelcomeMode::online) return bytes;
    const auto& models = state_.localModels().catalog().models;
    return bytes + state_.whisperStatus().total + (models.empty() ? 0 : models.front().approxBytes);
}

WelcomeView::RowStatus WelcomeView::rowStatus(ModelEngine engine) const {
    switch (engine) {
        case ModelEngine::recognition: {
            const auto& status = state_.whisperStatus();
            return {status.installed, status.downloading, status.received,   status.total,
                    status.error,     status.phase,       status.retryReason};
        }
        case ModelEngine::voice: {
            const auto& status = state_.supertonicStatus();
            return {status.installed, status.downloading, status.received,   status.total,
                    status.error,     status.phase,       status.retryReason};
        }
        case ModelEngine::translation: {
            const auto& models = state_.localModels().catalog().models;
            if (models.empty()) return {};
            const auto status = state_.localStatus().find(models.front().id);
            if (status == state_.localStatus().end()) return {false, false, 0, models.front().approxBytes, {}};
            const auto& found = status->second;
            return {found.installed, found.downloading, found.received,   found.total,
                    found.error,     found.phase,       found.retryReason};
        }
    }
    return {};
}

WelcomeView::SpeedStatus WelcomeView::speedStatus(ModelEngine engine) const {
    const auto model = SModelLine::model(state_, engine);
    const auto& diagnostics = state_.diagnostics();
    if (diagnostics.measuring(engine, model.id)) {
        double fraction = 0;
        const auto& progress = diagnostics.progress();
        if (diagnostics.currentDevice(engine, model.id) && progress) fraction = progress->share();
        return {SpeedStatus::Form::measuring, fraction, APill::Kind::neu, ""};
    }
    const auto& t = state_.t();
    const auto speed = SModelLine::speed(state_, engine);
    if (speed && speed->failed) return {SpeedStatus::Form::failed, 0, APill::Kind::bad, t("welcome.measureFailed")};
    if (!speed) {
        // "Waiting" only for what comes: a download on its way, or a measurement queued after the downloads.
        const auto status = need(engine);
        const bool measured = diagnostics.afterDownloads() == ModelDiagnostics::AfterDownloads::done;
        if (status == Need::failed || (status == Need::ready && measured))
            return {SpeedStatus::Form::unmeasured, 0, APill::Kind::neu, t("welcome.notMeasured")};
        return {SpeedStatus::Form::waiting, 0, APill::Kind::neu, t("welcome.waits")};
    }
    // The model line without its size: what remains is the speed.
    const std::string separator = " · ";
    const auto meta = SModelLine::meta(state_, engine, true);
    const auto size = meta.find(separator);
    std::string text = t(speed->device == EngineDevice::gpu ? "s.mo.gpu" : "device.processor");
    if (size != std::string::npos) text += separator + meta.substr(size + separator.size());
    return {SpeedStatus::Form::rated, 0, pillKind(SpeedRatings::of(engine, speed->figure)), text};
}

WelcomeView::Need WelcomeView::need(ModelEngine engine) const {
    const auto status = rowStatus(engine);
    if (status.installed) return Need::ready;
    if (!status.downloading && status.error) return Need::failed;
    return Need::coming;
}

std::optional<std::string> WelcomeView::needNote(ModelEngine engine) const {
    switch (need(engine)) {
        case Need::ready:
            return std::nullopt;
        case Need::coming:
            return state_.t()("welcome.waitsFor." + name(engine));
        case Need::failed:
            return state_.t()("welcome.needs." + name(engine));
    }
    return std::nullopt;
}

std::optional<std::string> WelcomeView::slowHint() const {
    const auto slow = state_.diagnostics().slowModels();
    if (slow.empty()) return std::nullopt;
    const auto& [model, speed] = slow.front();
    const auto& t = state_.t();
    const auto speedText = t("device.speed." + name(model.engine), {{"sec", SModelLine::seconds(state_, speed.figure)},
                                                                    {"device", DeviceNames::name(speed.device, t)}});
    return t("welcome.slowHint", {{"model", model.name}, {"speed", speedText}});
}

std::vector<ModelEngine> WelcomeView::downloadEngines() const {
    std::vector<ModelEngine> engines;
    if (wantWhisper_) engines.push_back(ModelEngine::recognition);
    if (mode_ && *mode_ != WelcomeMode::online) engines.push_back(ModelEngine::translation);
    engines.push_back(ModelEngine::voice);
    return engines;
}

std::vector<ModelEngine> WelcomeView::speedEngines() const {
    std::vector<ModelEngine> engines;
    if (mode_ && *mode_ != WelcomeMode::online) engines.push_back(ModelEngine::translation);
    if (wantWhisper_) engines.push_back(ModelEngine::recognition);
    engines.push_back(ModelEngine::voice);
    return engines;
}

// --- Choices and the footer's actions ---

void WelcomeView::choose(WelcomeMode mode) {
    mode_ = mode;
    wantWhisper_ = mode != WelcomeMode::online;
    wantVoice_ = true;
    // The cloud needs no local model: what was downloading for another mode stops, its partial files kept for
    // when the user comes back to it.
    if (mode == WelcomeMode::online) pauseLocalDownloads();
    rebuild();
}

void WelcomeView::setStep(WelcomeStep step) {
    step_ = step;
    rebuild();
    stepShown();
}

void WelcomeView::stepShown() {
    if (step_ == WelcomeStep::languages && pending().any()) download();
    if (step_ == WelcomeStep::models) measureAfterDownloads();
}

void WelcomeView::goOn() {
    switch (step_) {
        case WelcomeStep::mode:
            if (mode_) setStep(WelcomeStep::languages);
            return;
        case WelcomeStep::languages:
            if (pending().any()) download();
            setStep(WelcomeStep::models);
            return;
        case WelcomeStep::models:
            setStep(WelcomeStep::finish);
            return;
        case WelcomeStep::finish:
            openApp();
            return;
    }
}

void WelcomeView::back() {
    if (step_ == WelcomeStep::mode) return;
    setStep(static_cast<WelcomeStep>(static_cast<int>(step_) - 1));
}

void WelcomeView::skip() {
    state_.diagnostics().cancel();
    setStep(WelcomeStep::finish);
}

WelcomeView::Keys WelcomeView::applyChoice() {
    if (!mode_) return {};
    Keys changed{"welcomeDone"};
    state_.save({{"welcomeDone", true}});
    const auto patch = WelcomeModes::speechSettings(*mode_, wantWhisper_, state_.whisperModels().isInstalled());
    if (!patch.empty()) {
        state_.save(patch);
        for (const auto& [key, value] : patch) changed.insert(key);
    }
    if (!state_.supertonicModels().isInstalled() && !state_.supertonicStatus().downloading && !snapshot()) {
        downloads_.start([models = &state_.supertonicModels()] { models->download(false); });
    }
    if (*mode_ != WelcomeMode::online) measureAfterDownloads();
    changed.merge(markChosenModel());
    return changed;
}

void WelcomeView::openApp() {
    AppState& state = state_;
    finish_(applyChoice());
    state.mainWindowOpener();
}

void WelcomeView::signIn() {
    AppState& state = state_;
    const auto open = openSettings;
    finish_(applyChoice());
    open(SettingsSection::account, std::nullopt);
    state.mainWindowOpener();
}

// --- Layout ---

void WelcomeView::rebuild() {
    clear(stack_);
    live_ = nullptr;
    liveLayout_ = nullptr;
    mainButton_ = nullptr;
    stack_->addWidget(stepsBar());
    stack_->addSpacing(26);
    switch (step_) {
        case WelcomeStep::mode:
            stack_->addWidget(modeStep());
            break;
        case WelcomeStep::languages:
            stack_->addWidget(languagesStep());
            break;
        case WelcomeStep::models:
            stack_->addWidget(speedStep());
            break;
        case WelcomeStep::finish:
            stack_->addWidget(finishStep());
            break;
    }
    stack_->addStretch(1);
    clear(footerStack_);
    footerStack_->addWidget(footer());
}

std::vector<std::string> WelcomeView::waitingNotes() const {
    std::vector<std::string> notes;
    for (const auto engine : downloadEngines()) {
        if (auto note = needNote(engine)) notes.push_back(std::move(*note));
    }
    return notes;
}

void WelcomeView::refreshLive() {
    if (step_ == WelcomeStep::mode) return rebuild();
    // The last step changes only when what waits changes, not with every byte of a download.
    if (step_ == WelcomeStep::finish) {
        if (waitingNotes() != shownNotes_) rebuild();
        return;
    }
    if (!liveLayout_) return;
    clear(liveLayout_);
    fillLive();
}

QWidget* WelcomeView::stepsBar() {
    auto* bar = new QWidget;
    auto* row = bare(new QHBoxLayout(bar), 22);
    const auto& t = state_.t();
    for (const auto step : welcomeSteps) {
        const int index = static_cast<int>(step);
        const bool current = step == step_;
        auto* item = new QWidget;
        auto* line = bare(new QHBoxLayout(item), 8);
        line->addWidget(new StepDot(index + 1, index < static_cast<int>(step_), current));
        line->addWidget(
            label(t("welcome.step." + std::to_string(index)), 13, FontWeight::regular, current ? A::fg : A::muted));
        row->addWidget(uiAnchor(item, "welcome.stepsBar." + std::to_string(index)));
    }
    row->addStretch(1);
    return bar;
}

QWidget* WelcomeView::heading(const std::string& title, const std::string& subtitle) {
    auto* box = new QWidget;
    auto* stack = bare(new QVBoxLayout(box), 8);
    auto* titleLabel = label(title, 30, FontWeight::bold, std::nullopt, true);
    auto font = titleLabel->font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.5);
    titleLabel->setFont(font);
    titleLabel->setHeading(true);
    stack->addWidget(uiAnchor(titleLabel, "welcome.heading"));
    stack->addWidget(label(subtitle, 15, FontWeight::regular, A::muted, true));
    return box;
}

QWidget* WelcomeView::modeStep() {
    auto* page = new QWidget;
    auto* stack = bare(new QVBoxLayout(page), 0);
    const auto& t = state_.t();
    stack->addWidget(heading(t("welcome.title"), t("welcome.subtitleA")));
    stack->addSpacing(22);
    auto* cards = new QWidget;
    auto* row = bare(new QHBoxLayout(cards), 10);
    for (const auto mode : welcomeModes) row->addWidget(modeCard(mode), 1);
    stack->addWidget(cards);
    return page;
}

QWidget* WelcomeView::modeCard(WelcomeMode mode) {
    const auto& t = state_.t();
    const std::string key = "welcome.mode." + std::string(rawValue(mode));
    auto* card = new Card(A::surface, 14);
    card->select(mode_ == mode, A::sel);
    card->setAccessibleName(QString::fromStdString(t(key)));
    auto* stack = bare(new QVBoxLayout(card), 8);
    stack->setContentsMargins(16, 16, 16, 16);
    const auto icon = mode == WelcomeMode::local    ? std::pair{"shield", A::accent}
                      : mode == WelcomeMode::online ? std::pair{"cloud", A::cloud}
                                                    : std::pair{"grid", A::markText};
    stack->addWidget(iconTile(icon.first, icon.second));
    stack->addWidget(label(t(key), 15, FontWeight::semibold, std::nullopt, true));
    auto* description = label(t(key + "Desc"), 12.5, FontWeight::regular, A::muted, true);
    stack->addWidget(description);
    if (mode == WelcomeMode::online) {
        if (const auto hint = slowHint())
            stack->addWidget(uiAnchor(label(*hint, 12, FontWeight::medium, A::accent, true), "welcome.slowHint"));
    }
    stack->addSpacing(6);
    stack->addStretch(1);
    stack->addWidget(label(t(key + "Size", {{"size", SModelLine::gb(state_, size(mode))}}), 11, FontWeight::regular,
                           A::subtle, true));
    for (auto* child : card->findChildren<QWidget*>()) child->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(card, &QAbstractButton::clicked, this, [this, mode] { choose(mode); });
    return uiAnchor(card, key);
}

QWidget* WelcomeView::languagesStep() {
    auto* page = new QWidget;
    auto* stack = bare(new QVBoxLayout(page), 0);
    const auto& t = state_.t();
    stack->addWidget(heading(t("welcome.langTitleA"), t("welcome.langSubA")));
    stack->addSpacing(22);
    stack->addWidget(new ACap(t("welcome.youSpeakA")));
    stack->addSpacing(10);

    const auto main = mainLanguage();
    const auto extras = extraLanguages();
    const auto languages = spoken();
    auto* chips = new QWidget;
    auto* flow = new FlowLayout(8, 8, chips);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const auto& code : languages) {
        auto* chip = new AChip({"check", LanguageNames::inInterface(code, state_)}, Size::l, true, false);
        chip->setToolTip(QString::fromStdString(t("welcome.removeLang")));
        connect(chip, &QAbstractButton::clicked, this,
                [this, code, main, extras] { removeSpoken(code, main, extras); });
        flow->addWidget(uiAnchor(chip, "welcome.chip." + code));
    }
    auto* addLabel = label("+ " + t("welcome.addLang"), 14, FontWeight::semibold, A::accent);
    addLabel->setFixedHeight(34);
    auto* add = new AMenu([this] { return addMenuEntries(); }, addLabel, 220);
    flow->addWidget(uiAnchor(add, "welcome.youSpeak"));
    stack->addWidget(chips);
    stack->addSpacing(18);

    auto* targetRow = new QWidget;
    auto* row = bare(new QHBoxLayout(targetRow), 12);
    row->addWidget(new ACap(t("welcome.translateToA")), 0, Qt::AlignVCenter);
    auto* dropdown =
        new ADropdown<std::string>({[this] { return target(); }, [this](const std::string& code) { setTarget(code); }},
                                   languageOptions(state_, std::nullopt, {}), std::nullopt, t("welcome.translateToA"));
    // The dropdown names itself after its choice; the holder keeps the step's name for it.
    auto* holder = new QWidget;
    bare(new QHBoxLayout(holder), 0)->addWidget(dropdown);
    row->addWidget(uiAnchor(holder, "welcome.translateTo"), 0, Qt::AlignVCenter);
    row->addStretch(1);
    stack->addWidget(targetRow);
    stack->addSpacing(26);
    stack->addWidget(new ACap(t("welcome.downloads")));
    stack->addSpacing(10);
    live_ = new QWidget;
    liveLayout_ = static_cast<QVBoxLayout*>(bare(new QVBoxLayout(live_), 0));
    fillLive();
    stack->addWidget(live_);
    return page;
}

QWidget* WelcomeView::downloadRow(ModelEngine engine) {
    const auto& t = state_.t();
    const auto status = rowStatus(engine);
    auto* row = new QWidget;
    auto* stack = bare(new QVBoxLayout(row), 10);
    stack->setContentsMargins(16, 13, 16, 13);
    auto* line = bare(new QHBoxLayout, 14);
    auto* names = bare(new QVBoxLayout, 2);
    names->addWidget(label(t("s.mo.name." + name(engine)), 14));
    names->addWidget(label(t("welcome.for." + name(engine), {{"size", SModelLine::gb(state_, status.total)}}), 12,
                           FontWeight::regular, A::subtle));
    line->addLayout(names);
    line->addStretch(1);
    QWidget* shown = nullptr;
    if (status.installed) {
        shown = new APill(APill::Kind::ok, t("s.ready"));
    } else if (status.downloading) {
        shown = label(downloadingText(status), 13, FontWeight::regular, A::muted);
    } else if (status.error) {
        // An error that is a text of the interface (a model not offered yet) is shown in words.
        shown = new APill(APill::Kind::bad, t.has(*status.error) ? t(*status.error) : *status.error);
    } else {
        shown = new APill(APill::Kind::neu, t("welcome.queued"));
    }
    line->addWidget(uiAnchor(shown, "welcome.download.state"));
    if (!status.installed && !status.downloading && status.error)
        line->addWidget(retryButton([this, engine] { retryDownload(engine); }));
    stack->addLayout(line);
    if (status.downloading) {
        const double total = status.total < 1 ? 1 : static_cast<double>(status.total);
        stack->addWidget(new ABar({{static_cast<double>(status.received) / total, A::accent}}, 6));
    }
    return uiAnchor(row, "welcome.download." + name(engine));
}

std::string WelcomeView::downloadingText(const RowStatus& status) const {
    const auto& t = state_.t();
    if (status.phase == DownloadPhase::connecting) return t("download.connecting");
    if (status.phase == DownloadPhase::retrying) {
        const auto reason =
            status.retryReason ? t(status.retryReason->key, status.retryReason->params) : t(RetryReasons::other);
        return t("download.retrying", {{"reason", reason}});
    }
    const auto got = state_.decimal(static_cast<double>(status.received) / 1e9, 1, 1);
    return t("welcome.ofSize", {{"got", got}, {"size", SModelLine::gb(state_, status.total)}});
}

QWidget* WelcomeView::speedStep() {
    auto* page = new QWidget;
    auto* stack = bare(new QVBoxLayout(page), 0);
    const auto& t = state_.t();
    stack->addWidget(heading(t("welcome.speedTitle"), t("welcome.speedSub")));
    stack->addSpacing(22);
    live_ = new QWidget;
    liveLayout_ = static_cast<QVBoxLayout*>(bare(new QVBoxLayout(live_), 0));
    fillLive();
    stack->addWidget(live_);
    stack->addSpacing(20);
    stack->addWidget(new AStrip(AStrip::Kind::neu, "info", t("welcome.permissionsLater")));
    return uiAnchor(page, "welcome.diagnostics");
}

QWidget* WelcomeView::speedRow(ModelEngine engine) {
    auto* row = new QWidget;
    row->setMinimumHeight(50);
    auto* line = bare(new QHBoxLayout(row), 14);
    line->setContentsMargins(16, 8, 16, 8);
    auto* names = bare(new QVBoxLayout, 2);
    names->addWidget(label(state_.t()("s.mo.name." + name(engine)), 14));
    // A model that will not come is said in words: what waits for it.
    if (need(engine) == Need::failed) {
        names->addWidget(
            uiAnchor(label(*needNote(engine), 12, FontWeight::regular, A::subtle, true), "welcome.speed.needs"));
    }
    line->addLayout(names, 1);
    line->addWidget(speedStatusView(engine));
    return uiAnchor(row, "welcome.speed." + name(engine));
}

QWidget* WelcomeView::retryButton(const std::function<void()>& retry) {
    auto* button = new AButton(state_.t()("welcome.retry"), {Kind::secondary, Size::s, false});
    connect(button, &QAbstractButton::clicked, this, retry);
    return uiAnchor(button, "welcome.retry");
}

QWidget* WelcomeView::speedStatusView(ModelEngine engine) {
    const auto status = speedStatus(engine);
    if (status.form != SpeedStatus::Form::measuring) {
        auto* pill = uiAnchor(new APill(status.kind, status.text), "welcome.speed.pill");
        const bool failedDownload = status.form == SpeedStatus::Form::unmeasured && need(engine) == Need::failed;
        if (status.form != SpeedStatus::Form::failed && !failedDownload) return pill;
        auto* box = new QWidget;
        auto* line = bare(new QHBoxLayout(box), 10);
        line->addWidget(pill, 0, Qt::AlignVCenter);
        line->addWidget(retryButton([this, engine, failedDownload] {
                            if (failedDownload)
                                retryDownload(engine);
                            else
                                retryMeasurement(engine);
                        }),
                        0, Qt::AlignVCenter);
        return box;
    }
    auto* box = new QWidget;
    auto* line = bare(new QHBoxLayout(box), 10);
    auto* bar = new ABar({{status.fraction, A::accent}}, 6);
    bar->setFixedSize(140, 6);
    line->addWidget(bar, 0, Qt::AlignVCenter);
    const auto percent = std::llround(status.fraction * 100);
    line->addWidget(
        uiAnchor(label(std::to_string(percent) + " %", 13, FontWeight::regular, A::muted), "welcome.speed.percent"));
    return box;
}

void WelcomeView::fillLive() {
    auto* group = new AGroup;
    if (step_ == WelcomeStep::languages) {
        for (const auto engine : downloadEngines()) group->addRow(downloadRow(engine));
        liveLayout_->addWidget(group);
        return;
    }
    for (const auto engine : speedEngines()) group->addRow(speedRow(engine));
    liveLayout_->addWidget(group);
    const auto hint = slowHint();
    if (!hint || state_.diagnostics().afterDownloads() != ModelDiagnostics::AfterDownloads::done) return;
    liveLayout_->addSpacing(12);
    auto* slow = new QWidget;
    auto* line = bare(new QHBoxLayout(slow), 10);
    line->addWidget(label(*hint, 13, FontWeight::regular, std::nullopt, true), 1);
    line->addStretch(0);
    liveLayout_->addWidget(uiAnchor(slow, "welcome.diagSlow"));
}

QWidget* WelcomeView::finishStep() {
    auto* page = new QWidget;
    auto* stack = bare(new QVBoxLayout(page), 0);
    const auto& t = state_.t();
    shownNotes_ = waitingNotes();
    // "All set" only when every model the mode needs is there; else what waits for which download.
    stack->addWidget(
        heading(t(shownNotes_.empty() ? "welcome.doneTitleA" : "welcome.doneTitleWaiting"), t("welcome.doneSubA")));
    stack->addSpacing(22);
    if (!shownNotes_.empty()) {
        auto* notes = new QWidget;
        auto* lines = bare(new QVBoxLayout(notes), 4);
        for (const auto& note : shownNotes_) lines->addWidget(label(note, 13, FontWeight::regular, std::nullopt, true));
        lines->addWidget(label(t("welcome.background"), 13, FontWeight::regular, A::muted, true));
        stack->addWidget(uiAnchor(new AStrip(AStrip::Kind::warn, "download", notes), "welcome.waiting"));
        stack->addSpacing(16);
    }
    auto* cards = new QWidget;
    auto* grid = new QGridLayout(cards);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(12);
    const std::array<std::array<const char*, 4>, 4> keys{{
        {"translate", "welcome.k.quick", "welcome.k.quickDesc", "hotkey"},
        {"pencil", "welcome.k.check", "welcome.k.checkDesc", "inlineCheckHotkey"},
        {"mic", "ws.page.dictation", "welcome.k.dictationDesc", "dictationHotkey"},
        {"interp", "ws.page.interpreter", "welcome.k.interpDesc", "interpreterHotkey"},
    }};
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const auto& [icon, title, description, hotkey] = keys[i];
        grid->addWidget(keyCard(icon, t(title), t(description), hotkey), static_cast<int>(i / 2),
                        static_cast<int>(i % 2));
    }
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    stack->addWidget(cards);
    if (mode_ == WelcomeMode::online || mode_ == WelcomeMode::hybrid) {
        stack->addSpacing(20);
        auto* content = new QWidget;
        auto* line = bare(new QHBoxLayout(content), 12);
        line->addWidget(label(t("welcome.cloudNote"), 13, FontWeight::regular, std::nullopt, true), 1);
        auto* signInButton = new AButton(t("welcome.signIn"), {Kind::secondary, Size::s, false});
        connect(signInButton, &QAbstractButton::clicked, this, [this] { signIn(); });
        line->addWidget(uiAnchor(signInButton, "welcome.signIn"), 0, Qt::AlignVCenter);
        stack->addWidget(uiAnchor(new AStrip(AStrip::Kind::info, "cloud", content), "welcome.cloudStrip"));
    }
    return page;
}

QWidget* WelcomeView::keyCard(const std::string& icon, const std::string& title, const std::string& description,
                              const std::string& hotkey) {
    const auto accelerator = state_.settings().string(hotkey).value_or("");
    auto* card = new Card(A::surface, 14);
    card->setFocusPolicy(Qt::NoFocus);
    auto* stack = bare(new QVBoxLayout(card), 10);
    stack->setContentsMargins(16, 16, 16, 16);
    auto* top = bare(new QHBoxLayout, 10);
    auto* glyph = new AIcon(icon, 18, 1.8);
    kit::setForeground(glyph, A::accent);
    top->addWidget(glyph);
    top->addWidget(label(title, 17, FontWeight::semibold), 1);
    stack->addLayout(top);
    stack->addWidget(label(description, 13, FontWeight::regular, A::muted, true));
    stack->addWidget(uiAnchor(new AKeys(Hotkey::keycaps(accelerator), false, 12), "welcome.keys"), 0, Qt::AlignLeft);
    stack->addStretch(1);
    return uiAnchor(card, "welcome.key." + hotkey);
}

QWidget* WelcomeView::footer() {
    const auto& t = state_.t();
    auto* bar = new QWidget;
    auto* row = bare(new QHBoxLayout(bar), 0);
    const char* note = step_ == WelcomeStep::languages ? "welcome.background"
                       : step_ == WelcomeStep::finish  ? "welcome.keysLater"
                                                       : nullptr;
    if (note) row->addWidget(uiAnchor(label(t(note), 12, FontWeight::regular, A::subtle), "welcome.note"));
    row->addStretch(1);
    if (step_ == WelcomeStep::models) {
        auto* skipButton = new PlainButton(t("welcome.skip"), 14, A::muted);
        connect(skipButton, &QAbstractButton::clicked, this, [this] { skip(); });
        row->addWidget(uiAnchor(skipButton, "welcome.skip"));
        row->addSpacing(14);
    }
    if (step_ != WelcomeStep::mode) {
        auto* backButton = new AButton(t("welcome.back"), {Kind::secondary, Size::l, false});
        connect(backButton, &QAbstractButton::clicked, this, [this] { back(); });
        row->addWidget(uiAnchor(backButton, "welcome.back"));
        row->addSpacing(10);
    }
    const bool last = step_ == WelcomeStep::finish;
    auto* main = new AButton(t(last ? "welcome.openApp" : "welcome.continue"), {Kind::primary, Size::l, false});
    main->setEnabled(step_ != WelcomeStep::mode || mode_.has_value());
    connect(main, &QAbstractButton::clicked, this, [this] { goOn(); });
    row->addWidget(uiAnchor(main, last ? "welcome.openApp" : "welcome.continue"));
    mainButton_ = main;
    return bar;
}

}  // namespace tolvex
