#pragma once

#include <QColor>
#include <QSize>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QPlainTextEdit;
class QWidget;

namespace tolvex {

// The ordinary-looking window a demo scene plays in: label and value rows at the top, 42 points each, and a
// plain-text editor below them, in the light or dark demo theme. It is built hidden; the scenes place it, bring
// it forward and type into its editor. Main thread.
class DemoHost {
public:
    using Row = std::pair<std::string, std::string>;
    static constexpr int rowHeight = 42;

    // `theme` is the value of TOLVEX_SNAPSHOT_THEME: exactly "dark" is dark, anything else (or none) light.
    DemoHost(const std::string& title, const std::vector<Row>& rows, QSize size,
             const std::optional<std::string>& theme);
    ~DemoHost();

    static bool isDark(const std::optional<std::string>& theme) { return theme == "dark"; }
    // The window's, the scroll area's and the editor's background.
    static QColor ground(bool dark);

    QWidget& window() const { return *window_; }
    QPlainTextEdit& editor() const { return *editor_; }
    bool dark() const { return dark_; }

    // Raises and activates the window.
    std::function<void(DemoHost& host)> comeForward = raise;
    // Whether the window really is in front: the app active, the window the active one and the desktop's front
    // window ours.
    std::function<bool(const DemoHost& host)> inFront = liveInFront;
    // Runs `then` on the main thread that many milliseconds from now.
    std::function<void(int ms, std::function<void()> then)> sleep = liveSleep;

    static void raise(DemoHost& host);
    static bool liveInFront(const DemoHost& host);
    static void liveSleep(int ms, std::function<void()> then);

private:
    bool dark_;
    std::unique_ptr<QWidget> window_;
    QPlainTextEdit* editor_;
};

}  // namespace tolvex
