#pragma once

#include <QFont>

#include <functional>
#include <string>
#include <vector>

#include "Kit/Text/KitText.hpp"

namespace tolvex {

// Spoken text with the word being heard lit: the tokens in order, the lit one on the skin's mark colours (soft: in
// the accent colour, underlined), the others in the surrounding foreground. It tells `onLine` when the lit word
// comes up, moves to another line, or is shown, so that the caller can keep that line in view.
class SpokenWords : public KitText {
    Q_OBJECT

public:
    explicit SpokenWords(QWidget* parent = nullptr);

    // Writes the tokens with the one at `index` lit (-1: none), in `font`.
    void setWords(std::vector<std::string> tokens, int index, const QFont& font, bool soft);

    const std::vector<std::string>& tokens() const { return tokens_; }
    int index() const { return index_; }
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
    void write();
    void measure();

    std::vector<std::string> tokens_;
    int index_ = -1;
    QFont font_;
    bool soft_ = false;
    double width_ = 0;
    double lineTop_ = 0;
};

}  // namespace tolvex
