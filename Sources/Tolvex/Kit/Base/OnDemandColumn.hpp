#pragma once

#include <QMargins>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <map>
#include <vector>

class QScrollArea;

namespace tolvex::kit {

// The content of a vertical scroll area whose items exist as widgets only while they are in view or near it (one
// view's height above and below, at least 600 pixels), so a list of any length costs the widgets of a few screens and
// scrolls without laying out the rest. Items of one kind share one height, that of the first made of the kind; each
// is laid across the full width between the margins. Widgets come in item order, for painting and for the keyboard.
class OnDemandColumn : public QWidget {
public:
    // Builds item `index` as a child of `parent`.
    using Make = std::function<QWidget*(std::size_t index, QWidget* parent)>;

    // Becomes the scroll area's widget.
    OnDemandColumn(QScrollArea& scroll, QMargins margins);

    // Replaces every item: item i is of kind `kinds[i]`. The widgets made before go.
    void setItems(std::vector<int> kinds, Make make);

    std::size_t count() const { return kinds_.size(); }
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* make(std::size_t index);
    void measure();
    void setPlace(std::size_t index, QWidget* widget);
    void place();
    void drop(QWidget* widget);
    void order();

    QScrollArea& scroll_;
    QWidget* viewport_;  // the area's, watched for its height; the column lives inside it
    QMargins margins_;
    std::vector<int> kinds_;
    Make make_;
    std::map<int, int> heights_;  // by kind
    std::vector<int> tops_;       // item i spans [tops_[i], tops_[i + 1])
    std::map<std::size_t, QWidget*> made_;
};

}  // namespace tolvex::kit
