/*
 * Turns a sentence with key placeholders into a row of widgets that wraps. The sentence is cut at
 * its placeholders and then at spaces into one flat list of items; the constructor makes a widget
 * of each in order and hands it to the flow layout. The spoken text is built from the same list,
 * so what is read follows what is drawn. The link's words are separate buttons, of which the first
 * leads the others for focus, name and ring.
 */
#include "Kit/Text/KeysText.hpp"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>

#include <unicode/uchar.h>

#include <cmath>

#include "Kit/Base/FlowLayout.hpp"
#include "Kit/Base/FocusRing.hpp"
#include "Kit/Base/KitAccessible.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Metrics.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Text/CodePoints.hpp"
#include "Text/Trim.hpp"

namespace tolvex {

namespace m = kit::metrics;

namespace {

constexpr std::string_view placeholder = "{keys}";
constexpr std::string_view esc = "Esc";

// The category mask of a character has a single bit, tested here against all the punctuation
// categories together. Symbols are not among them: "," and "(" count, "+" does not.
bool isPunctuation(char32_t c) { return U_GET_GC_MASK(UChar32(c)) & U_GC_P_MASK; }

bool startsWithPunctuation(std::string_view word) {
    return !word.empty() && isPunctuation(text::codePointAt(word, 0).value);
}

// True for an empty text too, which is what lets a bare "Esc" pass as a cap.
bool allPunctuation(std::string_view text) {
    bool all = true;
    text::forEachCodePoint(text, [&](const text::CodePoint& point) { all = all && isPunctuation(point.value); });
    return all;
}

// The words between spaces (U+0020 only), never an empty one.
std::vector<std::string> words(std::string_view text) {
    std::vector<std::string> words;
    std::size_t start = 0;
    // The last word ends at the text's size, so start moves one past it and the loop stops. In "a
    // b" the second space is found at start itself, and the empty run between the spaces is
    // skipped.
    while (start <= text.size()) {
        const auto end = std::min(text.find(' ', start), text.size());
        if (end > start) words.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

// Gives one piece more than there are placeholders, empty ones included, so a placeholder stands
// between each two neighbours: "Press {keys}." gives "Press " and ".". The pieces are views into
// the sentence, which has to outlive them.
std::vector<std::string_view> pieces(std::string_view sentence) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (auto at = sentence.find(placeholder); at != std::string_view::npos; at = sentence.find(placeholder, start)) {
        pieces.push_back(sentence.substr(start, at - start));
        start = at + placeholder.size();
    }
    pieces.push_back(sentence.substr(start));
    return pieces;
}

}  // namespace

KeyCaps::KeyCaps(std::vector<std::string> keys, bool onAccent, QWidget* parent)
    : AKeys(std::move(keys), onAccent, m::keyCapsTextSize, parent) {}

std::vector<KeysTextItem> keysTextItems(std::string_view sentence, const std::vector<std::string>& keys,
                                        const std::optional<std::string>& link) {
    std::vector<std::vector<std::string>> split;
    for (const auto piece : pieces(sentence)) split.push_back(words(piece));
    std::vector<KeysTextItem> items;
    for (std::size_t i = 0; i < split.size(); ++i) {
        // A first word that begins with punctuation already went out with the caps before this
        // piece, so it is passed over here. "Press {keys}, then Esc." gives the word "Press", the
        // caps with ",", the word "then" and an Esc cap with ".".
        const bool glued = i >= 1 && !split[i].empty() && startsWithPunctuation(split[i].front());
        for (std::size_t j = glued ? 1 : 0; j < split[i].size(); ++j) {
            const auto& word = split[i][j];
            // "Esc." becomes a cap followed by "."; "Escape" stays a word, as "ape" is not
            // punctuation.
            if (word.starts_with(esc) && allPunctuation(std::string_view(word).substr(esc.size()))) {
                items.push_back({KeysTextItem::Kind::caps, word.substr(esc.size()), {std::string(esc)}});
            } else {
                items.push_back({KeysTextItem::Kind::word, word, {}});
            }
        }
        if (i + 1 == split.size()) break;
        const auto& next = split[i + 1];
        // Must be the same test as the one for glued above: if the two differed, the word would
        // show twice or not at all.
        const bool glueNext = !next.empty() && startsWithPunctuation(next.front());
        items.push_back({KeysTextItem::Kind::caps, glueNext ? next.front() : std::string(), keys});
    }
    if (link) {
        for (auto& word : words(*link)) items.push_back({KeysTextItem::Kind::link, std::move(word), {}});
    }
    return items;
}

KeysText::KeysText(std::string sentence, std::vector<std::string> keys, double size, DynColor color,
                   std::optional<std::string> link, std::function<void()> action, QWidget* parent)
    : QWidget(parent),
      items_(keysTextItems(sentence, keys, link)),
      size_(size),
      color_(color),
      action_(std::move(action)) {
    // Only the link is given as a child, so the labels and caps are not read a second time beside
    // the sentence.
    kit::readAs(staticMetaObject,
                {.role = QAccessible::StaticText,
                 .name = [](const QWidget& text) { return static_cast<const KeysText&>(text).spokenText(); },
                 .children =
                     [](const QWidget& text) {
                         KeysTextLink* link = static_cast<const KeysText&>(text).link();
                         return link ? QList<QWidget*>{link} : QList<QWidget*>{};
                     }});
    auto* flow = new FlowLayout(m::keysTextSpacing, m::keysTextLineSpacing, this);
    std::vector<KeysTextLink*> linkWords;
    std::vector<std::string> linkText;
    for (const auto& item : items_) {
        QWidget* widget = itemWidget(item);
        flow->addWidget(widget);
        if (item.kind != KeysTextItem::Kind::link) continue;
        // The cast holds because itemWidget makes a KeysTextLink for each item of the link kind.
        linkWords.push_back(static_cast<KeysTextLink*>(widget));
        linkText.push_back(item.text);
    }
    if (!linkWords.empty()) {
        link_ = linkWords.front();
        link_->lead(linkWords, QString::fromStdString(text::joined(linkText, " ")));
    }
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// With the keys "Ctrl" and "K", "Press {keys}, then Esc." reads "Press Ctrl K, then Esc.": the
// glued text follows its caps without a space.
QString KeysText::spokenText() const {
    std::vector<std::string> parts;
    for (const auto& item : items_) {
        if (item.kind == KeysTextItem::Kind::word) parts.push_back(item.text);
        if (item.kind == KeysTextItem::Kind::caps) parts.push_back(text::joined(item.keys, " ") + item.text);
    }
    return QString::fromStdString(text::joined(parts, " "));
}

QWidget* KeysText::itemWidget(const KeysTextItem& item) {
    const auto word = [this](const std::string& text) {
        auto* label = new KitLabel(text);
        label->setFont(kit::font(size_));
        label->setColour(color_);
        // A word is never cut short: it keeps its whole width, rounded up.
        const QFontMetricsF metrics(label->font());
        // One pixel more than the rounded width, since KitLabel elides once its text is wider than
        // the widget: 30.2 gives 32.
        label->setFixedSize(int(std::ceil(metrics.horizontalAdvance(QString::fromStdString(text)))) + 1,
                            int(std::ceil(metrics.height())));
        return label;
    };
    if (item.kind == KeysTextItem::Kind::word) return word(item.text);
    if (item.kind == KeysTextItem::Kind::link) {
        auto* link = new KeysTextLink(item.text, size_, color_);
        connect(link, &QAbstractButton::clicked, this, [this] {
            // The action is optional, and calling an empty std::function would throw.
            if (action_) action_();
        });
        return link;
    }
    // Caps and glued punctuation share one widget, so the flow cannot break the line between them.
    auto* group = new QWidget;
    auto* row = new QHBoxLayout(group);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(int(m::keysTextGroupGap));
    row->addWidget(new KeyCaps(item.keys, false), 0, Qt::AlignVCenter);
    if (!item.text.empty()) row->addWidget(word(item.text), 0, Qt::AlignVCenter);
    group->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return group;
}

KeysTextLink::KeysTextLink(std::string word, double size, DynColor color, QWidget* parent)
    : QAbstractButton(parent), word_(std::move(word)), color_(color) {
    QFont font = kit::font(size);
    font.setUnderline(true);
    setFont(font);
    setCursor(Qt::PointingHandCursor);
    kit::readAs(staticMetaObject, {.role = QAccessible::Link});
    setAccessibleName(QString::fromStdString(word_));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    kit::takeKeyboardFocus(this);
    kit::followTheme(this);
}

// Called once all the link's words exist. It undoes for the followers the keyboard focus their
// constructor took, and sends focus meant for them here. This word is skipped, as it cannot be its
// own proxy.
void KeysTextLink::lead(const std::vector<KeysTextLink*>& words, const QString& name) {
    setAccessibleName(name);
    for (KeysTextLink* word : words) {
        if (word == this) continue;
        word->setFocusPolicy(Qt::NoFocus);
        word->setFocusProxy(this);
        followers_.emplace_back(word);
    }
}

QSize KeysTextLink::sizeHint() const {
    const QFontMetricsF metrics(font());
    return {int(std::ceil(metrics.horizontalAdvance(QString::fromStdString(word_)))), int(std::ceil(metrics.height()))};
}

void KeysTextLink::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(kit::resolve(color_, this));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, QString::fromStdString(word_));
    // A follower's focus is its leader's, through the proxy; the leader repaints on each change of its ring.
    ringShown_ = kit::showsFocusRing(this);
    kit::paintFocusRing(painter, this, QRectF(rect()), m::dsButtonGraphiteRadius);
    // Only followers whose last painted ring differs are repainted. Each records its new state in
    // its own paint, so the updates come to rest.
    for (const auto& follower : followers_) {
        if (follower && follower->ringShown_ != ringShown_) follower->update();
    }
}

}  // namespace tolvex
