#pragma once

#include <QAbstractButton>
#include <QWidget>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Kit/Base/Binding.hpp"

namespace tolvex {

class ASegBase;

// One segment of an ASeg: a capsule in segOn while selected, dimmed to 0.45 while disabled. Its anchor is
// "segment:" and its title. A reader hears it as a radio button, focused while its row holds the keyboard and it is
// the row's current segment.
class ASegment : public QAbstractButton {
    Q_OBJECT

public:
    ASegment(ASegBase& owner, int index, std::string title, std::optional<std::string> icon);

    int index() const { return index_; }
    bool selected() const;
    bool disabled() const;
    bool readerFocused() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    QFont labelFont() const;

    ASegBase& owner_;
    int index_;
    std::string title_;
    std::optional<std::string> icon_;
};

// The widget of ASeg, without its value type: the groove and the segments, which ask it what they show. The groove is
// one stop of the keyboard: Left and Right press the next enabled segment that way on screen. A reader hears the
// groove as a group named by the caller (setAccessibleName) and, while it holds the keyboard, its current segment as
// the focused one.
class ASegBase : public QWidget {
    Q_OBJECT

public:
    virtual bool isSelected(int index) const = 0;
    virtual bool isDisabled(int index) const = 0;
    // A click on a segment: a disabled one changes nothing; any other writes its value, also when it is chosen.
    void press(int index);
    // The chosen segment, else the first enabled one; -1 when there is none.
    int current() const;

    const std::vector<ASegment*>& segments() const { return segments_; }
    // Redraws after the caller changed the selection.
    void refresh();

    QSize sizeHint() const override;

protected:
    explicit ASegBase(QWidget* parent);
    void build(const std::vector<std::pair<std::string, std::optional<std::string>>>& labels);
    virtual void choose(int index) = 0;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Tells a reader that the focus is on the current segment, while the groove holds the keyboard.
    void announceCurrent();

    std::vector<ASegment*> segments_;
    // Whether each segment was selected when a reader was last told.
    std::vector<bool> announced_;
};

// One choice of an ASeg: the value it selects, its title as shown, and an optional icon name.
template <class T>
struct ASegItem {
    T value;
    std::string title{};
    std::optional<std::string> icon{};
};

// A capsule segmented control that picks one value of a short list; each segment is as wide as its label.
template <class T>
class ASeg : public ASegBase {
public:
    // `anchorPrefix` is what callers name the control's family ("seg"); the segments take their anchors from their
    // titles.
    ASeg(Binding<T> selection, std::vector<ASegItem<T>> items, std::string anchorPrefix, std::set<T> disabled = {},
         QWidget* parent = nullptr)
        : ASegBase(parent), selection_(std::move(selection)), items_(std::move(items)), disabled_(std::move(disabled)) {
        setProperty("anchorPrefix", QString::fromStdString(anchorPrefix));
        std::vector<std::pair<std::string, std::optional<std::string>>> labels;
        for (const auto& item : items_) labels.emplace_back(item.title, item.icon);
        build(labels);
    }

    bool isSelected(int index) const override { return selection_.get() == items_.at(std::size_t(index)).value; }
    bool isDisabled(int index) const override { return disabled_.count(items_.at(std::size_t(index)).value) > 0; }

protected:
    void choose(int index) override { selection_.set(items_.at(std::size_t(index)).value); }

private:
    Binding<T> selection_;
    std::vector<ASegItem<T>> items_;
    std::set<T> disabled_;
};

}  // namespace tolvex
