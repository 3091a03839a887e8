#pragma once

#include <QWidget>

#include <cstddef>
#include <memory>
#include <string>

class QPlainTextEdit;

namespace tolvex {

class DSButton;

// The whole of a long text, read-only, in a window of its own, with a button that copies all of it. The text goes
// in a bounded piece at a time, one turn of the event loop each, and no paragraph of it is longer than a kit text's
// cap (a longer one is broken at a word), so that neither filling it nor laying it out ever holds the main thread:
// only the paragraphs in view are laid out. Escape closes it.
class WholeTextWindow : public QWidget {
    Q_OBJECT

public:
    // A new window with `text` over `owner`'s window, shown; it goes when closed or with the owner.
    static WholeTextWindow* open(std::shared_ptr<const std::string> text, QWidget* owner);

    WholeTextWindow(std::shared_ptr<const std::string> text, QWidget* owner);

    const std::string& text() const { return *text_; }
    // Whether all of the text has gone in.
    bool filled() const { return filledTo_ >= text_->size(); }
    QPlainTextEdit& view() const { return *view_; }
    DSButton& copyButton() const { return *copy_; }

    // The bytes of the text that go in at one turn.
    static constexpr std::size_t piece = 32 * 1024;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fillSome();
    void copy();

    std::shared_ptr<const std::string> text_;
    QPlainTextEdit* view_;
    DSButton* copy_;
    std::size_t filledTo_ = 0;  // bytes of the text gone in
    int paragraph_ = 0;         // UTF-16 units in the last paragraph so far
};

}  // namespace tolvex
