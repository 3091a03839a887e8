/*
 * Shows the state of a run in one strip: a level meter, a line of status text, and two clickable
 * marks for saving and recording. Changes in the observed state, the settings or the texts all
 * lead to refresh(), which works out whether a run is active, passes that to the meter and to
 * heard(), and sets the marks from the live session. The meter reads the levels itself while
 * painting, so refresh() passes it no samples. The interface state, observed state and live
 * session are held by reference and must outlive the footer.
 */
#include "InterpreterWindow/InterpreterFooter.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "InterpreterKit/Hairline.hpp"
#include "InterpreterKit/InterpreterLevelBars.hpp"
#include "InterpreterService/InterpreterLiveSession.hpp"
#include "InterpreterService/InterpreterObserved.hpp"
#include "Kit/Base/KitAccessible.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Popups/ToolTip.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Metrics.hpp"
#include "Kit/Style/RoundedGround.hpp"
#include "Kit/Style/Shapes.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "Kit/Style/Symbols.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "State/InterfaceState.hpp"
#include "State/SettingsState.hpp"

namespace tolvex {

namespace {

using Status = InterpreterObserved::Status;

// One capsule 3 wide per level, bottom-aligned in 18: measured while running, else 3 high in subtle at 0.6. A reader
// hears a progress bar of 0 ... 100 holding the latest level, read on demand rather than announced at each move.
class FooterLevels : public QWidget {
public:
    // The accessible value is computed from the widget when a reader asks for it, with the level
    // scaled to percent: 0.42 is read as 42. The cast relies on the function being registered for
    // this class.
    explicit FooterLevels(const InterpreterObserved& observed) : observed_(observed) {
        kit::readAs(*this, "tolvex::FooterLevels",
                    {.role = QAccessible::ProgressBar, .value = [](const QWidget& meter) {
                         return kit::ValueRange{0, 100, 100 * static_cast<const FooterLevels&>(meter).latest(), 0};
                     }});
        kit::followTheme(this);
    }

    // The latest level in 0 ... 1 while running, else 0.
    double latest() const { return InterpreterLevelBars::latestOf(observed_.levels(), running_); }

    void setRunning(bool running) {
        // Repaints even when the flag is unchanged, because refresh() also comes through here when
        // just the levels have moved.
        running_ = running;
        update();
    }
    QSize sizeHint() const override {
        // Bars are 3 wide with 2 between them, so 5 levels need 5 * 3 + 4 * 2 = 23. The max keeps
        // the gap count at 0 rather than -1 when there are no levels.
        const auto count = static_cast<int>(observed_.levels().size());
        return {count * 3 + std::max(count - 1, 0) * 2, static_cast<int>(InterpreterFooter::meterHeight)};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor colour = kit::resolve(running_ ? A::accent : SkinColors::current().subtle.opacity(0.6), this);
        double x = 0;
        for (const float level : observed_.levels()) {
            const double bar = running_ ? InterpreterFooter::barHeight(level) : 3;
            // Bars stand on the lower edge of an 18-high band centred in the widget. At a height
            // of 36 that edge is at (36 + 18) / 2 = 27, so a bar of 9 starts at 18.
            const QRectF rect(x, (height() + InterpreterFooter::meterHeight) / 2 - bar, 3, bar);
            painter.fillPath(kit::roundedPath(rect, kit::metrics::capsule), colour);
            // Bar width plus gap, 3 + 2; it has to agree with the width given by sizeHint().
            x += 5;
        }
    }

private:
    const InterpreterObserved& observed_;
    bool running_ = false;
};

}  // namespace

FooterMark::FooterMark(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    kit::followTheme(this);
}

// The help text serves as tooltip and accessible name, since the mark itself shows a symbol and no
// words. The tint counts only while the mark is on.
void FooterMark::setMark(std::string symbol, bool on, DynColor tint, const std::string& help) {
    symbol_ = std::move(symbol);
    on_ = on;
    tint_ = tint;
    kit::setToolTip(this, help);
    setAccessibleName(QString::fromStdString(help));
    update();
}

void FooterMark::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor subtle = kit::resolve(SkinColors::current().subtle, this);
    const QRectF frame((width() - 14) / 2.0, (height() - 14) / 2.0, 14, 14);
    kit::Symbols::paint(painter, frame, symbol_, kit::metrics::dsSymbolWeight,
                        on_ ? kit::resolve(tint_, this) : subtle);
    if (on_) return;
    // The origin moves to the centre before the rotation, so the upright bar turns about its own
    // middle. At -45 degrees it runs from top left to bottom right across the symbol.
    painter.translate(width() / 2.0, height() / 2.0);
    painter.rotate(-45);
    painter.fillPath(kit::roundedPath(QRectF(-0.75, -9, 1.5, 18), kit::metrics::capsule), subtle);
}

InterpreterFooter::InterpreterFooter(const InterfaceState& ui, const SettingsState& settings,
                                     const InterpreterObserved& observed, const InterpreterLiveSession& live,
                                     std::function<void()> openSettings, QWidget* parent)
    : QWidget(parent), ui_(ui), observed_(observed), live_(live) {
    // The skin is read once, so the margins, the hairline and the outline chosen here hold for the
    // life of the widget. Graphite gives a flush strip under a hairline; other skins give an
    // outlined capsule set in by margins.
    const bool graphite = Skins::current() == Skin::graphite;
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(graphite ? QMargins() : QMargins(10, 6, 10, 10));
    if (graphite) outer->addWidget(new Hairline);
    auto* strip = new QWidget;
    strip->setFixedHeight(height);
    if (!graphite) kit::bordered(strip, SkinField::surface, kit::metrics::capsule, SkinField::line);
    outer->addWidget(strip);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(12);

    meter_ = new FooterLevels(observed);
    row->addWidget(meter_);
    status_ = uiAnchor(new KitLabel, "interp.footer.heard");
    status_->setFont(kit::font(12));
    row->addWidget(status_, 1);
    row->addSpacing(8);
    auto* marks = new QHBoxLayout;
    marks->setSpacing(10);
    saved_ = uiAnchor(new FooterMark, "interp.footer.saved");
    recorded_ = uiAnchor(new FooterMark, "interp.footer.recorded");
    for (FooterMark* mark : {saved_, recorded_}) {
        // Both connections hold their own copy of openSettings. It must not be empty, as calling
        // an empty std::function throws.
        connect(mark, &QAbstractButton::clicked, this, [openSettings] { openSettings(); });
        marks->addWidget(mark);
    }
    row->addLayout(marks);

    // The levels are listed because the refresh is what makes the meter repaint. The live session
    // is not subscribed to here; its answers are read again at each refresh.
    onAnyChange(this, &InterpreterFooter::refresh, observed.status, observed.levels, observed.inputMuted,
                observed.sourceLang, observed.detectedLang, observed.lag, observed.recordingSpeech, observed.record);
    ui.texts.onChange(this, &InterpreterFooter::refresh);
    settings.version.onChange(this, &InterpreterFooter::refresh);
    refresh();
}

double InterpreterFooter::barHeight(float level) {
    // Tested first because std::clamp hands a NaN back unchanged, and the bar would then have no
    // valid height.
    if (std::isnan(level)) return 3;
    // A level of 0.5 gives 9, while 0.1 gives 1.8 and is raised to 3, and 1.4 gives 25.2 and is
    // cut to 18.
    return std::clamp(static_cast<double>(level) * meterHeight, 3.0, meterHeight);
}

std::string InterpreterFooter::heard(const InterfaceState& ui, const InterpreterObserved& observed, bool running) {
    const auto& t = ui.t();
    const Status status = observed.status();
    // The order decides the text. Starting counts as running in refresh(), so it needs its own
    // answer before the running test, and a muted input hides the language and lag while
    // listening.
    if (status == Status::finishing) return t("interp.finishing");
    if (status == Status::listening && observed.inputMuted()) return t("interp.inputMuted");
    if (status == Status::starting) return t("interp.starting");
    if (!running) return t("interp.idle");
    std::vector<std::string> parts;
    // With "auto" the detected language is used, and there may be none yet; a chosen language is
    // always shown.
    const std::optional<std::string> code =
        observed.sourceLang() == "auto" ? observed.detectedLang() : std::optional(observed.sourceLang());
    if (code) {
        const auto& languages = ui.languages();
        // A code that is missing from the language list is shown as it is, so the language does
        // not vanish from the text.
        const auto named = std::ranges::find(languages, *code, &Language::code);
        parts.push_back(named == languages.end() ? *code : named->name);
    }
    if (observed.lag()) parts.push_back(t("interp.lag", {{"seconds", ui.decimal(*observed.lag(), 1, 1)}}));
    // Listening with neither a language nor a lag still gets a text. This return also guarantees
    // that parts.front() below has an element.
    if (parts.empty()) return t("interp.listening");
    std::string text = parts.front();
    for (std::size_t i = 1; i < parts.size(); ++i) text += " · " + parts[i];
    return text;
}

void InterpreterFooter::refresh() {
    const Status status = observed_.status();
    const bool running = status == Status::listening || status == Status::starting;
    // The cast holds because the constructor assigns a FooterLevels to meter_ and nothing here
    // replaces it. The header declares a plain QWidget since the class is local to this source
    // file.
    static_cast<FooterLevels*>(meter_)->setRunning(running);
    meter_->setAccessibleName(QString::fromStdString(ui_.t()("interp.inputLevel")));
    status_->setText(heard(ui_, observed_, running));

    const auto& t = ui_.t();
    // The live session's own choice, fixed when it began; the setting while there is none.
    const bool saving = live_.saves();
    saved_->setMark("doc.text", saving, A::accent, t(saving ? "interp.sessionSaved" : "interp.sessionNotSaved"));
    // Three states come out of two flags. Recording now gives the filled symbol, allowed but not
    // recording gives the outline in its tint, and neither gives the outline crossed out.
    // Recording now takes precedence over the permission.
    const bool recordingNow = observed_.recordingSpeech();
    const bool allowed = live_.recordsSpeech();
    recorded_->setMark(recordingNow ? "record.circle.fill" : "record.circle", recordingNow || allowed,
                       SkinColors::current().dangerText,
                       t(recordingNow ? "interp.recordingNow"
                         : allowed    ? "interp.recordReady"
                                      : "interp.recordOff"));
}

}  // namespace tolvex
