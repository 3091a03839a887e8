#pragma once

#include <QWidget>

namespace tolvex {

class AppState;
class InterpreterService;

// The interpreter page's settings panel: a placeholder until the panel is built.
class InterpreterPanel : public QWidget {
    Q_OBJECT

public:
    InterpreterPanel(AppState& state, InterpreterService& service, bool live, QWidget* parent = nullptr);
};

}  // namespace tolvex
