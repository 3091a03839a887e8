#pragma once

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <string>

#include "Kit/Style/DynColor.hpp"

namespace tolvex {

class InterfaceState;
class InterpreterLiveSession;
class InterpreterObserved;
class KitLabel;
class SettingsState;

// The strip under the own window's transcript: the input levels, what is heard (or the run's state), and whether
// the session is saved and its audio recorded; tapping either mark opens the interpreter's settings.
class InterpreterFooter : public QWidget {
    Q_OBJECT

public:
    static constexpr int height = 36;
    static constexpr double meterHeight = 18;

    InterpreterFooter(const InterfaceState& ui, const SettingsState& settings, const InterpreterObserved& observed,
                      const InterpreterLiveSession& live, std::function<void()> openSettings,
                      QWidget* parent = nullptr);

    // The status text: the run's state, or while listening the heard language and the lag.
    static std::string heard(const InterfaceState& ui, const InterpreterObserved& observed, bool running);
    // A running meter's bar for a level: level × 18 within 3 ... 18; a level that is not a number draws 3.
    static double barHeight(float level);

private:
    void refresh();

    const InterfaceState& ui_;
    const InterpreterObserved& observed_;
    const InterpreterLiveSession& live_;
    QWidget* meter_;
    KitLabel* status_;
    class FooterMark* saved_;
    class FooterMark* recorded_;
};

// One mark of the footer: a symbol in its tint when on, crossed out in subtle when off, in a 22-point square that
// takes the click.
class FooterMark : public QAbstractButton {
    Q_OBJECT

public:
    explicit FooterMark(QWidget* parent = nullptr);

    void setMark(std::string symbol, bool on, DynColor tint, const std::string& help);
    const std::string& symbol() const { return symbol_; }
    bool on() const { return on_; }

    QSize sizeHint() const override { return {22, 22}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string symbol_;
    bool on_ = false;
    DynColor tint_;
};

}  // namespace tolvex
