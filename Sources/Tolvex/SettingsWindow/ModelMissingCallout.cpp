#include "SettingsWindow/ModelMissingCallout.hpp"

#include <QBoxLayout>
#include <QEvent>

#include <utility>

#include "Kit/A/Callout.hpp"
#include "Kit/Base/KitContext.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/DS/DSButton.hpp"
#include "Kit/Text/KitLabel.hpp"

namespace tolvex {

namespace {

constexpr int calloutRowSpacing = 10;
constexpr int calloutColumnSpacing = 8;

}  // namespace

ModelMissingCallout::ModelMissingCallout(const KitContext& ui, const std::string& text,
                                         std::function<void()> openModels, QWidget* parent)
    : QWidget(parent),
      content_(new QWidget),
      line_(new QBoxLayout(QBoxLayout::TopToBottom, content_)),
      label_(new KitLabel(text)),
      button_(uiAnchor(new DSButton({DSVariant::secondary, DSSize::sm, false}, ui.t()("models.open")), "models.open")) {
    line_->setContentsMargins(0, 0, 0, 0);
    label_->setWrapping(true);
    line_->addWidget(label_, 1);
    button_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(button_, &QAbstractButton::clicked, this, [openModels = std::move(openModels)] { openModels(); });
    line_->addWidget(button_, 0, Qt::AlignLeading | Qt::AlignVCenter);
    content_->installEventFilter(this);
    arrange(0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new Callout(Callout::Tone::warning, std::nullopt, content_));
}

bool ModelMissingCallout::eventFilter(QObject* watched, QEvent* event) {
    if (watched == content_ && event->type() == QEvent::Resize) arrange(content_->width());
    return QWidget::eventFilter(watched, event);
}

void ModelMissingCallout::arrange(int width) {
    const bool row = width >= label_->sizeHint().width() + calloutRowSpacing + button_->sizeHint().width();
    const auto direction = row ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (line_->direction() == direction && width > 0) return;
    line_->setDirection(direction);
    line_->setSpacing(row ? calloutRowSpacing : calloutColumnSpacing);
}

}  // namespace tolvex
