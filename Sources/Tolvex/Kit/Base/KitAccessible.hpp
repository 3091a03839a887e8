#pragma once

#include <QAccessible>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QMetaObject;
class QWidget;

// What a screen reader is told about the kit's own widgets, which Qt alone would read as nameless fillers or push
// buttons: a role, a name, states and a value range, each read from the widget when asked.
namespace tolvex::kit {

// Where a value lies: a slider's or a progress bar's.
struct ValueRange {
    double minimum = 0;
    double maximum = 1;
    double current = 0;
    double step = 0;  // 0: continuous
};

struct Reading {
    // A button's role reads as a check box while the button is checkable.
    QAccessible::Role role = QAccessible::Client;
    // The name when the widget has no accessible name set (the caller's, or its title): its text, say. None: no
    // more than the tooltip for a button.
    std::function<QString(const QWidget&)> name = nullptr;
    // Adds the widget's own states: checkable and checked, selected, busy.
    std::function<void(const QWidget&, QAccessible::State&)> state = nullptr;
    // The widget's value range; none: it has no value.
    std::function<ValueRange(const QWidget&)> value = nullptr;
    // Whether the widget reads as a heading now, whatever its role.
    std::function<bool(const QWidget&)> heading = nullptr;
    // Whether the widget reads as one of a row of choices now (a radio button), whatever its role.
    std::function<bool(const QWidget&)> choice = nullptr;
    // The widget's children are drawn parts of the one control (a switch inside its row), not read on their own.
    bool leaf = false;
    // The child widgets read on their own, in order, when only some are (a sentence's link, not its drawn words);
    // none: every child widget.
    std::function<QList<QWidget*>(const QWidget&)> children = nullptr;
};

// Reads every widget of `type`, and of types derived from it, as `reading` says. The first reading of a type holds.
void readAs(const QMetaObject& type, Reading reading);
// Reads `widget`, of a class without a meta-object of its own, as the reading named `kind` says.
void readAs(QWidget& widget, const char* kind, Reading reading);

// One segment of a segmented control: a radio button of its row, checked and selected while `chosen`. Orca says a
// radio button is "selected" when it is checked, and a reader of the selection finds the selected one.
Reading segmentReading(std::function<bool(const QWidget&)> chosen);

// A widget's tooltip as plain text: kit tooltips are set as rich text so that they show exactly as written.
QString plainToolTip(const QWidget& widget);

// Tell a listening reader what changed, so that it reads the widget anew.
void announceName(QWidget* widget);
void announceChecked(QWidget* widget);
void announceValue(QWidget* widget, double value);
// The reader's focus moves to `widget`, a part of the control that holds the keyboard focus.
void announceFocus(QWidget* widget);

}  // namespace tolvex::kit
