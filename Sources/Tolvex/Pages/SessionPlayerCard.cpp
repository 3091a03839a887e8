/*
 * Lays out the replay card and ties its controls to a RecordingPlayer that the card holds by
 * reference. The play button, the waveform and the speed list act on the player directly; the card
 * keeps no playing state of its own and reads it back in follow(). Nothing here subscribes to the
 * player, so the card takes up a change when follow() is called. The track is fixed at
 * construction: picking the other one just runs chooseTrack, and showing it takes a new card.
 */
#include "Pages/SessionPlayerCard.hpp"

#include <QHBoxLayout>
#include <QPainter>

#include "Kit/A/ADropdown.hpp"
#include "Kit/A/AIcon.hpp"
#include "Kit/A/ASeg.hpp"
#include "Kit/Base/FocusRing.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Shapes.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Pages/SessionRules.hpp"
#include "Pages/Waveform.hpp"
#include "State/InterfaceState.hpp"

namespace tolvex {

namespace {

// One fixed dark colour, because the circle beneath the icon is painted plain white whatever the
// theme.
constexpr DynColor playIconColour = DynColor::srgb(0x121119);
constexpr double cardRadius = 18;
const std::vector<double> speeds{0.75, 1, 1.25, 1.5, 2};

}  // namespace

PlayPauseButton::PlayPauseButton(QWidget* parent) : QAbstractButton(parent) {
    // The fixed size is square, which hitButton() relies on when it takes half the width as the
    // radius.
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
    kit::takeKeyboardFocus(this);
}

void PlayPauseButton::setShowing(bool playing, const std::string& name) {
    pause_ = playing;
    setAccessibleName(QString::fromStdString(name));
    update();
}

void PlayPauseButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(circle);
    // A 14 by 14 box about the centre: in the 34 px button it runs from 10 to 24 on both axes.
    const QRectF icon(circle.center() - QPointF(7, 7), QSizeF(14, 14));
    AIcon::paint(painter, icon, pause_ ? "pause" : "play", 1.8, kit::resolve(playIconColour, this));
    kit::paintFocusRing(painter, this, circle, circle.width() / 2);
}

// Takes clicks inside the painted circle only, not in the corners of the square widget. At 34 px
// the squared radius is 289: a press at (2, 2) is 15 off on both axes, giving 450, and misses; one
// at (17, 2) gives 225 and hits.
bool PlayPauseButton::hitButton(const QPoint& position) const {
    const QPointF offset = QPointF(position) - QRectF(rect()).center();
    return offset.x() * offset.x() + offset.y() * offset.y() <= (width() / 2.0) * (width() / 2.0);
}

SessionPlayerCard::SessionPlayerCard(const InterfaceState& ui, RecordingPlayer& player, SessionRecording heard,
                                     std::optional<SessionRecording> voice, int track,
                                     std::function<void(int track)> chooseTrack, QWidget* parent)
    : QWidget(parent),
      ui_(ui),
      player_(player),
      heard_(std::move(heard)),
      voice_(std::move(voice)),
      track_(track),
      play_(new PlayPauseButton(this)),
      waveform_(new Waveform(this)),
      time_(new KitLabel({}, this)) {
    setFixedHeight(cardHeight);
    kit::followTheme(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 0, 14, 0);
    row->setSpacing(14);

    connect(play_, &QAbstractButton::clicked, this, [this] { player_.toggle(shown()); });
    row->addWidget(play_);

    waveform_->setSeed(shown().url.filename().string());
    // The waveform reports a fraction of its length, the player wants a place in the recording:
    // 0.25 of an 80 s recording seeks to 20 s.
    waveform_->seek = [this](double fraction) { player_.seek(shown(), fraction * shown().duration, false); };
    row->addWidget(waveform_, 1);

    time_->setFont(kit::font(13, kit::FontWeight::regular, kit::FontDesign::monospaced));
    time_->setColour(A::muted);
    row->addWidget(time_);

    // Without a spoken translation there is nothing to switch to, so switch_ stays null and
    // trackSwitch() returns null.
    if (voice_) {
        const Localizer& t = ui.t();
        auto* choice = new ASeg<int>(
            {[this] { return track_; },
             [chooseTrack](const int& picked) {
                 // The switch is rebuilt with the page's new track, so it holds no value of its own.
                 chooseTrack(picked);
             }},
            {{0, t("sessions.original"), std::nullopt}, {1, t("sessions.translation"), std::nullopt}}, "seg", {}, this);
        switch_ = uiAnchor(choice, "session.track");
        row->addWidget(switch_);
    }

    std::vector<DSOption<double>> options;
    for (const double speed : speeds) options.push_back(DSOption<double>::item(speed, ui.decimal(speed, 0, 2) + "x"));
    // The speed is read from and written to the player, so it belongs to the player and not to
    // this recording.
    speed_ = new ADropdown<double>(
        {[this] { return player_.rate(); }, [this](const double& rate) { player_.setRate(rate); }}, std::move(options),
        std::nullopt, ui.t()("s.se.speed"), this);
    row->addWidget(speed_);
    // Must come last: follow() uses speed_, which has no value before the line that creates it.
    follow();
}

const SessionRecording& SessionPlayerCard::shown() const { return track_ == 1 && voice_ ? *voice_ : heard_; }

// Recordings are told apart by file, so the heard audio and its translation count as two different
// ones.
bool SessionPlayerCard::current() const { return player_.current() == shown().url; }

double SessionPlayerCard::place() const { return current() ? player_.position() : 0; }

void SessionPlayerCard::follow() {
    const bool playing = current() && player_.isPlaying();
    play_->setShowing(playing, ui_.t()(playing ? "sessions.pause" : "sessions.play"));
    const double duration = shown().duration;
    // A duration of zero would divide by zero, so progress is then 0. At 30 s of 120 s the bar
    // gets 0.25 and the label reads "0:30 / 2:00".
    waveform_->setProgress(duration > 0 ? place() / duration : 0);
    time_->setText(SessionRules::clock(place()) + " / " + SessionRules::clock(duration));
    speed_->refresh();
}

void SessionPlayerCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    kit::fillRounded(painter, QRectF(rect()), cardRadius, kit::resolve(A::surface2, this));
}

}  // namespace tolvex
