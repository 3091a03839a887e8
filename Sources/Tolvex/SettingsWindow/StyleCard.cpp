#include "SettingsWindow/StyleCard.hpp"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <string>

#include "Kit/Base/FocusRing.hpp"
#include "Kit/Base/KitContext.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/RoundedGround.hpp"
#include "Kit/Style/Shapes.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "SettingsWindow/PromptEditor.hpp"
#include "State/SettingsDraft.hpp"

namespace tolvex {

namespace {

constexpr int promptRows = 5;

// The card's top row: clickable anywhere, drawing nothing of its own but the focus ring.
class StyleCardHead : public QAbstractButton {
public:
    StyleCardHead() {
        setCursor(Qt::PointingHandCursor);
        kit::takeKeyboardFocus(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        kit::paintFocusRing(painter, this, QRectF(rect()), 4);
    }
};

// The badge's capsule, tinted as the card's state asks.
class StyleBadgeBox : public QWidget {
public:
    DynColor fill = DynColor::srgb(0, 0);

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QRectF box(rect());
        kit::fillRounded(painter, box, box.height() / 2, kit::resolve(fill, this));
    }
};

KitLabel* styleCardText(const std::string& text, double size, kit::FontWeight weight) {
    auto* label = new KitLabel(text);
    label->setFont(kit::font(size, weight));
    label->setWrapping(true);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

}  // namespace

StyleCard::StyleCard(const KitContext& ui, const SharedData& shared, SettingsDraft& draft, TranslationStyle style,
                     QWidget* parent)
    : QWidget(parent), ui_(ui), shared_(shared), draft_(draft), style_(style) {
    const std::string raw(rawValue(style));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);

    head_ = new StyleCardHead();
    head_->setObjectName(QString::fromStdString("style:" + raw));
    const std::string name = ui_.t()("style." + raw + ".name");
    const std::string description = ui_.t()("style." + raw + ".description");
    head_->setAccessibleName(QString::fromStdString(name));
    head_->setAccessibleDescription(QString::fromStdString(description));
    auto* row = new QHBoxLayout(head_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    texts->addWidget(styleCardText(name, 13, kit::FontWeight::semibold));
    auto* about = styleCardText(description, 12, kit::FontWeight::regular);
    about->setColour(SkinColors::current().muted);
    texts->addWidget(about);
    row->addLayout(texts, 1);
    row->addWidget(badgeBox(), 0, Qt::AlignTop);
    connect(head_, &QAbstractButton::clicked, this, [this, raw] { draft_.setText("activeStyle", raw); });
    column->addWidget(head_);

    editor_ = new PromptEditor(ui_, shared_, draft_, EditablePrompt::forStyle(style), promptRows);
    column->addWidget(editor_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    kit::followTheme(this);
    refresh();
    connect(&draft_, &SettingsDraft::valuesChanged, this, &StyleCard::refresh);
}

QWidget* StyleCard::badgeBox() {
    auto* box = new StyleBadgeBox();
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* inside = new QHBoxLayout(box);
    inside->setContentsMargins(8, 3, 8, 3);
    badge_ = new KitLabel();
    badge_->setObjectName("style:badge");
    badge_->setFont(kit::font(11, kit::FontWeight::medium));
    inside->addWidget(badge_);
    return box;
}

bool StyleCard::active() const { return draft_.text(SettingsKeys::activeStyle) == rawValue(style_); }

void StyleCard::refresh() {
    const SkinColors& colours = SkinColors::current();
    const bool on = active();
    badge_->setText(ui_.t()(on ? "settings.active" : "settings.useStyle"));
    badge_->setColour(on ? colours.accent : colours.muted);
    auto* box = static_cast<StyleBadgeBox*>(badge_->parentWidget());
    box->fill = on ? colours.accent.opacity(0.12) : colours.sunken;
    box->update();
    update();
}

void StyleCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const SkinColors& colours = SkinColors::current();
    const bool on = active();
    RoundedGround::paint(painter, QRectF(rect()),
                         kit::resolve(on ? colours.accent.opacity(0.04) : colours.surface, this),
                         kit::resolve(on ? colours.accent.opacity(0.6) : colours.line, this),
                         kit::cardCornerRadius(Skins::current()), 1);
}

}  // namespace tolvex
