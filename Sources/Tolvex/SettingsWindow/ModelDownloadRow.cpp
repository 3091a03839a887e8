/*
 * Builds the row once; afterwards set() changes only the text and the bar. Both start without
 * progress, so the owner calls set() right after making the row, as ModelFileCard::rebuild() does.
 */
#include "SettingsWindow/ModelDownloadRow.hpp"

#include <QAbstractButton>
#include <QVBoxLayout>

#include <algorithm>

#include "Kit/A/Spinner.hpp"
#include "Kit/Base/BareRow.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/DS/DSButton.hpp"
#include "Kit/DS/DSProgressBar.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "SettingsWindow/CardText.hpp"

namespace tolvex {

ModelDownloadRow::ModelDownloadRow(const std::string& cancelTitle, std::function<void()> cancel, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(new Spinner(12, SkinColors::current().accent), 0, Qt::AlignVCenter);
    text_ = cardText({}, 12, kit::FontWeight::medium);
    text_->setObjectName("model:progress");
    row->addWidget(text_, 1, Qt::AlignVCenter);
    row->addSpacing(8);
    auto* button = uiAnchor(new DSButton({DSVariant::secondary, DSSize::sm, false}, cancelTitle), "model:cancel");
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A click only calls the callback; the row stays as it is until its owner replaces it.
    connect(button, &QAbstractButton::clicked, this, [cancel = std::move(cancel)] { cancel(); });
    row->addWidget(button, 0, Qt::AlignVCenter);
    column->addLayout(row);
    bar_ = new DSProgressBar;
    column->addWidget(bar_);
}

// 50 of 200 gives 0.25, and 210 of 200 is held at 1.0. A total of 0 counts as 1, so 0 of 0 gives
// 0.0 instead of a division by zero. The casts come before the division, which would otherwise
// drop the fraction. Only the upper end is limited, so `received` must not be negative.
double ModelDownloadRow::fraction(std::int64_t received, std::int64_t total) {
    return std::min(1.0, static_cast<double>(received) / static_cast<double>(std::max<std::int64_t>(total, 1)));
}

void ModelDownloadRow::set(const std::string& text, std::int64_t received, std::int64_t total) {
    text_->setText(text);
    bar_->setValue(fraction(received, total));
}

}  // namespace tolvex
