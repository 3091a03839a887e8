/*
 * Builds one warning widget, a strip or a callout, and from then on only toggles its own
 * visibility. The constructor subscribes to the settings version, and each change asks the store
 * again which keys it refuses. One refused key among the watched ones is enough to show the
 * warning; an empty key list never shows it.
 */
#include "SettingsSection/ChangedOutsideNote.hpp"

#include <QVBoxLayout>

#include <algorithm>

#include "Kit/A/AContainers.hpp"
#include "Kit/A/Callout.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "State/SettingsState.hpp"

namespace tolvex {

namespace {

constexpr const char* changedOutsideSymbol = "exclamationmark.shield";

}  // namespace

ChangedOutsideNote::ChangedOutsideNote(SettingsState& settings, std::vector<std::string> keys, std::string text,
                                       Form form, QWidget* parent)
    : QWidget(parent), settings_(settings), keys_(std::move(keys)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    QWidget* shown = nullptr;
    if (form == Form::strip) {
        shown = new AStrip(AStrip::Kind::warn, changedOutsideSymbol, text, this);
    } else {
        auto* label = new KitLabel(text);
        label->setWrapping(true);
        shown = new Callout(Callout::Tone::warning, changedOutsideSymbol, label, this);
    }
    column->addWidget(uiAnchor(shown, "changedOutside"));
    settings_.version.onChange(this, &ChangedOutsideNote::refresh);
    // Shown with its parent unless hidden now: a widget without a parent that is shown becomes a window.
    if (!showing()) hide();
}

bool ChangedOutsideNote::showing() const {
    const auto refused = settings_.store().changedOutside();
    return std::ranges::any_of(keys_, [&refused](const std::string& key) { return refused.contains(key); });
}

// A note that has no parent yet skips the change; its visibility follows the store from the first
// change after it is placed.
void ChangedOutsideNote::refresh() {
    if (parentWidget()) setVisible(showing());
}

}  // namespace tolvex
