#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Kit/A/AKeys.hpp"
#include "Kit/Style/DynColor.hpp"

namespace tolvex {

class KeysTextLink;

// The key caps of running text: an AKeys row at the fixed size 12.
class KeyCaps : public AKeys {
    Q_OBJECT

public:
    KeyCaps(std::vector<std::string> keys, bool onAccent, QWidget* parent = nullptr);
};

// One item of a key text's flow: a word, a group of key caps with the punctuation glued after them, or a word of
// the link.
struct KeysTextItem {
    enum class Kind { word, caps, link };

    Kind kind = Kind::word;
    std::string text;               // the word, or what is glued after the caps
    std::vector<std::string> keys;  // the caps of a group

    bool operator==(const KeysTextItem&) const = default;
};

// The items of a sentence whose "{keys}" are drawn as caps: words split at spaces, a word of punctuation (or one
// beginning with it) right after the caps glued to them, a word that is "Esc" with only punctuation after it drawn
// as an Esc cap, then the link's words.
std::vector<KeysTextItem> keysTextItems(std::string_view sentence, const std::vector<std::string>& keys,
                                        const std::optional<std::string>& link);

// A sentence in which each "{keys}" is drawn as key caps, its words wrapping like a paragraph, with an optional link
// after it whose words run `action` when clicked. The template comes from the UI texts. A screen reader reads the
// sentence as one text and the link as one link holding its whole wording, one stop of the keyboard.
class KeysText : public QWidget {
    Q_OBJECT

public:
    KeysText(std::string sentence, std::vector<std::string> keys, double size, DynColor color,
             std::optional<std::string> link = std::nullopt, std::function<void()> action = {},
             QWidget* parent = nullptr);

    const std::vector<KeysTextItem>& items() const { return items_; }
    // The sentence as it is read out, the link left to itself: its words, each group of caps as the keys' names.
    QString spokenText() const;
    // The link's first word, which stands for the whole link; null without a link.
    KeysTextLink* link() const { return link_; }

private:
    QWidget* itemWidget(const KeysTextItem& item);

    std::vector<KeysTextItem> items_;
    KeysTextLink* link_ = nullptr;
    double size_;
    DynColor color_;
    std::function<void()> action_;
};

// A word of a key text's link: underlined, in the text's colour; a click runs the link's action.
class KeysTextLink : public QAbstractButton {
    Q_OBJECT

public:
    KeysTextLink(std::string word, double size, DynColor color, QWidget* parent = nullptr);

    // This word stands for a link of several words, named by all of them: it alone takes the keyboard, and the
    // other words show its focus ring with it.
    void lead(const std::vector<KeysTextLink*>& words, const QString& name);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string word_;
    DynColor color_;
    std::vector<QPointer<KeysTextLink>> followers_;
    bool ringShown_ = false;
};

}  // namespace tolvex
