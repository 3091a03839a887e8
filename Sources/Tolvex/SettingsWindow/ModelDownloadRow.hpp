#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>

namespace tolvex {

class DSProgressBar;
class KitLabel;

// A running model download: a spinner (12, accent), the progress text (12 medium, wrapping), a flexible gap and the
// "voice.cancel" button (secondary, small, anchor "model:cancel") that calls `cancel`; under them the progress bar.
// Updated in place while the download goes on, so the spinner keeps turning.
class ModelDownloadRow : public QWidget {
    Q_OBJECT

public:
    ModelDownloadRow(const std::string& cancelTitle, std::function<void()> cancel, QWidget* parent = nullptr);

    // Shows `text` and the share received / total, a total below 1 read as 1, at most the whole bar.
    void set(const std::string& text, std::int64_t received, std::int64_t total);
    static double fraction(std::int64_t received, std::int64_t total);

    const KitLabel* text() const { return text_; }
    const DSProgressBar* bar() const { return bar_; }

private:
    KitLabel* text_;
    DSProgressBar* bar_;
};

}  // namespace tolvex
