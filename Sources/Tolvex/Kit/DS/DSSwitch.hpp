#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <string>

#include "Kit/Base/Binding.hpp"

namespace tolvex {

// Where an on/off control's knob and colours are, from 0 (off) to 1 (on): the spring's place while it runs, else
// the value. A new flip starts from wherever the running spring is, so a second tap takes over the first.
class OnOffMotion {
public:
    double position(bool on) const;
    bool running() const { return spring_ != nullptr; }
    void start(QWidget* owner, bool from, bool to);

private:
    QPointer<QVariantAnimation> spring_;
    double position_ = 0;
};

// A sliding switch for the caller's boolean, 38 × 22: the knob at the trailing end on the accent track when on, at
// the leading end on a line track when off. A tap on the track, or Space or Return while it has the focus, flips it
// with a spring. It has no disabled look of its own; Qt's disabled state refuses its taps. A screen reader reads a
// check box, checked while on, named by the caller (setAccessibleName).
class DSSwitch : public QWidget {
    Q_OBJECT

public:
    explicit DSSwitch(Binding<bool> isOn, QWidget* parent = nullptr);

    bool isOn() const { return isOn_.get(); }
    // Flips the value with the spring, as a tap does.
    void flip();
    // Makes the switch a drawn part of `row` (a DSToggle of DSSwitchStyle): it dims with the row when disabled, and
    // the row takes the keyboard focus, whose ring the switch shows.
    void joinRow(QWidget* row);

    QSize sizeHint() const override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool onTrack(const QPointF& point) const;

    Binding<bool> isOn_;
    OnOffMotion motion_;
    bool pressed_ = false;
    QWidget* row_ = nullptr;
};

// The toggle styles: a label beside a DSSwitch; or, in aurora a pill holding a small switch, in indigo and graphite
// a classic check box, the form chosen again at every paint.
struct DSSwitchStyle {};
struct DSCheckboxStyle {};

// A labelled toggle of the caller's boolean in one of the two styles. In a switch row only the switch answers taps,
// and a disabled row draws at 0.4. The check box toggles on a click anywhere on its pill or box and label. Either is
// one stop of the keyboard, flipped by Space or Return, and reads as one check box named by its label.
class DSToggle : public QAbstractButton {
    Q_OBJECT

public:
    DSToggle(DSSwitchStyle style, Binding<bool> isOn, std::string label, QWidget* parent = nullptr);
    DSToggle(DSCheckboxStyle style, Binding<bool> isOn, std::string label, QWidget* parent = nullptr);

    enum class Form { switchRow, pill, box };
    // The form the toggle paints in now.
    Form form() const;
    QSize sizeHint() const override;

protected:
    bool hitButton(const QPoint& point) const override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    DSToggle(Binding<bool> isOn, std::string label, bool checkbox, QWidget* parent);
    QFont labelFont() const;
    void paintPill(QPainter& painter);
    void paintBox(QPainter& painter);
    void flip();
    void placeSwitch();

    Binding<bool> isOn_;
    QString label_;
    bool checkbox_;
    DSSwitch* switch_ = nullptr;
    OnOffMotion motion_;
};

}  // namespace tolvex
