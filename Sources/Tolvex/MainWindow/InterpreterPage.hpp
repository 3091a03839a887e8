#pragma once

#include <QWidget>

namespace tolvex {

class AppState;

// The main window's interpreter page: the interpreter's view in its embedded form, whose settings and models
// requests open the main window's own settings sections; a bare header until the interpreter service exists.
class InterpreterPage : public QWidget {
    Q_OBJECT

public:
    explicit InterpreterPage(AppState& state, QWidget* parent = nullptr);

    QWidget* shown() const { return shown_; }

private:
    void build();

    AppState& state_;
    QWidget* shown_ = nullptr;
};

}  // namespace tolvex
