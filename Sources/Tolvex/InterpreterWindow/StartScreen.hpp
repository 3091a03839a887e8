#pragma once

#include <QWidget>

namespace tolvex {

class AppState;
class InterpreterService;
class InterpreterView;

// What the interpreter page shows before a run: a placeholder until the start screen is built.
class StartScreen : public QWidget {
    Q_OBJECT

public:
    StartScreen(AppState& state, InterpreterService& service, InterpreterView& view, QWidget* parent = nullptr);
};

}  // namespace tolvex
