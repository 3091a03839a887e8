/*
 * Builds the parts of the column at a page's right edge: the panel itself, a group caption, a
 * titled control row and a selectable option. A caller makes the captions, rows and options first
 * and hands them to RightPanel, whose layout takes them over in the order given. Clicks leave
 * through callbacks: an option runs the action it was given, and the foot link asks the workspace
 * to open a settings section. An option's selection is fixed when it is built, so a changed choice
 * shows once its row is built anew.
 */
#include "PageKit/RightPanel.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "Kit/A/AContainers.hpp"
#include "Kit/A/AIcon.hpp"
#include "Kit/Base/FocusRing.hpp"
#include "Kit/Base/KitAccessible.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Shapes.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "State/WorkspaceRoute.hpp"

namespace tolvex {

namespace {

KitLabel* label(const std::string& text, double points, kit::FontWeight weight, QWidget* parent) {
    auto* label = new KitLabel(text, parent);
    label->setFont(kit::font(points, weight));
    return label;
}

}  // namespace

RightPanel::RightPanel(WorkspaceRoute& workspace, const std::string& settingsTitle, SettingsSection section,
                       QWidget* hint, const std::vector<QWidget*>& content, QWidget* parent)
    : QWidget(parent), content_(new QWidget(this)) {
    setFixedWidth(panelWidth);
    kit::followTheme(this);
    auto* column = new QVBoxLayout(this);
    // The side margins and the content fill the panel exactly: 16 + 240 + 16 = 272. Both widths
    // are fixed, so changing one of these numbers means changing the others with it.
    column->setContentsMargins(16, 0, 16, 16);
    column->setSpacing(2);

    content_->setFixedWidth(contentWidth);
    auto* items = new QVBoxLayout(content_);
    items->setContentsMargins(0, 0, 0, 0);
    items->setSpacing(2);
    // Content that grows downwards (a button kept at the panel's foot) takes the height; other content stays on top.
    bool grows = false;
    for (QWidget* item : content) {
        items->addWidget(item);
        // `&` binds tighter than `||`: one item whose vertical policy has the expand flag is
        // enough, and policies such as Fixed or Preferred do not count.
        grows = grows || item->sizePolicy().verticalPolicy() & QSizePolicy::ExpandFlag;
    }
    // Without an expanding item, an empty list included, the stretch added next takes the spare
    // height and pushes the foot down. With one, content_ takes that height alone; a stretch
    // beside it would share it.
    column->addWidget(content_, grows ? 1 : 0);
    if (!grows) column->addStretch(1);

    auto* foot = new QVBoxLayout;
    foot->setContentsMargins(0, 12, 0, 0);
    foot->setSpacing(0);
    if (hint) {
        foot->addWidget(new AHint(hint, this));
        foot->addSpacing(8);
    }
    auto* link = uiAnchor(new QPushButton(this), "ws.panelSettings");
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    auto* linkLabel = label(settingsTitle + " \u203A", 13, kit::FontWeight::regular, link);
    linkLabel->setColour(A::accent);
    auto* linkRow = new QHBoxLayout(link);
    linkRow->setContentsMargins(12, 8, 12, 8);
    linkRow->addWidget(linkLabel);
    // The button has no text, so its own size hint knows nothing of the label inside; the size
    // comes from the row layout instead, and must be read after the label is added.
    link->setFixedSize(linkRow->sizeHint());
    // The spoken name leaves out the arrow that the visible label ends with.
    link->setAccessibleName(QString::fromStdString(settingsTitle));
    // The workspace is held by reference and must outlive the panel; the connection itself ends
    // with the panel.
    connect(link, &QPushButton::clicked, this,
            [&workspace, section] { workspace.openSettings(section, std::nullopt); });
    foot->addWidget(link, 0, Qt::AlignLeading);
    column->addLayout(foot);
}

void RightPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kit::resolve(A::panelBg, this));
    // Painted after the background, which would otherwise cover this one-pixel edge.
    painter.fillRect(QRectF(0, 0, 1, height()), kit::resolve(A::line, this));
}

QWidget* makePanelCaption(const std::string& text, QWidget* parent) {
    auto* holder = new QWidget(parent);
    auto* box = new QVBoxLayout(holder);
    box->setContentsMargins(12, 12, 12, 6);
    box->addWidget(new ACap(text, holder));
    return holder;
}

PanelRow::PanelRow(const std::string& title, QWidget* control, QWidget* parent) : QWidget(parent) {
    setMinimumHeight(40);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 2, 12, 2);
    row->setSpacing(10);
    if (!title.empty()) {
        auto* text = label(title, 13, kit::FontWeight::regular, this);
        text->setColour(A::fg);
        text->setWrapping(true);
        row->addWidget(text, 1);
    }
    control->setParent(this);
    // A title has stretch 1 and so pushes the control to the trailing side. Without one the
    // control is aligned to the leading side, and the stretch after it takes the rest of the
    // width.
    row->addWidget(control, 0, title.empty() ? Qt::AlignLeading | Qt::AlignVCenter : Qt::AlignVCenter);
    if (title.empty()) row->addStretch(1);
}

PanelOption::PanelOption(const std::string& title, const std::string& detail, bool selected,
                         std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), selected_(selected) {
    // Its title, detail and check are drawn parts of the one choice.
    kit::Reading reading =
        kit::segmentReading([](const QWidget& option) { return static_cast<const PanelOption&>(option).isSelected(); });
    reading.leaf = true;
    // The reading is registered for the class's meta-object, not for this one row, so its test
    // receives the row as an argument instead of capturing `this`.
    kit::readAs(staticMetaObject, std::move(reading));
    kit::takeKeyboardFocus(this);
    kit::followTheme(this);
    setAccessibleName(QString::fromStdString(title));
    setAccessibleDescription(QString::fromStdString(detail));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    auto* titleLabel = label(title, 13, selected ? kit::FontWeight::semibold : kit::FontWeight::regular, this);
    titleLabel->setColour(A::fg);
    lines->addWidget(titleLabel);
    if (!detail.empty()) {
        auto* detailLabel = label(detail, 12, kit::FontWeight::regular, this);
        detailLabel->setColour(A::subtle);
        // A description longer than the panel's column (Russian ones are) goes on over a second line, never cut.
        detailLabel->setWrapping(true);
        lines->addWidget(detailLabel);
    }
    row->addLayout(lines);
    row->addStretch(1);
    if (selected) {
        auto* check = new AIcon("check", 16, 1.8, this);
        kit::setForeground(check, A::accent);
        row->addWidget(check);
    }
    // The connection owns the action from here on. It must not be empty: calling an empty
    // std::function throws.
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
}

void PanelOption::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The labels and the check are child widgets that draw themselves above this fill. The fill
    // and the focus ring share the radius 10 so that their corners match.
    if (selected_) kit::fillRounded(painter, QRectF(rect()), 10, kit::resolve(A::sel, this));
    kit::paintFocusRing(painter, this, QRectF(rect()), 10);
}

}  // namespace tolvex
