#pragma once

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

namespace tolvex {

class KitText;

// A note under a page's rows: one text at 12 points in subtle, lines 3 apart, wrapping at words, 4 in from either
// side across the full width. With a link the text reads `text`, a blank, the link and " ›" in the accent colour,
// then ". " and `after` when `after` is not empty, all one sentence that wraps together; a click anywhere on it (or
// Space or Return once it has the keyboard) runs `action`, and a screen reader reads it as one link. Without a link
// only `text` shows (`after` too is left out) and the note does not react.
class SNote : public QWidget {
    Q_OBJECT

public:
    SNote(
        std::string text, std::optional<std::string> link = std::nullopt, std::string after = {},
        std::function<void()> action = [] {}, QWidget* parent = nullptr);

    // The text as drawn.
    KitText* textView() const { return text_; }
    // What takes the click; none without a link.
    QAbstractButton* linkButton() const { return link_; }

private:
    KitText* text_;
    QAbstractButton* link_ = nullptr;
    std::function<void()> action_;
};

// The whole text of a note that has a link: a button holding the drawn text, which leaves the pointer to it.
class SNoteLink : public QAbstractButton {
    Q_OBJECT

public:
    explicit SNoteLink(KitText* text, QWidget* parent = nullptr);

    KitText* textView() const { return text_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    KitText* text_;
};

}  // namespace tolvex
