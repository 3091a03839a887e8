/*
 * Shows a session's transcript in a scroll area, or a spinner or notice in its place. show()
 * stores the new content and rebuild() empties the stack and fills it for the content's kind. Rows
 * are made in batches: rebuild() makes the first, and the scroll bar's signals call addRows() for
 * the next, with made_ counting those that exist. A long session therefore does not create all its
 * widgets at once.
 */
#include "Pages/SessionTranscript.hpp"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "Kit/A/Spinner.hpp"
#include "Kit/Base/KitContext.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "Kit/Text/ContentDirection.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Kit/Text/KitText.hpp"

namespace tolvex {

namespace {

KitText* transcriptText(const std::string& text, double size, DynColor colour, double lineSpacing, QWidget* parent,
                        bool italic = false) {
    auto* label = new KitText(parent);
    QFont font = kit::font(size);
    font.setItalic(italic);
    label->setTextFont(font);
    label->setLineSpacing(lineSpacing);
    label->setPlainText(text, colour);
    label->setSelectable(true);
    contentDirection(label, text);
    return label;
}

}  // namespace

// body_ and stack_ start without a parent: setWidget() hands body_ to the scroll area and
// addLayout() hands stack_ to the column.
SessionTranscript::SessionTranscript(const KitContext& ui, QWidget* parent)
    : QWidget(parent), ui_(ui), area_(new QScrollArea(this)), body_(new QWidget), stack_(new QVBoxLayout) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(area_);
    area_->setFrameShape(QFrame::NoFrame);
    // The body follows the width of the view, so long text wraps; with the horizontal bar off,
    // nothing wider could be scrolled to.
    area_->setWidgetResizable(true);
    area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area_->viewport()->setAutoFillBackground(false);
    area_->setWidget(body_);
    body_->setAutoFillBackground(false);  // the scroll area turned it on
    kit::followTokenPalette(area_);
    stack_->setContentsMargins(0, 0, 0, 24);
    stack_->setSpacing(4);
    // A stretch under the rows keeps them at the top: a layout aligned to the top would give each row the height
    // of its text on one line, cutting off what wraps.
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(stack_);
    column->addStretch(1);

    auto* fade = new QGraphicsOpacityEffect(area_);
    fade->setOpacity(1);  // only the mask fades
    area_->setGraphicsEffect(fade);
    // Installed after the effect is set, because eventFilter() uses area_'s graphics effect
    // without a null check.
    area_->installEventFilter(this);

    // More rows as the end comes near, or while the rows made do not fill the view.
    const auto more = [this] {
        // With a maximum of 1000 and a page of 400, rows are added from 600 on. While the rows do
        // not fill the view the maximum is 0, so the test holds at once.
        const QScrollBar* bar = area_->verticalScrollBar();
        if (bar->value() >= bar->maximum() - bar->pageStep()) addRows();
    };
    connect(area_->verticalScrollBar(), &QScrollBar::valueChanged, this, more);
    // New rows change the range, which runs the test again; batches follow one another until the
    // view is filled with a page to spare or no rows are left.
    connect(area_->verticalScrollBar(), &QScrollBar::rangeChanged, this, more);
    rebuild();
}

bool SessionTranscript::eventFilter(QObject* watched, QEvent* event) {
    // The last tenth of the height fades out; the mask is laid in the area's own pixels.
    if (watched == area_ && event->type() == QEvent::Resize) {
        // The gradient is in pixels, so it is laid anew on each resize: at a height of 500 it is
        // opaque down to 450 and fully clear at 500.
        QLinearGradient fade(0, 0, 0, area_->height());
        fade.setColorAt(0, Qt::black);
        fade.setColorAt(0.9, Qt::black);
        fade.setColorAt(1, Qt::transparent);
        static_cast<QGraphicsOpacityEffect*>(area_->graphicsEffect())->setOpacityMask(fade);
    }
    // The resize is only observed here; passing it on lets the scroll area handle it as usual.
    return QWidget::eventFilter(watched, event);
}

void SessionTranscript::show(Content content) {
    // Equal content keeps the present widgets, and with them the scroll place and any selected
    // text.
    if (built_ && content == content_) return;
    content_ = std::move(content);
    rebuild();
}

void SessionTranscript::rebuild() {
    built_ = true;
    // Reset before any rows are made, so that addRows() starts from the first row of the new
    // content.
    made_ = 0;
    while (QLayoutItem* item = stack_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Deletion waits for the event loop, so the old widget is hidden now, or it would stay
            // visible over the new content until then. takeAt() gives up the layout item, which is
            // why it is deleted here.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    const DynColor accent = SkinColors::current().accent;
    switch (content_.kind) {
        case Content::Kind::loading: {
            auto* spinner = new Spinner(14, accent, body_);
            auto* holder = new QWidget(body_);
            auto* row = new QHBoxLayout(holder);
            row->setContentsMargins(20, 20, 20, 20);
            row->addWidget(spinner);
            row->addStretch(1);
            stack_->addWidget(holder);
            // body_ may already be on screen, and a child added then needs show() to appear at
            // once.
            holder->show();
            return;
        }
        case Content::Kind::unreadable: {
            auto* text = new KitLabel(ui_.t()("s.se.unreadable"), body_);
            text->setWrapping(true);
            text->setColour(A::muted);
            text->setFont(kit::font(13));
            text->setContentsMargins(14, 14, 14, 14);
            stack_->addWidget(text);
            text->show();
            return;
        }
        case Content::Kind::translating: {
            auto* holder = new QWidget(body_);
            auto* row = new QHBoxLayout(holder);
            row->setContentsMargins(14, 14, 14, 14);
            row->setSpacing(8);
            row->addWidget(new Spinner(13, accent, holder));
            auto* text =
                new KitLabel(ui_.t()("sessions.translating", {{"percent", std::to_string(content_.percent)}}), holder);
            text->setColour(A::muted);
            row->addWidget(text);
            row->addStretch(1);
            stack_->addWidget(holder);
            holder->show();
            return;
        }
        case Content::Kind::rows:
            addRows();
            return;
    }
}

void SessionTranscript::addRows() {
    // The scroll bar also signals while a spinner or notice is shown, so other kinds are turned
    // away here, as is a call after the last row.
    if (content_.kind != Content::Kind::rows || made_ >= content_.rows.size()) return;
    // The last batch is cut to the rows that remain.
    const std::size_t end = std::min(content_.rows.size(), made_ + batch);
    for (; made_ < end; ++made_) {
        QWidget* row = makeRow(content_.rows[made_]);
        stack_->addWidget(row);
        row->show();
    }
}

QWidget* SessionTranscript::makeRow(const Row& row) {
    auto* holder = new QWidget(body_);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(14, 10, 14, 10);
    column->setSpacing(4);
    // The main text must be added first: rowTexts() takes the first KitText among the holder's
    // children.
    column->addWidget(transcriptText(row.text, 16, row.lost ? A::subtle : A::fg, 5, holder, row.lost));
    // A lost phrase shows its original even when originals are switched off; an empty original
    // gets no label.
    if ((content_.showOriginal || row.lost) && !row.original.empty())
        column->addWidget(transcriptText(row.original, 13, A::muted, 0, holder));
    return holder;
}

// Gives the main text of the rows made so far, in display order; rows not yet scrolled near are
// missing. The search is limited to direct children and stops at the first, so the originals are
// left out.
std::vector<KitText*> SessionTranscript::rowTexts() const {
    std::vector<KitText*> texts;
    for (int i = 0; i < stack_->count(); ++i)
        if (QWidget* holder = stack_->itemAt(i)->widget())
            if (auto* text = holder->findChild<KitText*>(QString(), Qt::FindDirectChildrenOnly)) texts.push_back(text);
    return texts;
}

}  // namespace tolvex
