#pragma once

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Kit/Base/Binding.hpp"
#include "Kit/DS/DSButton.hpp"

class QAbstractButton;

namespace tolvex {

// One choice of a segmented control; its value is its identity. No icon or help: empty.
template <class Value>
struct DSSegment {
    Value value{};
    std::string title{};
    std::string icon{};
    std::string help{};
};

// The row of a DS segmented control without its value type: segments named "segment:" + title on a sunken ground,
// the chosen one's raised indicator gliding to the next choice. A click sets the selection even when it is already
// chosen. The row is one stop of the keyboard: Left and Right choose the segment beside the chosen one on screen.
class DSSegmentedBase : public QWidget {
    Q_OBJECT

public:
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Where the indicator is painted now; none when no segment is chosen.
    std::optional<QRectF> indicatorRect() const;
    // The segment at `index`, whose label shows `fg` when chosen and `muted` otherwise.
    QAbstractButton* segment(int index) const;
    bool isChosen(int index) const { return index == chosenIndex(); }
    DSSize segmentSize() const { return size_; }

protected:
    struct Item {
        std::string title, icon, help;
    };
    DSSegmentedBase(std::vector<Item> items, DSSize size, bool fullWidth, QWidget* parent);

    // The first segment whose value is the selection's; -1 for none.
    virtual int chosenIndex() const = 0;
    virtual void choose(int index) = 0;

    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void clicked(int index);
    void placeSegments();
    QRectF segmentFrame(int index) const;

    std::vector<QAbstractButton*> segments_;
    DSSize size_;
    bool fullWidth_;
    QPointer<QVariantAnimation> glide_;
    QRectF glideFrom_;
    double glideProgress_ = 1;
};

// A DS segmented control bound to the caller's value.
template <class Value>
class DSSegmented : public DSSegmentedBase {
public:
    DSSegmented(Binding<Value> selection, std::vector<DSSegment<Value>> segments, DSSize size, bool fullWidth,
                QWidget* parent = nullptr)
        : DSSegmentedBase(items(segments), size, fullWidth, parent),
          selection_(std::move(selection)),
          segments_(std::move(segments)) {}

protected:
    int chosenIndex() const override {
        const Value current = selection_.get();
        for (std::size_t i = 0; i < segments_.size(); ++i) {
            if (segments_[i].value == current) return static_cast<int>(i);
        }
        return -1;
    }
    void choose(int index) override { selection_.set(segments_[static_cast<std::size_t>(index)].value); }

private:
    static std::vector<Item> items(const std::vector<DSSegment<Value>>& segments) {
        std::vector<Item> result;
        for (const auto& segment : segments) result.push_back({segment.title, segment.icon, segment.help});
        return result;
    }

    Binding<Value> selection_;
    std::vector<DSSegment<Value>> segments_;
};

}  // namespace tolvex
