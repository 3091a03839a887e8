#include "PageKit/CapacityOfferStrip.hpp"

#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

#include "Kit/Base/BareRow.hpp"
#include "Kit/Base/FirstThatFits.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/DS/DSButton.hpp"
#include "Kit/DS/DSSymbol.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Metrics.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "State/AppState.hpp"
#include "State/CapacityOffer.hpp"

namespace tolvex {

namespace {

constexpr double textSize = 12;

KitLabel* offerText(const std::string& text, kit::FontWeight weight, SkinField colour) {
    auto* label = new KitLabel(text);
    label->setFont(kit::font(textSize, weight));
    label->setColour(colour);
    label->setWrapping(true);
    return label;
}

}  // namespace

CapacityOfferStrip::CapacityOfferStrip(AppState& state, QWidget* parent) : QWidget(parent), state_(state) {
    uiAnchor(this, "capacity.offer");
    kit::followTheme(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(sidePadding, endPadding, sidePadding, endPadding);
    connect(&state, &AppState::capacityStrainChanged, this, [this] { refresh(false); });
    connect(&state, &AppState::settingsVersionChanged, this, [this] { refresh(false); });
    connect(&state, &AppState::tChanged, this, [this] { refresh(true); });
    hide();
    refresh(true);
}

// Built again only for another offer or new words, so that a settings change elsewhere keeps the keyboard in place.
void CapacityOfferStrip::refresh(bool anew) {
    const auto offer = CapacityOffer::offer(state_);
    if (offer == offered_ && !anew) return;
    offered_ = offer;
    if (arrangements_) {
        arrangements_->hide();
        arrangements_->deleteLater();
        arrangements_ = nullptr;
    }
    if (offer) {
        arrangements_ = new FirstThatFits(this);
        arrangements_->setFillWidth(true);
        arrangements_->addForm(arrangement(true, *offer));
        QWidget* column = arrangement(false, *offer);
        arrangements_->addForm(column);
        // The column wraps its words: the strip may narrow to the column's least width, not to its one-line width.
        arrangements_->setMinimumWidth(column->minimumSizeHint().width());
        layout()->addWidget(arrangements_);
    }
    setVisible(offer.has_value());
    Q_EMIT changed();
}

QWidget* CapacityOfferStrip::arrangement(bool row, const CapacityStrain& strain) {
    auto* form = new QWidget;
    if (row) {
        auto* layout = kit::bareRow(form, 10);
        layout->addWidget(words(strain), 1, Qt::AlignVCenter);
        layout->addWidget(buttons(), 0, Qt::AlignVCenter);
        return form;
    }
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(words(strain));
    auto* indented = new QWidget;
    auto* indent = kit::bareRow(indented, 0);
    indent->addSpacing(buttonsIndent);
    indent->addWidget(buttons());
    indent->addStretch(1);
    layout->addWidget(indented);
    return form;
}

// The task's symbol beside the title and the sentence with its figure, both wrapping.
QWidget* CapacityOfferStrip::words(const CapacityStrain& strain) {
    const auto texts = CapacityOffer::texts(state_, strain);
    auto* words = new QWidget;
    auto* row = kit::bareRow(words, 8);
    auto* symbol = new QWidget;
    auto* symbolColumn = new QVBoxLayout(symbol);
    symbolColumn->setContentsMargins(0, 1, 0, 0);
    symbolColumn->addWidget(
        new DSSymbol(strain.task == CapacityStrain::Task::memory ? "memorychip" : "gauge.with.dots.needle.67percent",
                     textSize, kit::metrics::dsSymbolWeight, SkinField::warning));
    row->addWidget(symbol, 0, Qt::AlignTop);
    auto* lines = new QWidget;
    lines->setMinimumWidth(wordsMinimum);
    auto* column = new QVBoxLayout(lines);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(uiAnchor(offerText(texts.title, kit::FontWeight::semibold, SkinField::fg), "capacity.title"));
    column->addWidget(uiAnchor(
        offerText(texts.figure + " " + state_.t()("cap.switchHint"), kit::FontWeight::regular, SkinField::muted),
        "capacity.body"));
    row->addWidget(lines, 1, Qt::AlignTop);
    return words;
}

QWidget* CapacityOfferStrip::buttons() {
    const Localizer& t = state_.t();
    auto* buttons = new QWidget;
    auto* row = kit::bareRow(buttons, 6);
    const auto add = [&](DSVariant variant, std::string_view key, std::string_view anchor, auto action) {
        auto* button = uiAnchor(new DSButton({variant, DSSize::sm, false}, t(key)), anchor);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        connect(button, &QAbstractButton::clicked, this, [this, action] { action(state_); });
        row->addWidget(button, 0, Qt::AlignVCenter);
    };
    add(DSVariant::primary, "cap.use", "capacity.accept", &CapacityOffer::accept);
    add(DSVariant::ghost, "cap.later", "capacity.later", &CapacityOffer::snooze);
    add(DSVariant::ghost, "cap.never", "capacity.never", &CapacityOffer::never);
    buttons->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return buttons;
}

// The warning's tint under everything, its stronger line along the bottom edge.
void CapacityOfferStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const DynColor warning = SkinField::warning;
    painter.fillRect(rect(), kit::resolve(warning.opacity(0.1), this));
    painter.fillRect(QRect(0, height() - 1, width(), 1), kit::resolve(warning.opacity(0.3), this));
}

}  // namespace tolvex
