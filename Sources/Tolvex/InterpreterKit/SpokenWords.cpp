#include "InterpreterKit/SpokenWords.hpp"

#include <QDynamicPropertyChangeEvent>
#include <QFontMetricsF>
#include <QTextCursor>

#include <algorithm>
#include <cmath>

#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "Kit/Text/TextCap.hpp"
#include "Text/Utf16.hpp"

namespace tolvex {

namespace {

// What stands before a page that is not the first: the text goes on from the page before.
const QString goesOn = QStringLiteral("… ");

}  // namespace

// Pages are runs of whole tokens that fit the cap with the mark before them; a token longer than that is a page of
// its own, shown as far as the cap.
std::shared_ptr<const SpokenWords::Tokens> SpokenWords::Tokens::of(std::vector<std::string> tokens) {
    auto made = std::make_shared<Tokens>();
    made->starts.reserve(tokens.size() + 1);
    std::string text;
    int at = 0;
    for (const std::string& token : tokens) {
        made->starts.push_back(at);
        at += int(text::utf16Length(token));
        text += token;
    }
    made->starts.push_back(at);
    const int room = TextCap::limit - int(goesOn.size());
    for (std::size_t first = 0; first < tokens.size() || made->pageStarts.empty();) {
        made->pageStarts.push_back(int(first));
        std::size_t end = first + 1;
        while (end < tokens.size() && made->starts[end + 1] - made->starts[first] <= room) ++end;
        first = end;
    }
    made->tokens = std::move(tokens);
    made->text = std::make_shared<const std::string>(std::move(text));
    return made;
}

int SpokenWords::Tokens::pageOf(int token) const {
    return int(std::upper_bound(pageStarts.begin(), pageStarts.end(), token) - pageStarts.begin()) - 1;
}

SpokenWords::SpokenWords(QWidget* parent) : KitText(parent), tokens_(Tokens::of({})) { setSelectable(true); }

void SpokenWords::setWords(std::vector<std::string> tokens, int index, const QFont& font, bool soft) {
    setWords(tokens == tokens_->tokens ? tokens_ : Tokens::of(std::move(tokens)), index, font, soft);
}

void SpokenWords::setWords(std::shared_ptr<const Tokens> tokens, int index, const QFont& font, bool soft) {
    if (!tokens) tokens = Tokens::of({});
    if (index >= int(tokens->tokens.size())) index = -1;
    const bool newTokens = tokens != tokens_;
    const bool newFont = font != font_;
    if (!newTokens && !newFont && index == index_ && soft == soft_) return;
    const bool cameUp = index_ < 0 && index >= 0;
    tokens_ = std::move(tokens);
    index_ = index;
    soft_ = soft;
    if (newFont) {
        font_ = font;
        setTextFont(font);
    }
    // The page changes only when the lit word leaves it; an unlit text keeps the page it shows.
    const int page = index_ >= 0 ? tokens_->pageOf(index_) : newTokens ? 0 : page_;
    if (newTokens || page != page_) {
        page_ = page;
        setWriter(pageWriter(), tokens_->pageStarts.size() > 1 ? tokens_->text : nullptr);
    }
    light();
    const double before = lineTop_;
    measure();
    if (cameUp || lineTop_ != before) onLine();
}

std::pair<int, int> SpokenWords::shownTokens() const {
    const auto& starts = tokens_->pageStarts;
    const int last = page_ + 1 < int(starts.size()) ? starts[page_ + 1] : int(tokens_->tokens.size());
    return {starts[page_], last};
}

int SpokenWords::shownStart() const { return page_ > 0 ? int(goesOn.size()) : 0; }

// The page's tokens in the surrounding foreground, in one run.
KitText::Writer SpokenWords::pageWriter() const {
    return
        [this, tokens = tokens_, shown = shownTokens(), goneOn = page_ > 0](QTextCursor& cursor, const auto& colour) {
            QTextCharFormat plain;
            plain.setForeground(colour(kit::foregroundOf(this)));
            std::string page;
            for (int i = shown.first; i < shown.second; ++i) page += tokens->tokens[i];
            QString text = QString::fromStdString(page);
            if (text.size() > TextCap::limit) text.truncate(TextCap::cut(text));
            if (goneOn) text.prepend(goesOn);
            cursor.insertText(text, plain);
        };
}

// The lit word is painted over the written page: the skin's mark colours, or the accent underlined when soft.
void SpokenWords::light() {
    if (index_ < 0) return setMark(std::nullopt);
    const auto& starts = tokens_->starts;
    const int pageStart = starts[shownTokens().first];
    const int end = std::min(starts[index_ + 1], pageStart + TextCap::limit);
    const SkinColors& skin = SkinColors::current();
    setMark(Mark{.start = shownStart() + starts[index_] - pageStart,
                 .length = std::max(0, end - starts[index_]),
                 .foreground = soft_ ? skin.accent : skin.markText,
                 .background = soft_ ? std::nullopt : std::optional(skin.mark),
                 .underline = soft_});
}

// Read from the page as laid out for painting: no layout of its own.
void SpokenWords::measure() { lineTop_ = index_ < 0 || width_ <= 0 ? 0 : lineTopAt(mark()->start, width_); }

double SpokenWords::lineTop(const std::vector<std::string>& tokens, int index, const QFont& font, double width) {
    if (index < 0 || index >= int(tokens.size()) || width <= 0) return 0;
    const QFontMetricsF metrics(font);
    const double line = std::ceil(metrics.ascent() + metrics.descent() + metrics.leading());
    std::string upToLit;
    for (int i = 0; i <= index; ++i) upToLit += tokens[i];
    QTextDocument measured;
    measured.setDocumentMargin(0);
    measured.setDefaultFont(font);
    measured.setPlainText(QString::fromStdString(upToLit));
    measured.setTextWidth(width);
    return std::max(0.0, std::ceil(measured.size().height()) - line);
}

// The words not lit take the surrounding foreground: a new one set on the view is written at once.
bool SpokenWords::event(QEvent* event) {
    if (event->type() == QEvent::DynamicPropertyChange &&
        static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == "kitForeground")
        restyle(pageWriter());
    return KitText::event(event);
}

void SpokenWords::resizeEvent(QResizeEvent* event) {
    KitText::resizeEvent(event);
    if (width() == width_) return;
    width_ = width();
    const double before = lineTop_;
    measure();
    if (lineTop_ != before) onLine();
}

void SpokenWords::showEvent(QShowEvent* event) {
    KitText::showEvent(event);
    if (index_ >= 0) onLine();
}

}  // namespace tolvex
