#pragma once

#include <QAbstractButton>
#include <QWidget>

#include <string>

#include "Kit/Base/Binding.hpp"

class QVariantAnimation;

namespace tolvex {

// The look of the A family's on/off switch; it has no settings of its own.
struct AToggleStyle {
    bool operator==(const AToggleStyle&) const = default;
};

// The switch of an AToggle: a 38 × 22 capsule with an 18-point knob that slides over 0.12 s. It reads and writes
// the caller's value; a screen reader reads a check box, checked while on. Disabled it dims to 0.45 and ignores
// clicks.
class AToggleSwitch : public QAbstractButton {
    Q_OBJECT

public:
    explicit AToggleSwitch(Binding<bool> isOn, QWidget* parent = nullptr);

    bool isOn() const { return isOn_.get(); }
    // Where the knob is: 0 at the leading end (off), 1 at the trailing end (on).
    double knob() const { return knob_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    void flip();

    Binding<bool> isOn_;
    double knob_ = 0;
    bool shown_ = false;  // the value the knob last went to
    QVariantAnimation* slide_ = nullptr;
};

// A toggle in the A look: the caller's label, 8 points, then the switch. Only the switch answers clicks; a
// disabled toggle dims its switch alone.
class AToggle : public QWidget {
    Q_OBJECT

public:
    AToggle(QWidget* label, Binding<bool> isOn, AToggleStyle style = {}, QWidget* parent = nullptr);
    AToggle(const std::string& label, Binding<bool> isOn, AToggleStyle style = {}, QWidget* parent = nullptr);

    AToggleSwitch* toggleSwitch() const { return switch_; }
    QWidget* label() const { return label_; }

private:
    QWidget* label_;
    AToggleSwitch* switch_;
};

}  // namespace tolvex
