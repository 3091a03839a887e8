/*
 * Offers to relieve strained local work and passes the user's answer to CapacityOffer. The
 * constructor builds the same content twice, as a row and as a column, and keeps the pointers of
 * each in its own Parts. Whenever the strain, the sign-in, the texts or the settings change,
 * refresh() asks CapacityOffer whether an offer is due, fills both arrangements and shows or hides
 * the strip. No widget is rebuilt after construction; only texts, visibility and the minimum width
 * change.
 */
#include "PageKit/CapacityOfferStrip.hpp"

#include <QPainter>
#include <QVBoxLayout>

#include <functional>

#include "Cloud/CloudAccess.hpp"
#include "Kit/Base/BareRow.hpp"
#include "Kit/Base/FirstThatFits.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/DS/DSButton.hpp"
#include "Kit/DS/DSSymbol.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Metrics.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "State/AccountState.hpp"
#include "State/CapacityOffer.hpp"
#include "State/InterfaceState.hpp"
#include "State/ModelsState.hpp"
#include "State/SettingsState.hpp"

namespace tolvex {

namespace {

// Shared by the labels and the symbols, so both keep the same size.
constexpr double textSize = 12;

// One answer button: its look, the key of its text and its anchor. The position in `answers` also
// picks the action in buttons() and the slot in Parts::buttons.
struct Answer {
    DSVariant variant;
    std::string_view key;
    std::string_view anchor;
};
// Use the cloud, later, never.
constexpr std::array<Answer, 3> answers{{
    {DSVariant::primary, "cap.use", "capacity.accept"},
    {DSVariant::ghost, "cap.later", "capacity.later"},
    {DSVariant::ghost, "cap.never", "capacity.never"},
}};

KitLabel* offerText(kit::FontWeight weight, SkinField colour, std::string_view anchor) {
    auto* label = uiAnchor(new KitLabel, anchor);
    label->setFont(kit::font(textSize, weight));
    label->setColour(colour);
    label->setWrapping(true);
    return label;
}

QWidget* offerSymbol(const char* name) {
    return new DSSymbol(name, textSize, kit::metrics::dsSymbolWeight, SkinField::warning);
}

}  // namespace

CapacityOfferStrip::CapacityOfferStrip(const InterfaceState& ui, SettingsState& settings, ModelsState& models,
                                       Clock& clock, WorkspaceRoute& workspace, ServiceLinks& links,
                                       AccountState& account, QWidget* parent)
    : QWidget(parent),
      ui_(ui),
      settings_(settings),
      models_(models),
      clock_(clock),
      workspace_(workspace),
      links_(links),
      account_(account),
      arrangements_(new FirstThatFits(this)) {
    uiAnchor(this, "capacity.offer");
    kit::followTheme(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(sidePadding, endPadding, sidePadding, endPadding);
    arrangements_->setFillWidth(true);
    // The row goes in first because it is the preferred form; the column is the fallback for a
    // narrow strip.
    arrangements_->addForm(arrangement(true, parts_[0]));
    // Kept apart from the row's because refresh() takes the strip's least width from it, so it
    // must be set before the first refresh().
    column_ = arrangement(false, parts_[1]);
    arrangements_->addForm(column_);
    layout->addWidget(arrangements_);
    models.capacityStrain.onChange(this, &CapacityOfferStrip::refresh);
    // The sign-in matters because the label of the first button depends on whether the cloud is
    // ready.
    account.signedIn.onChange(this, &CapacityOfferStrip::refresh);
    ui.texts.onChange(this, &CapacityOfferStrip::refresh);
    settings.version.onChange(this, &CapacityOfferStrip::refresh);
    hide();
    // Must come after both arrangements are built, since fill() follows the pointers in parts_. If
    // an offer is already due, changed() goes out here before an owner can connect, so the owner
    // reads the first state from offered().
    refresh();
}

void CapacityOfferStrip::refresh() {
    const auto offer = CapacityOffer::offer(settings_, models_, clock_);
    const bool shownBefore = offered_.has_value();
    // Stored before changed() is emitted, so a listener that calls offered() gets the new state.
    offered_ = offer;
    if (offer) {
        for (const Parts& parts : parts_) fill(parts, *offer);
        // The column wraps its words: the strip may narrow to the column's least width, not to its one-line width.
        arrangements_->setMinimumWidth(column_->minimumSizeHint().width());
    }
    setVisible(offer.has_value());
    // Signals only a switch between shown and hidden; when one strain replaces another, the texts
    // change without a signal.
    if (shownBefore != offer.has_value()) Q_EMIT changed();
}

void CapacityOfferStrip::fill(const Parts& parts, const CapacityStrain& strain) {
    const Localizer& t = ui_.t();
    const auto texts = CapacityOffer::texts(ui_, strain);
    const bool memory = strain.task == CapacityStrain::Task::memory;
    // Both symbols exist in each arrangement and exactly one is made visible, so a different task
    // needs no new widgets.
    parts.memorySymbol->setVisible(memory);
    parts.gaugeSymbol->setVisible(!memory);
    parts.title->setText(texts.title);
    parts.body->setText(texts.figure + " " + t("cap.switchHint"));
    // Sets all labels on each run, which also brings back the first button's usual text once the
    // cloud is ready.
    for (std::size_t index = 0; index < answers.size(); ++index)
        parts.buttons[index]->setLabel(t(answers[index].key), "");
    // The cloud needs an account first: "Use the cloud" then starts the sign-in, and says so.
    if (!CloudAccess::isReady()) parts.buttons[0]->setLabel(t("ws.signInToUse"), "");
}

// Builds one form and records its widgets in `parts`. Each form needs its own Parts and its own
// widgets, as a widget can have only one parent.
QWidget* CapacityOfferStrip::arrangement(bool row, Parts& parts) {
    auto* form = new QWidget;
    if (row) {
        auto* layout = kit::bareRow(form, 10);
        // The words take all spare width, while the buttons keep their own size.
        layout->addWidget(words(parts), 1, Qt::AlignVCenter);
        layout->addWidget(buttons(parts), 0, Qt::AlignVCenter);
        return form;
    }
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(words(parts));
    auto* indented = new QWidget;
    auto* indent = kit::bareRow(indented, 0);
    // The indent of 20 equals the symbol's size of 12 plus the gap of 8 in words(), which brings
    // the buttons roughly under the text.
    indent->addSpacing(buttonsIndent);
    indent->addWidget(buttons(parts));
    indent->addStretch(1);
    layout->addWidget(indented);
    return form;
}

// The task's symbol, one point down, beside the title and the sentence with its figure, both wrapping.
QWidget* CapacityOfferStrip::words(Parts& parts) {
    auto* words = new QWidget;
    auto* row = kit::bareRow(words, 8);
    auto* symbol = new QWidget;
    auto* symbols = new QVBoxLayout(symbol);
    symbols->setContentsMargins(0, 1, 0, 0);
    parts.memorySymbol = offerSymbol("memorychip");
    parts.gaugeSymbol = offerSymbol("gauge.with.dots.needle.67percent");
    symbols->addWidget(parts.memorySymbol);
    symbols->addWidget(parts.gaugeSymbol);
    row->addWidget(symbol, 0, Qt::AlignTop);
    auto* lines = new QWidget;
    // Because the labels wrap, they could otherwise shrink a long way; this floor makes the row
    // stop fitting so that the column takes over.
    lines->setMinimumWidth(wordsMinimum);
    auto* column = new QVBoxLayout(lines);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    parts.title = offerText(kit::FontWeight::semibold, SkinField::fg, "capacity.title");
    parts.body = offerText(kit::FontWeight::regular, SkinField::muted, "capacity.body");
    column->addWidget(parts.title);
    column->addWidget(parts.body);
    row->addWidget(lines, 1, Qt::AlignTop);
    return words;
}

QWidget* CapacityOfferStrip::buttons(Parts& parts) {
    auto* buttons = new QWidget;
    auto* row = kit::bareRow(buttons, 6);
    // In the order of `answers`.
    const std::array<std::function<void()>, answers.size()> actions{
        [this] { CapacityOffer::accept(settings_, models_, workspace_, links_, account_); },
        [this] { CapacityOffer::snooze(settings_, clock_); }, [this] { CapacityOffer::never(settings_); }};
    for (std::size_t index = 0; index < answers.size(); ++index) {
        const Answer& answer = answers[index];
        // Created without a text; fill() sets the label before the strip is first shown.
        auto* button = uiAnchor(new DSButton({answer.variant, DSSize::sm, false}, std::string()), answer.anchor);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // With the strip as context, the connection ends when the strip is destroyed, so the
        // captured `this` stays valid.
        connect(button, &QAbstractButton::clicked, this, actions[index]);
        row->addWidget(button, 0, Qt::AlignVCenter);
        parts.buttons[index] = button;
    }
    buttons->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return buttons;
}

// The warning's tint under everything, its stronger line along the bottom edge.
void CapacityOfferStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const DynColor warning = SkinField::warning;
    painter.fillRect(rect(), kit::resolve(warning.opacity(0.1), this));
    // Painted over the tint, so the two add up: with an opaque warning colour the bottom line
    // covers 1 - 0.9 × 0.7 = 37% of what lies beneath.
    painter.fillRect(QRect(0, height() - 1, width(), 1), kit::resolve(warning.opacity(0.3), this));
}

}  // namespace tolvex
