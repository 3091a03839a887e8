#pragma once

#include <QWidget>

#include <optional>
#include <string>

namespace tolvex {

class AppState;
class SessionPage;

// The main window's sessions page: the page of the session the route opens, else the list of saved sessions. Each
// session opened gets a page of its own, so it starts with fresh view state and an idle player.
class SessionsPage : public QWidget {
    Q_OBJECT

public:
    explicit SessionsPage(AppState& state, QWidget* parent = nullptr);

    // The page shown: a SessionPage, or the list.
    QWidget* shown() const { return shown_; }

private:
    void follow();

    AppState& state_;
    QWidget* shown_ = nullptr;
    std::optional<std::optional<std::string>> shownFor_;
};

}  // namespace tolvex
