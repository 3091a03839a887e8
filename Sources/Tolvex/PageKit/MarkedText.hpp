#pragma once

#include <QTextLayout>
#include <QWidget>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvex {

// One line of the caller's text with the words of a query marked: every occurrence of every word of two characters
// or more, case and accents aside. A mark always covers whole characters, also where folding changes the length
// ("ß" reads as "ss") or a character is built of several code points. The caller sets the font; the line elides at
// its tail.
class MarkedText : public QWidget {
    Q_OBJECT

public:
    // A marked stretch in bytes of the text, from `begin` up to `end`.
    struct Mark {
        std::size_t begin;
        std::size_t end;
        bool operator==(const Mark&) const = default;
    };

    // The marks of the query's words (split at spaces) in query order, each word's in text order.
    static std::vector<Mark> marks(std::string_view text, std::string_view query);

    MarkedText(std::string text, std::string query, QWidget* parent = nullptr);
    ~MarkedText() override;

    const std::string& text() const { return text_; }
    // Shows `text` with the words of `query` marked instead.
    void setText(std::string text, std::string_view query);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void layOut();
    QList<QTextLayout::FormatRange> markRanges(const QColor& ink) const;

    std::string text_;
    std::vector<Mark> marks_;
    // The whole text's width and the line's height in the font of now, measured once: layouts ask often.
    mutable std::optional<QSize> hint_;
    // The line as last laid out and elided, for the width it was laid out for: painted again as it is until the
    // text, the width or the font changes, whatever the marks.
    std::unique_ptr<QTextLayout> line_;
    QString shown_;
    int lineWidth_ = -1;
};

}  // namespace tolvex
