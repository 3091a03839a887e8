#pragma once

#include <QTextEdit>
#include <QWidget>

#include <string>
#include <string_view>

namespace tolvex {

class KitContext;
class KitLabel;
class SEditor;
class SettingsDraft;

// The dictation wishes: what the text says about them, an editor of the stored "dictationWishes", its length
// against the limit, and a note. Every edit is stored at once; the editor shows the stored text, so typing past the
// limit does nothing and a longer paste keeps only its beginning.
class WishesPage : public QWidget {
    Q_OBJECT

public:
    WishesPage(const KitContext& ui, SettingsDraft& draft, QWidget* parent = nullptr);

    // What an edited text stores: its first DictationWishes::maxLength characters, the empty text for a blank one.
    static std::string stored(std::string_view edited);

    QTextEdit* editor() const;
    KitLabel* counter() const { return counter_; }

private:
    void edited();
    void follow();
    void showCount();

    const KitContext& ui_;
    SettingsDraft& draft_;
    SEditor* editor_;
    KitLabel* counter_;
    // The stored text the editor last showed or wrote: a change to anything else came from elsewhere.
    std::string shown_;
    bool showing_ = false;
};

}  // namespace tolvex
