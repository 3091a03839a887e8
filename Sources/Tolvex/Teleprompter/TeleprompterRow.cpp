/*
 * Turns one line of interpreted sentences into a text view that fills the row. New content enters
 * through setContent, which picks the kind of view, styles it and hands it either the whole line
 * or the spoken piece with its neighbours. text() joins the line's translations, and that text
 * sets the reading direction for both kinds of view. Until the first content arrives there is no
 * view and the height is 0.
 */
#include "Teleprompter/TeleprompterRow.hpp"

#include <algorithm>

#include "Interpreter/TranscriptLines.hpp"
#include "InterpreterKit/SpokenTextView.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "Kit/Text/ContentDirection.hpp"
#include "Teleprompter/TeleprompterFocus.hpp"
#include "Text/CJK.hpp"

namespace tolvex {

TeleprompterRow::TeleprompterRow(const Clock& clock, QWidget* parent) : QWidget(parent), clock_(clock) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

std::string TeleprompterRow::text() const {
    // The second argument tells whether every sentence is done; for an empty line it is true, as
    // all_of over nothing is.
    return Interpreter::lineText(TeleprompterFocus::translations(content_.line),
                                 std::ranges::all_of(content_.line, &InterpretedSentence::done));
}

int TeleprompterRow::heightForWidth(int width) const { return text_ ? text_->heightForWidth(width) : 0; }

void TeleprompterRow::resizeEvent(QResizeEvent*) {
    if (text_) text_->setGeometry(rect());
}

void TeleprompterRow::setContent(Content content) {
    // Without shown_, a first call with default content would equal the default content_ and
    // return before a view exists.
    if (shown_ && content == content_) return;
    shown_ = true;
    content_ = std::move(content);
    const auto& line = content_.line;
    const auto& speaking = content_.speaking;
    const auto heard =
        speaking ? std::ranges::find(line, std::int64_t(speaking->id), &InterpretedSentence::id) : line.end();
    const bool spokenHere = heard != line.end();
    // The view is replaced only when its kind changes, so going from one spoken sentence to the
    // next within the line keeps the same SpokenTextView.
    if (!text_ || spokenHere != bool(qobject_cast<SpokenTextView*>(text_))) {
        delete text_;
        text_ = spokenHere ? new SpokenTextView(clock_, this) : new KitText(this);
        text_->setAttribute(Qt::WA_TransparentForMouseEvents);
        text_->show();
    }
    const DynColor colour = SkinColors::current().fg.opacity(content_.opacity);
    const QFont font = kit::font(content_.fontSize, kit::FontWeight::medium);
    kit::setForeground(text_, colour);
    text_->setTextFont(font);
    text_->setLineSpacing(TeleprompterFocus::lineSpacing(content_.fontSize));
    const std::string shown = text();
    contentDirection(text_, shown);
    text_->setGeometry(rect());
    if (!spokenHere) return text_->setPlainText(shown, colour);
    const auto pieces = Interpreter::linePieces(TeleprompterFocus::translations(line));
    // A sentence's index in the line serves as its index in the pieces, so linePieces has to give
    // one piece per sentence, in order. With three sentences and the second being spoken, at is 1:
    // piece 0 goes before, piece 1 is spoken and piece 2 goes after.
    const auto at = heard - line.begin();
    static_cast<SpokenTextView*>(text_)->setSpoken({.text = pieces[at],
                                                    .speaking = *speaking,
                                                    .font = font,
                                                    .before = CJK::join({pieces.begin(), pieces.begin() + at}),
                                                    .after = CJK::join({pieces.begin() + at + 1, pieces.end()}),
                                                    .soft = true});
}

}  // namespace tolvex
