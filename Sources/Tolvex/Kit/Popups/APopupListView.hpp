#pragma once

#include <QWidget>

#include <functional>
#include <vector>

#include "Kit/Popups/AMenuEntry.hpp"
#include "Kit/Popups/PopupListModel.hpp"

class QLineEdit;
class QScrollArea;

namespace tolvex {

class PopupRows;

// The card inside the popup list's panel: a search field when the list has more than 12 items, then the rows in a
// scroll view. Arrows and hovering move the highlight, Return or a click picks, Escape cancels; each is reported
// through `done` (the picked entry, or null), and the view never closes anything itself. Main thread.
class APopupListView : public QWidget {
    Q_OBJECT

public:
    using Done = std::function<void(const AMenuEntry*)>;

    APopupListView(std::vector<AMenuEntry> entries, double maxHeight, Done done, QWidget* parent = nullptr);

    const PopupListModel& model() const { return model_; }
    // The card's natural height at `width`, at most the maximum height.
    int heightFor(int width) const;
    // Down, Up, Return and Escape; false for every other key.
    bool handleKey(int key);
    // The search field; null when the list has none.
    QLineEdit* searchField() const { return search_; }
    // The scrolling list, and a row's rectangle in its content (empty when the row is not shown).
    QScrollArea* scrollArea() const { return scroll_; }
    QRect rowRect(int id) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void queryChanged(const QString& query);
    // The highlight moved: repaint, and scroll by the least amount that shows the row.
    void highlightChanged();
    void pick(const AMenuEntry* entry);

    PopupListModel model_;
    double maxHeight_;
    Done done_;
    QLineEdit* search_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    PopupRows* rows_ = nullptr;
    bool revealed_ = false;
};

}  // namespace tolvex
