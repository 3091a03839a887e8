/*
 * Draws the answer area of the quick panel from the model and its session. Signals from both lead
 * to `refresh()`, which takes a snapshot of what the area depends on, stops if it equals the last
 * one, and otherwise clears the column and builds one of five contents. Buttons in that content
 * call the model's `run()`, whose changes come back through the same signals. Long corrections are
 * compared with their original in a separate job that forces another refresh when it ends.
 */
#include "Tray/QuickPanelResult.hpp"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>

#include "Desktop/Hotkey.hpp"
#include "Kit/A/AButton.hpp"
#include "Kit/A/Spinner.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "Kit/Text/ContentDirection.hpp"
#include "Kit/Text/CorrectionsText.hpp"
#include "Kit/Text/KeysText.hpp"
#include "Kit/Text/KitText.hpp"
#include "Localization/NumberFormatter.hpp"
#include "State/InterfaceState.hpp"
#include "State/SettingsState.hpp"
#include "Text/Trim.hpp"
#include "TextEngine/LargeText.hpp"
#include "TextEngine/WordDiff.hpp"
#include "Tray/QuickPanelModel.hpp"

namespace tolvex {

namespace {

// Both limits apply to the held text and to the clipboard: the preview is cut first, then its
// label is capped at the height of eight lines.
constexpr std::size_t previewLimit = 600;
constexpr int previewLines = 8;

// The label is made without a parent; adding it to the column's layout gives it one.
KitText* quickText(const std::string& text, double size, DynColor colour,
                   kit::FontWeight weight = kit::FontWeight::regular) {
    auto* label = new KitText;
    label->setTextFont(kit::font(size, weight));
    label->setPlainText(text, colour);
    label->setSelectable(true);
    return label;
}

// The mode's own text for one of "anyway", "busy", "empty" and "run".
std::string modeText(const KitContext& kit, const QuickPanelModel& model, std::string_view ending) {
    return kit.t()("hud." + std::string(rawValue(model.mode())) + "." + std::string(ending));
}

}  // namespace

QuickPanelResult::QuickPanelResult(const InterfaceState& ui, const SettingsState& settings, QuickPanelModel& model,
                                   QWidget* parent)
    : QWidget(parent), ui_(ui), settings_(settings), model_(model), column_(new QVBoxLayout(this)) {
    column_->setContentsMargins(0, 0, 0, 0);
    connect(&model_, &QuickPanelModel::changed, this, &QuickPanelResult::refresh);
    connect(&model_.session(), &TranslationSession::changed, this, &QuickPanelResult::refresh);
    // Every text of the area is the language's: a new one makes it anew.
    ui_.texts.onChange(this, [this] {
        // The snapshot holds no translated texts, so without the reset `refresh()` would find it
        // unchanged and keep the old language.
        made_.reset();
        refresh();
    });
    refresh();
}

// The order is the priority: a hold hides everything else, and an error hides a partial answer. A
// job counts as busy only until its first text arrives; from then on the growing answer is shown.
QuickPanelResult::Shown QuickPanelResult::caseOf(const QuickPanelModel& model) {
    const TranslationSession& session = model.session();
    if (model.heldLarge()) return Shown::held;
    if (session.error()) return Shown::error;
    if (session.result().empty()) return session.isRunning() ? Shown::busy : Shown::hint;
    return Shown::result;
}

std::string QuickPanelResult::grouped(const KitContext& ui, std::int64_t value) {
    // If the formatter gives nothing, the plain digits are used, such as 1234567 without
    // separators.
    return NumberFormatter(tag(ui.t().locale())).format(value).value_or(std::to_string(value));
}

// The old content goes at once from view, and later from memory: it may be the button whose click changed the model.
void QuickPanelResult::clear() {
    const auto discard = [](QWidget* widget) {
        widget->hide();
        widget->setParent(nullptr);
        widget->deleteLater();
    };
    // Deleting a layout item does not delete its widget, so widgets are discarded separately. One
    // nested level is emptied, which fits the row of the busy content; a deeper layout would need
    // its own walk.
    while (QLayoutItem* item = column_->takeAt(0)) {
        if (QWidget* widget = item->widget()) discard(widget);
        if (QLayout* layout = item->layout()) {
            while (QLayoutItem* inner = layout->takeAt(0)) {
                if (inner->widget()) discard(inner->widget());
                delete inner;
            }
        }
        delete item;
    }
}

void QuickPanelResult::refresh() {
    const TranslationSession& session = model_.session();
    // Whatever a content draws from the model or session has to be part of this snapshot, or a
    // change to it alone would not be drawn.
    Made now{caseOf(model_),
             int(model_.mode()),
             model_.shown().text,
             model_.shown().wholeField,
             model_.shown().fromClipboard,
             session.result(),
             session.error(),
             session.isRunning(),
             session.providerWait(),
             model_.sourceLength()};
    // Signals for the target or a style end here, so the widgets, and a selection in them, are
    // kept.
    if (made_ == now) return;
    made_ = std::move(now);
    clear();
    shown_ = made_->shown;
    switch (shown_) {
        case Shown::held:
            return showHeld();
        case Shown::error:
            return showError();
        case Shown::busy:
            return showBusy();
        case Shown::hint:
            return showHint();
        case Shown::result:
            return showResult();
    }
}

void QuickPanelResult::showHeld() {
    // The column outlives its contents and keeps the last spacing. Contents with several items
    // therefore set their own; the others add a single item.
    column_->setSpacing(8);
    const auto chars = static_cast<std::int64_t>(model_.sourceLength());
    const auto parts = static_cast<std::int64_t>(model_.requestsNeeded());
    auto* notice =
        quickText(ui_.t()("hud.large", {{"chars", grouped(ui_, chars)}, {"parts", grouped(ui_, parts)}}), 13, A::warn);
    notice->setObjectName("hud.large");
    column_->addWidget(notice);
    if (model_.mode() == QuickPanelMode::translate) {
        const std::string text = LargeText::preview(model_.shown().text, previewLimit);
        KitText* preview = quickText(text, 12, A::subtle);
        preview->setObjectName("hud.preview");
        contentDirection(preview, text);
        // Rounded up so that the last line is not clipped: a line spacing of 16.3 gives 130.4 for
        // eight lines, so 131.
        preview->setMaximumHeight(int(std::ceil(QFontMetricsF(kit::font(12)).lineSpacing() * previewLines)));
        column_->addWidget(preview);
    }
    auto* anyway = new AButton(modeText(ui_, model_, "anyway"), {AButtonStyle::Kind::primary, AButtonStyle::Size::s});
    anyway->setObjectName("hud.anyway");
    // Confirms the text: the run clears the hold, and the resulting signal replaces this content.
    connect(anyway, &AButton::clicked, this, [this] { model_.run(true); });
    column_->addWidget(anyway, 0, Qt::AlignLeft);
}

void QuickPanelResult::showError() {
    column_->setSpacing(6);
    column_->addWidget(quickText(ui_.t()("common.error"), 13, A::dangerText, kit::FontWeight::semibold));
    // `caseOf()` picks this content only when there is an error, so the dereference holds. An
    // empty message is replaced by the text for no result.
    const std::string& message = *model_.session().error();
    KitText* text = quickText(message.empty() ? ui_.t()("hud.noResult") : message, 12, A::muted);
    text->setObjectName("hud.errorText");
    column_->addWidget(text);
    auto* retry = new AButton(ui_.t()("common.retry"), {AButtonStyle::Kind::secondary, AButtonStyle::Size::s});
    retry->setObjectName("hud.retry");
    // No new confirmation is needed: one given earlier for this text is still stored in the model.
    connect(retry, &AButton::clicked, this, [this] { model_.run(false); });
    column_->addWidget(retry, 0, Qt::AlignLeft);
}

void QuickPanelResult::showBusy() {
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(new Spinner(13, SkinColors::current().accent), 0, Qt::AlignVCenter);
    // While a provider wait is known, its number replaces the mode's busy text. It is part of the
    // snapshot, so each new number redraws the row.
    const auto& wait = model_.session().providerWait();
    KitText* busy =
        quickText(wait ? ui_.t()("common.providerBusy", {{"s", std::to_string(*wait)}}) : modeText(ui_, model_, "busy"),
                  13, A::muted);
    busy->setObjectName("hud.busy");
    row->addWidget(busy, 1, Qt::AlignVCenter);
    column_->addLayout(row);
}

// The keycaps of the mode's hotkey, or an empty list when none is set; callers take the empty list
// as the sign to name the action instead.
std::vector<std::string> QuickPanelResult::emptySourceKeys(const KitContext& kit, const SettingsState& settings,
                                                           QuickPanelMode mode) {
    const auto& hotkey = mode == QuickPanelMode::grammar ? SettingsKeys::grammarHotkey : SettingsKeys::hotkey;
    const std::string accelerator = settings.store().text(hotkey);
    return accelerator.empty() ? std::vector<std::string>{} : Hotkey::keycaps(accelerator, kit.t());
}

std::string QuickPanelResult::emptySource(const KitContext& kit, const SettingsState& settings, QuickPanelMode mode) {
    // Keycaps are joined by spaces, so "Ctrl" and "T" read "Ctrl T". Without a hotkey the action's
    // name from the settings fills the same place.
    std::string keys = text::joined(emptySourceKeys(kit, settings, mode), " ");
    if (keys.empty()) keys = kit.t()(mode == QuickPanelMode::grammar ? "settings.hk.grammar" : "settings.hk.translate");
    return kit.t()("hud.emptySource", {{"keys", keys}});
}

void QuickPanelResult::showHint() {
    if (model_.shown().fromClipboard && model_.mode() == QuickPanelMode::translate) return showClipboard();
    QWidget* hint = nullptr;
    const auto keys = emptySourceKeys(ui_, settings_, model_.mode());
    // A text is there but has no answer, so the mode's own hint is shown. With a blank text the
    // hint tells which hotkey to use, as keycaps where one is set.
    if (!text::isBlank(model_.shown().text)) {
        hint = quickText(modeText(ui_, model_, "empty"), 16, A::subtle);
    } else if (!keys.empty()) {
        hint = new KeysText(ui_.t()("hud.emptySource"), keys, 16, A::subtle);
    } else {
        hint = quickText(emptySource(ui_, settings_, model_.mode()), 16, A::subtle);
    }
    hint->setObjectName("hud.hint");
    column_->addWidget(hint);
}

void QuickPanelResult::showClipboard() {
    const std::string& text = model_.shown().text;
    // The translation hotkey is fixed here because `showHint()` comes this way only in translate
    // mode.
    const auto keys = emptySourceKeys(ui_, settings_, QuickPanelMode::translate);
    if (text::isBlank(text)) {
        QWidget* hint =
            keys.empty()
                ? static_cast<QWidget*>(quickText(
                      ui_.t()("hud.nothingSelected", {{"keys", ui_.t()("settings.hk.translate")}}), 16, A::subtle))
                : new KeysText(ui_.t()("hud.nothingSelected"), keys, 16, A::subtle);
        hint->setObjectName("hud.hint");
        column_->addWidget(hint);
        return;
    }
    column_->setSpacing(6);
    auto* said = quickText(ui_.t()("hud.fromClipboard"), 13, A::muted);
    said->setObjectName("hud.hint");
    column_->addWidget(said);
    // A long clipboard is shown by its start, as a held text is: what Run sends is the whole text.
    const std::string start = LargeText::preview(text, previewLimit);
    KitText* shown = quickText(start, 15, A::fg);
    shown->setObjectName("hud.clipboard");
    contentDirection(shown, start);
    shown->setMaximumHeight(int(std::ceil(QFontMetricsF(kit::font(15)).lineSpacing() * previewLines)));
    column_->addWidget(shown);
}

// Returns the runs to draw, or null while they are still being found. Short pairs are compared at
// once; long ones go through a job whose last finding is kept in `marked_`, so that later
// refreshes do not compare again.
std::shared_ptr<const std::vector<DiffOp>> QuickPanelResult::markedRuns(const std::string& original,
                                                                        const std::string& corrected) {
    using Runs = std::vector<DiffOp>;
    // With no original there is nothing to compare, so the whole correction becomes one unchanged
    // run.
    if (original.empty()) return std::make_shared<const Runs>(Runs{{DiffOp::Kind::same, corrected}});
    if (original.size() + corrected.size() <= diffedAtOnce)
        return std::make_shared<const Runs>(diffTokens(original, corrected));
    // Both texts are checked, as the kept finding may belong to an earlier pair.
    if (marked_ && marked_->original == original && marked_->corrected == corrected) return marked_->runs;
    // The same pair is already being compared, and starting again would lose that work.
    // `markingFor_` is set before each start, so it is not null while a job runs.
    if (marking_.running() && markingFor_->original == original && markingFor_->corrected == corrected) return nullptr;
    // The job gets its own copy of both texts, so later changes to the model do not reach it.
    markingFor_ = std::make_shared<const Marked>(Marked{original, corrected, {}});
    marking_.start(
        [wanted = markingFor_](std::stop_token) {
            auto found = std::make_shared<Marked>(*wanted);
            found->runs = std::make_shared<const Runs>(diffTokens(found->original, found->corrected));
            return std::shared_ptr<const Marked>(found);
        },
        [this](std::shared_ptr<const Marked> found) {
            marked_ = std::move(found);
            // Without the reset the snapshot would be equal and the marked version would not be
            // drawn.
            made_.reset();  // the same texts, now marked
            refresh();
        });
    return nullptr;
}

void QuickPanelResult::showResult() {
    const TranslationSession& session = model_.session();
    const std::string& result = session.result();
    KitText* shown = nullptr;
    // Changes are marked only once the correction is complete: in a partial one, the part still to
    // come would look removed.
    if (model_.mode() == QuickPanelMode::grammar && !session.isRunning()) {
        // Until the changes of a long correction are found, it shows plain.
        if (auto runs = markedRuns(model_.shown().text, result)) {
            shown = new CorrectedText(std::move(runs));
            shown->setTextFont(kit::font(16));
            shown->setSelectable(true);
        }
    }
    // Covers translations, a correction still arriving and one whose changes are still being
    // found.
    if (!shown) shown = quickText(result, 16, A::fg);
    shown->setObjectName("hud.result");
    shown->setLineSpacing(7);
    contentDirection(shown, result);
    column_->addWidget(shown);
}

}  // namespace tolvex
