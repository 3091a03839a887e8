/*
 * Lays out the hotkeys page from two lists of setting keys and a block of fixed shortcuts. build()
 * turns the keys of a list into rows whose recorders work on the shared draft, and asks that same
 * draft whether hotkeys clash. The fixed shortcuts are only pictures of keys, with no recorder
 * behind them.
 */
#include "SettingsSection/SHotkeys.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <vector>

#include "Kit/A/AContainers.hpp"
#include "Kit/A/AKeys.hpp"
#include "SettingsSection/HotkeyRecorder.hpp"
#include "SettingsSection/SCap.hpp"
#include "SettingsSection/SNote.hpp"
#include "State/InterfaceState.hpp"
#include "State/SettingsDraft.hpp"

namespace tolvex {
namespace {

// Each name serves twice: as the setting its recorder edits and as the end of its text key. The
// order here is the order of the rows.
constexpr const char* textHotkeys[] = {"hotkey", "inlineCheckHotkey", "grammarHotkey", "inlineCompleteHotkey"};
constexpr const char* voiceHotkeys[] = {"dictationHotkey", "interpreterHotkey", "interpreterMuteHotkey"};

// Key caps side by side, 4 apart.
QWidget* capsRow(const std::vector<std::vector<std::string>>& combinations) {
    auto* holder = new QWidget;
    auto* line = new QHBoxLayout(holder);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    line->setAlignment(Qt::AlignVCenter);
    // Each inner list is one combination and gets its own AKeys: {{"Ctrl", "1"}, {"Ctrl", "2"}}
    // makes two groups of caps, not one of four.
    for (const auto& caps : combinations) line->addWidget(new AKeys(caps, false, 12));
    return holder;
}

}  // namespace

SHotkeys::SHotkeys(InterfaceState& ui, const SharedData& shared, const SettingsState& settings, SettingsDraft& draft,
                   OpenSubpage open, HotkeyCenter& center, QWidget* parent)
    : SPage(ui, draft, std::move(open), parent), shared_(shared), settings_(settings), center_(center) {
    // This waits for the constructor body because build() needs the references bound above, and a
    // virtual call from the base constructor would not reach this class's build().
    buildNow();
}

void SHotkeys::build(QVBoxLayout* column) {
    const auto& t = ui_.t();
    column->addWidget(new SNote(t("s.hk.howTo")));
    // Kept in the member so that showsDuplicates() answers for the strip as it was last laid out,
    // not for the draft's present state.
    duplicates_ = draft_.hasDuplicateHotkeys();
    if (duplicates_) column->addWidget(new AStrip(AStrip::Kind::warn, "warn", t("hk.fixDuplicates")));
    const auto group = [this](const auto& keys) {
        auto* rows = new AGroup;
        for (const char* key : keys) rows->addRow(hotkeyRow(key));
        return rows;
    };
    column->addWidget(new SCap(t("s.hk.text")));
    column->addWidget(group(textHotkeys));
    column->addWidget(new SCap(t("s.hk.voice")));
    column->addWidget(group(voiceHotkeys));
    column->addWidget(new SCap(t("s.hk.fixed")));
    column->addWidget(fixedRows());
}

QWidget* SHotkeys::hotkeyRow(const std::string& key) const {
    // For "hotkey" the label is "s.hk.hotkey" and the description "s.hk.hotkey.desc"; a key
    // without such a text gets an empty description key.
    const std::string desc = "s.hk." + key + ".desc";
    return row("s.hk." + key, ui_.t().has(desc) ? desc : "",
               new HotkeyRecorder(ui_, shared_, settings_, draft_, key, center_));
}

QWidget* SHotkeys::fixedRows() const {
    // The main window's own shortcuts: Ctrl with K searches the history, with Return runs, with 1 and 2 switches
    // between the interpreter's two views.
    auto* rows = new AGroup;
    rows->addRow(row("s.hk.history", "", capsRow({{"Ctrl", "K"}})));
    rows->addRow(row("s.hk.run", "", capsRow({{"Ctrl", "\u21B5"}})));
    rows->addRow(row("s.hk.views", "s.hk.new", capsRow({{"Ctrl", "1"}, {"Ctrl", "2"}})));
    return rows;
}

}  // namespace tolvex
