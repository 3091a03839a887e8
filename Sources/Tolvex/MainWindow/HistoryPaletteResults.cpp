#include "MainWindow/HistoryPaletteResults.hpp"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

#include "Kit/A/AContainers.hpp"
#include "Kit/A/AIconTile.hpp"
#include "Kit/A/AKeys.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Shapes.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Localization/Localizer.hpp"
#include "PageKit/MarkedText.hpp"

namespace tolvex {

// A hit's row: the whole rectangle takes the click, the selected one stands on soft2 with the key that opens it.
class HistoryPaletteResults::Row : public QAbstractButton {
public:
    explicit Row(QWidget* parent) : QAbstractButton(parent) {
        kit::followTheme(this);
        setFocusPolicy(Qt::NoFocus);  // the query field keeps the keys; the arrows move the selection
        // A button's own policy would keep it as wide as its whole title; the row takes the results' width instead
        // and its texts end in an ellipsis.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(14, 9, 14, 9);
        row->setSpacing(12);
        tile_ = new AIconTile({}, 16, this);
        row->addWidget(tile_);
        auto* lines = new QVBoxLayout;
        lines->setSpacing(1);
        title_ = new MarkedText({}, {}, this);
        title_->setFont(kit::font(14));
        lines->addWidget(title_);
        detail_ = new KitLabel({}, this);
        detail_->setFont(kit::font(12));
        detail_->setColour(A::subtle);
        lines->addWidget(detail_);
        row->addLayout(lines, 1);
        row->addSpacing(8);
        enter_ = new AKeys({"↵"}, false, 12, this);
        enter_->hide();
        row->addWidget(enter_);
        height_ = row->sizeHint().height();
    }

    // As high as its two lines, whatever they say: the sections lay out their rows without measuring the texts of
    // those out of view.
    QSize sizeHint() const override { return {0, height_}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Holds the row's and its holder's layouts: the row keeps its size and its texts' places, whatever the sections
    // do, until layOut().
    void hold() {
        parentWidget()->layout()->setEnabled(false);
        layout()->setEnabled(false);
    }
    // Lays out a held row and its holder in their sizes of now.
    void layOut() {
        QLayout* outer = parentWidget()->layout();
        if (!layout()->isEnabled()) {
            outer->setEnabled(true);
            layout()->setEnabled(true);
            outer->invalidate();
            layout()->invalidate();
        }
        outer->activate();
        layout()->activate();
    }

    std::size_t index() const { return index_; }

    const MarkedText& title() const { return *title_; }

    void setHit(const HistoryHit& hit, std::size_t index, const MarkedText::Fit* fit) {
        index_ = index;
        uiAnchor(this, "ws.hit." + hit.id);
        setAccessibleName(QString::fromStdString(hit.title));
        setAccessibleDescription(QString::fromStdString(hit.detail));
        tile_->setIcon(hit.icon);
        // The marks come with the hit, found by the search off the main thread.
        if (hit.title != title_->text() || hit.titleMarks != title_->marks())
            title_->setText(hit.title, hit.titleMarks);
        // A title shown before its widths were known takes its fit when it comes.
        if (fit) title_->setFit(*fit);
        if (hit.detail != detail_->text()) detail_->setText(hit.detail);
    }

    void setSelected(bool selected) {
        if (selected == selected_) return;
        selected_ = selected;
        detail_->setColour(selected ? A::muted : A::subtle);
        enter_->setVisible(selected);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!selected_) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        kit::fillRounded(painter, QRectF(rect()), 10, kit::resolve(A::soft2, this));
    }

private:
    AIconTile* tile_;
    MarkedText* title_;
    KitLabel* detail_;
    AKeys* enter_;
    std::size_t index_ = 0;
    bool selected_ = false;
    int height_ = 0;
};

HistoryPaletteResults::HistoryPaletteResults(QWidget* parent)
    : QWidget(parent), column_(new QVBoxLayout(this)), none_(new KitLabel({}, this)) {
    kit::followTheme(this);
    setAttribute(Qt::WA_OpaquePaintEvent);
    column_->setContentsMargins(0, 0, 0, 8);
    column_->setSpacing(0);
    none_->setFont(kit::font(13));
    none_->setColour(A::subtle);
    // A label draws its text over its whole rectangle: the room around the line is its holder's.
    auto* noneBox = new QWidget(this);
    auto* noneRow = new QVBoxLayout(noneBox);
    noneRow->setContentsMargins(20, 16, 20, 16);
    none_->setParent(noneBox);
    noneRow->addWidget(none_);
    noneBox->hide();
    column_->addWidget(noneBox);
}

void HistoryPaletteResults::list(const std::vector<HistorySearch::Group>& groups, int selected, const Localizer& t,
                                 const std::string& none, const Fits& fits) {
    // A row or section shown again would lay out the sections and the list at once, in the sizes they have now:
    // held, they are laid out once by layOut(), in their new sizes.
    holdLayouts(true);
    if (none != none_->text()) none_->setText(none);
    none_->parentWidget()->setVisible(groups.empty() && !none.empty());
    shown_.clear();
    for (std::size_t g = 0; g < std::max(groups.size(), sections_.size()); ++g) {
        if (g >= groups.size()) {
            sections_[g].box->hide();
            for (Row* left : sections_[g].rows) left->setObjectName({});
            continue;
        }
        Section& shown = section(g);
        const std::string caption = t("ws.kindFilter." + groups[g].kind);
        if (caption != shown.caption->text()) shown.caption->setText(caption);
        const auto& hits = groups[g].hits;
        for (std::size_t h = 0; h < std::max(hits.size(), shown.rows.size()); ++h) {
            if (h >= hits.size()) {
                // Left out, and no longer found by the name of the hit it showed.
                shown.rows[h]->setObjectName({});
                shown.rows[h]->parentWidget()->hide();
                continue;
            }
            Row& each = row(shown, h);
            const auto fit = fits.find(hits[h].title);
            each.setHit(hits[h], shown_.size(), fit == fits.end() ? nullptr : &fit->second);
            each.setSelected(int(shown_.size()) == selected);
            each.parentWidget()->show();
            shown_.push_back(&each);
        }
        shown.box->show();
    }
    selected_ = selected;
    holdLayouts(false);
    // The list's measures are read before it is laid out: each section's comes from the rows it shows now.
    for (const Section& each : sections_)
        if (!each.box->isHidden()) each.box->updateGeometry();
}

void HistoryPaletteResults::holdLayouts(bool held) {
    column_->setEnabled(!held);
    for (const Section& each : sections_) each.column->setEnabled(!held);
}

// Outermost first, each level at its final size: laid out in the size they had, the rows would be moved, shaped
// and painted once for that and once more for the size the list then takes. Left to the event loop, each level
// would be laid out on a later turn. Rows outside `view` wait for scrolledTo().
void HistoryPaletteResults::layOut(const QSize& size, const QRect& view) {
    for (Row* shownRow : shown_) shownRow->hold();
    resize(size);
    column_->activate();
    for (const Section& each : sections_) {
        if (each.box->isHidden()) continue;
        each.box->layout()->activate();
    }
    scrolledTo(view);
}

void HistoryPaletteResults::scrolledTo(const QRect& view) {
    for (const Section& each : sections_) {
        if (each.box->isHidden()) continue;
        for (Row* shownRow : each.rows) {
            const QWidget* holder = shownRow->parentWidget();
            if (holder->isHidden()) continue;
            if (!holder->geometry().translated(each.box->pos()).intersects(view)) continue;
            shownRow->layOut();
            const int width = shownRow->title().width();
            if (std::ranges::find(titleWidths_, width) == titleWidths_.end()) titleWidths_.push_back(width);
        }
    }
}

// The titles' font in a copy of its own: one shared with them would have its engines looked up from two threads at
// once.
HistoryPaletteResults::TitleLook HistoryPaletteResults::titleLook() const {
    if (shown_.empty()) return {};
    QFont font = shown_.front()->title().font();
    font.setKerning(font.kerning());
    return {font, titleWidths_};
}

void HistoryPaletteResults::paintEvent(QPaintEvent* event) {
    QPainter(this).fillRect(event->rect(), kit::resolve(A::pop, this));
}

void HistoryPaletteResults::select(int index) {
    for (const int each : {selected_, index})
        if (each >= 0 && std::size_t(each) < shown_.size()) shown_[std::size_t(each)]->setSelected(each == index);
    selected_ = index;
}

HistoryPaletteResults::Section& HistoryPaletteResults::section(std::size_t index) {
    if (index < sections_.size()) return sections_[index];
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* caption = new QWidget(box);
    auto* captionBox = new QVBoxLayout(caption);
    captionBox->setContentsMargins(20, 12, 20, 4);
    auto* cap = new ACap({}, caption);
    captionBox->addWidget(cap);
    column->addWidget(caption);
    column_->addWidget(box);
    return sections_.emplace_back(Section{box, column, cap, {}});
}

HistoryPaletteResults::Row& HistoryPaletteResults::row(Section& section, std::size_t index) {
    if (index < section.rows.size()) return *section.rows[index];
    auto* holder = new QWidget(section.box);
    auto* box = new QHBoxLayout(holder);
    box->setContentsMargins(6, 0, 6, 0);
    auto* made = new Row(holder);
    connect(made, &QAbstractButton::clicked, this, [this, made] { Q_EMIT clicked(made->index()); });
    box->addWidget(made);
    section.column->addWidget(holder);
    section.rows.push_back(made);
    return *made;
}

}  // namespace tolvex
