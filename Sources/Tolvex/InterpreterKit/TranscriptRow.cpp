/*
 * Builds one transcript line from a translation widget with an optional source widget below it,
 * and updates both in place as new content arrives. Each new content is first sorted into a lost
 * phrase or an ordinary line, which settles the two texts; the translation is then shown before
 * the source. The translation widget is exchanged only when the line starts or stops being the one
 * spoken, and the source widget exists only while it has text.
 */
#include "InterpreterKit/TranscriptRow.hpp"

#include <QVBoxLayout>

#include <algorithm>

#include "Interpreter/TranscriptLines.hpp"
#include "InterpreterKit/SpokenTextView.hpp"
#include "Kit/Popups/ToolTip.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "Kit/Text/ContentDirection.hpp"
#include "Kit/Text/KitText.hpp"
#include "Text/CJK.hpp"

namespace tolvex {

TranscriptRow::TranscriptRow(const Clock& clock, QWidget* parent)
    : QWidget(parent), clock_(clock), column_(new QVBoxLayout(this)) {
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(Look{}.partSpacing);
}

std::vector<std::int64_t> TranscriptRow::ids() const {
    std::vector<std::int64_t> ids;
    for (const auto& sentence : content_.line) ids.push_back(sentence.id);
    return ids;
}

// An empty line counts as closed, as there is no unfinished sentence in it.
bool TranscriptRow::closed() const {
    return std::all_of(content_.line.begin(), content_.line.end(), [](const auto& s) { return s.done; });
}

SpokenTextView* TranscriptRow::spoken() const { return qobject_cast<SpokenTextView*>(translation_); }

void TranscriptRow::setContent(Content content) {
    // The check for a widget lets the very first call through even when its content equals the
    // default; without it translation() would have nothing to refer to.
    if (translation_ && content == content_) return;
    content_ = std::move(content);
    column_->setSpacing(content_.look.partSpacing);
    if (!content_.line.empty()) setObjectName(QString::number(content_.line.front().id));
    // The first sentence alone decides whether the line is a lost phrase. Such a line is passed on
    // as closed, so it gets no tooltip.
    if (const auto lost = content_.line.empty() ? std::nullopt : content_.line.front().lost) {
        const bool unrecognised = *lost == PhraseLoss::unrecognised;
        showTranslation(unrecognised ? content_.lostNote : content_.line.front().source, true, true);
        showSource(unrecognised ? std::string() : content_.lostNote);
        return;
    }
    const bool closed = this->closed();
    std::vector<std::string> translations, sources;
    for (const auto& sentence : content_.line) {
        translations.push_back(sentence.translation);
        // Sentences without a source are left out before joining, so a line with none at all gives
        // an empty text and no source widget.
        if (!sentence.source.empty()) sources.push_back(sentence.source);
    }
    showTranslation(Interpreter::lineText(translations, closed), closed, false);
    showSource(content_.showSource ? Interpreter::lineText(sources, closed) : std::string());
}

std::string TranscriptRow::lostNote(const Localizer& t, const std::vector<InterpretedSentence>& line) {
    if (line.empty() || !line.front().lost) return {};
    return t(*line.front().lost == PhraseLoss::unrecognised ? "interp.phraseUnrecognised"
                                                            : "interp.phraseUntranslated");
}

// The spoken view reads one piece of the line with the pieces around it as context; any other line is plain text.
void TranscriptRow::showTranslation(const std::string& text, bool closed, bool lost) {
    const auto& line = content_.line;
    const auto speaking = content_.speaking;
    const auto heard = speaking
                           ? std::find_if(line.begin(), line.end(), [&](const auto& s) { return s.id == speaking->id; })
                           : line.end();
    const bool spokenHere = heard != line.end();
    // Plain and spoken text need different widgets, so a change of kind replaces the widget at the
    // same place in the column. Updates of the same kind keep it. A pointer taken from
    // translation() or spoken() must therefore not be held across setContent().
    if (!translation_ || spokenHere != bool(spoken())) {
        KitText* fresh = spokenHere ? new SpokenTextView(clock_, this) : new KitText(this);
        fresh->setSelectable(true);
        if (translation_) {
            column_->replaceWidget(translation_, fresh);
            delete translation_;
        } else {
            column_->insertWidget(0, fresh);
        }
        translation_ = fresh;
        fresh->show();
    }
    const Look& look = content_.look;
    // Lost comes before closed: a lost line is subtle even though it is passed as closed, and the
    // look's own colours apply to ordinary lines only.
    const DynColor colour = lost     ? SkinColors::current().subtle
                            : closed ? look.closedColour.value_or(SkinColors::current().fg)
                                     : look.openColour.value_or(SkinColors::current().muted);
    kit::setForeground(translation_, colour);
    QFont font = kit::font(content_.fonts.text, look.semibold ? kit::FontWeight::semibold : kit::FontWeight::regular);
    font.setItalic(lost);
    translation_->setTextFont(font);
    translation_->setLineSpacing(look.lineSpacing);
    contentDirection(translation_, text);
    // The widget is reused, so a line that has closed must have its old tooltip replaced with an
    // empty one.
    kit::setToolTip(translation_, closed ? std::string() : content_.provisional);
    if (!spokenHere) return translation_->setPlainText(text, colour);

    std::vector<std::string> translations;
    for (const auto& sentence : line) translations.push_back(sentence.translation);
    // Pieces are indexed by the sentence's place in the line, so there must be one for each
    // translation, empty ones included. With three sentences and the second being spoken, `at` is
    // 1: piece 0 goes before, piece 1 is read and piece 2 goes after.
    const std::vector<std::string> pieces = Interpreter::linePieces(translations);
    const auto at = heard - line.begin();
    spoken()->setSpoken({.text = pieces[at],
                         .speaking = *speaking,
                         .font = font,
                         .before = CJK::join({pieces.begin(), pieces.begin() + at}),
                         .after = CJK::join({pieces.begin() + at + 1, pieces.end()}),
                         .soft = false});
}

void TranscriptRow::showSource(const std::string& text) {
    // No text removes the widget rather than hiding it, so source() is null whenever nothing is
    // shown there.
    if (text.empty()) {
        delete source_;
        source_ = nullptr;
        return;
    }
    if (!source_) {
        source_ = new KitText(this);
        source_->setSelectable(true);
        // Appending puts it under the translation, because setContent() has already placed that
        // one.
        column_->addWidget(source_);
        source_->show();
    }
    source_->setTextFont(kit::font(content_.fonts.source));
    source_->setPlainText(text, SkinColors::current().subtle);
    contentDirection(source_, text);
}

}  // namespace tolvex
