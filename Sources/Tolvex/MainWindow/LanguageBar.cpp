/*
 * Shows the translate desk's languages and hands picks back to it. Changes of the desk, the
 * settings and the interface texts all lead to follow(), which takes a snapshot through shown()
 * and calls build() only when it differs from the last one built. A click goes to the desk alone,
 * and the bar changes when the desk reports back. Since build() replaces the whole row, it also
 * restores the keyboard order and the focus.
 */
#include "MainWindow/LanguageBar.hpp"

#include <QApplication>
#include <QHBoxLayout>

#include "Kit/A/AChip.hpp"
#include "Kit/A/ADropdown.hpp"
#include "Kit/A/AIconButton.hpp"
#include "Kit/Base/FocusRing.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Popups/ToolTip.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/RoundedGround.hpp"
#include "Kit/Text/LanguageNames.hpp"
#include "MainWindow/TranslateDesk.hpp"
#include "State/InterfaceState.hpp"
#include "State/SettingsState.hpp"

namespace tolvex {

LanguageBar::LanguageBar(const InterfaceState& ui, const SettingsState& settings, TranslateDesk& desk, QWidget* parent)
    : QWidget(parent), ui_(ui), desk_(desk) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    connect(&desk, &TranslateDesk::changed, this, &LanguageBar::follow);
    settings.version.onChange(this, &LanguageBar::follow);
    // The snapshot holds no tooltip and no target name, only codes, so it could compare equal
    // after a language switch; dropping it forces the rebuild.
    ui.texts.onChange(this, [this] {
        built_.reset();
        follow();
    });
    follow();
}

std::string LanguageBar::sourceLabel() {
    if (desk_.sourceLang() != "auto") return LanguageNames::inInterface(desk_.sourceLang(), ui_);
    if (const auto& detected = desk_.detectedSource())
        return ui_.t()("ws.detected", {{"lang", LanguageNames::inInterface(*detected, ui_)}});
    return ui_.t()("ws.autoDetect");
}

// Swapping needs a known source: "auto" with nothing detected gives false, "auto" with a detected
// language gives true.
LanguageBar::Shown LanguageBar::shown() {
    return {sourceLabel(), desk_.sourceLang(), desk_.targetLang(),
            desk_.sourceLang() != "auto" || desk_.detectedSource().has_value(), desk_.recentTargets()};
}

void LanguageBar::follow() {
    Shown now = shown();
    // An empty built_ equals no snapshot, so the first call always builds.
    if (built_ == now) return;
    build(now);
    built_ = std::move(now);
}

void LanguageBar::build(const Shown& shown) {
    auto* row = static_cast<QHBoxLayout*>(layout());
    // A keyboard user keeps the focus on the control of the same name.
    QWidget* focused = QApplication::focusWidget();
    // Read before the old widgets are hidden, since hiding the focused one takes its focus away.
    const QString focusedName = focused && isAncestorOf(focused) ? focused->objectName() : QString();
    // takeAt() hands over the item, which is deleted here; spacings and the stretch have no widget
    // and end with it.
    while (QLayoutItem* item = row->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Later: a pick in one of its chips may still be running.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    TranslateDesk& desk = desk_;
    using Chip = AChipMenu<std::string>;
    row->addWidget(new Chip(
        {[&desk] { return desk.sourceLang(); }, [&desk](const std::string& code) { desk.setSourceLang(code); }},
        languageOptions(ui_, ui_.t()("ws.autoDetect"), {}), shown.sourceLabel, AButtonStyle::Size::l, false,
        std::nullopt, "main.sourceLang", this));

    // A new button at each build, so a pointer from swapButton() must not be kept across changes.
    swap_ = uiAnchor(new AIconButton("swap", 16, {34, false, false}, this), "main.swap");
    kit::setToolTip(swap_, ui_.t()("main.swap"));
    swap_->setAccessibleName(QString::fromStdString(ui_.t()("main.swap")));
    swap_->setEnabled(shown.swappable);
    connect(swap_, &QAbstractButton::clicked, this, [&desk] { desk.swapLanguages(); });
    row->addWidget(swap_);

    row->addWidget(new Chip(
        {[&desk] { return desk.targetLang(); }, [&desk](const std::string& code) { desk.setTargetLang(code); }},
        languageOptions(ui_, std::nullopt, {}), LanguageNames::inInterface(shown.targetLang, ui_),
        AButtonStyle::Size::l, true, std::nullopt, "main.targetLang", this));

    if (!shown.recent.empty()) {
        row->addSpacing(4);
        auto* rule = new RoundedGround(A::line, std::nullopt, 0, 0, this);
        rule->setFixedSize(1, 20);
        row->addWidget(rule);
        row->addSpacing(4);
        for (const std::string& code : shown.recent) {
            auto* chip = uiAnchor(new AChip(CapsuleLabel{"", LanguageNames::inInterface(code, ui_)},
                                            AButtonStyle::Size::m, false, true, this),
                                  "main.recentLang." + code);
            // The code is copied, as the chip outlives the snapshot this loop reads from.
            connect(chip, &QAbstractButton::clicked, this, [&desk, code] { desk.setTargetLang(code); });
            row->addWidget(chip);
        }
    }
    row->addStretch(1);
    // New widgets join the end of the window's keyboard order: put them back where the bar stands.
    QWidget* previous = kit::focusableBefore(this);
    // Each focusable widget is chained after the one before it: previous, source, swap, target,
    // then the recent chips.
    for (int i = 0; i < row->count(); ++i) {
        QWidget* widget = row->itemAt(i)->widget();
        if (!widget) continue;
        widget->show();  // now, not a turn later as the layout would: the focus may move to it below
        if (widget->focusPolicy() == Qt::NoFocus) continue;
        QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
    if (focusedName.isEmpty()) return;
    // A recent chip whose language is no longer listed finds no match, and no focus is set here.
    for (int i = 0; i < row->count(); ++i)
        if (QWidget* widget = row->itemAt(i)->widget(); widget && widget->objectName() == focusedName) {
            widget->setFocus();
            return;
        }
}

}  // namespace tolvex
