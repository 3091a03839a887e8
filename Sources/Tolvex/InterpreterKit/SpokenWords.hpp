#pragma once

#include <QFont>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Kit/Text/KitText.hpp"

namespace tolvex {

// Spoken text with the word being heard lit: the tokens in order, the lit one on the skin's mark colours (soft: in
// the accent colour, underlined), the others in the surrounding foreground. It tells `onLine` when the lit word
// comes up, moves to another line, or is shown, so that the caller can keep that line in view.
// The text is written once and the lit word painted over it, so lighting a word lays nothing out. A text longer
// than a kit text's cap is shown a page at a time, the page that holds the lit word, with the link to the whole text
// at its end.
class SpokenWords : public KitText {
    Q_OBJECT

public:
    // Tokens with where each starts in the text they join into (UTF-16 units), and their pages: made once per text.
    struct Tokens {
        std::vector<std::string> tokens;
        std::vector<int> starts;      // one more than the tokens: the last is the text's length
        std::vector<int> pageStarts;  // the first token of each page
        std::shared_ptr<const std::string> text;
        static std::shared_ptr<const Tokens> of(std::vector<std::string> tokens);
        int pageOf(int token) const;
    };

    explicit SpokenWords(QWidget* parent = nullptr);

    // Writes the tokens with the one at `index` lit (-1: none), in `font`.
    void setWords(std::vector<std::string> tokens, int index, const QFont& font, bool soft);
    // The same with shared tokens, known by their address: a new lit word compares and copies nothing.
    void setWords(std::shared_ptr<const Tokens> tokens, int index, const QFont& font, bool soft);

    const std::vector<std::string>& tokens() const { return tokens_->tokens; }
    int index() const { return index_; }
    // The tokens shown, from the first to one past the last: all of them unless the text is shown a page at a time.
    std::pair<int, int> shownTokens() const;
    // The distance from the top of the text to the top of the line that holds the lit word, at the width last
    // laid out; 0 while none is lit or the width is not known.
    double lineTop() const { return lineTop_; }
    // The same for these tokens, font and width.
    static double lineTop(const std::vector<std::string>& tokens, int index, const QFont& font, double width);

    std::function<void()> onLine = [] {};

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    Writer pageWriter() const;
    int shownStart() const;  // UTF-16 units of the page's text before the page's first token
    void light();
    void measure();

    std::shared_ptr<const Tokens> tokens_;
    int index_ = -1;
    int page_ = 0;
    QFont font_;
    bool soft_ = false;
    double width_ = 0;
    double lineTop_ = 0;
};

}  // namespace tolvex
