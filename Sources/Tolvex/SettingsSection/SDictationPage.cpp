/*
 * Builds three groups of rows from the draft, with a note for outside changes and a privacy link
 * under them. Most controls hold closures that read and write the draft, while the counts, keycaps
 * and greying are worked out once per build. The recognition model's state comes from
 * models_.whisperStatus instead: sourceRows records in installedShown_ what it found, and the
 * constructor's handler compares later statuses with it to decide on a new build.
 */
#include "SettingsSection/SDictationPage.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cstdint>
#include <string>

#include "Desktop/Hotkey.hpp"
#include "Kit/A/AContainers.hpp"
#include "Kit/A/AKeys.hpp"
#include "Kit/A/ASeg.hpp"
#include "Kit/Style/A.hpp"
#include "PageKit/SDictation.hpp"
#include "PageKit/SDownload.hpp"
#include "PageKit/SModelLine.hpp"
#include "Recognition/DictationTerms.hpp"
#include "SettingsSection/ChangedOutsideNote.hpp"
#include "SettingsSection/DictationLanguagesMenu.hpp"
#include "SettingsSection/SNest.hpp"
#include "SettingsSection/SNote.hpp"
#include "SettingsSection/SRow.hpp"
#include "SettingsSection/SSource.hpp"
#include "SettingsSection/SToggle.hpp"
#include "State/InterfaceState.hpp"
#include "State/ModelsState.hpp"
#include "State/SettingsDraft.hpp"
#include "State/WorkspaceRoute.hpp"
#include "Text/CodePoints.hpp"
#include "Text/Trim.hpp"

namespace tolvex {

namespace {

constexpr int keySpacing = 6;

// Only this exact text counts as the checked form; "raw" and any other value do not.
bool proofread(const SettingsDraft& draft) { return draft.text(SettingsKeys::dictationMode) == "proofread"; }

bool cloudRecognition(const SettingsDraft& draft) { return draft.text(SettingsKeys::dictationAsrProvider) == "cloud"; }

}  // namespace

SDictationPage::SDictationPage(InterfaceState& ui, SettingsState& settings, ModelsState& models,
                               WorkspaceRoute& workspace, ServiceLinks& links, AccountState& account,
                               SettingsDraft& draft, OpenSubpage open, QWidget* parent)
    : SPage(ui, draft, std::move(open), parent),
      settings_(settings),
      models_(models),
      workspace_(workspace),
      links_(links),
      account_(account) {
    // A finished download turns the download control into the ready pill.
    models.whisperStatus.onChange(this, [this] {
        // The status can change without the model becoming installed or removed. Comparing with
        // what the last build found leaves the page and its download control in place through such
        // changes.
        if (models_.whisperStatus().installed != installedShown_) scheduleBuild();
    });
    buildNow();
}

// Counts the lines that hold more than spaces and tabs. For "a", CR LF, LF, "b" the pieces are
// "a", two empty ones and "b", so the result is 2; an empty text gives 0.
std::size_t SDictationPage::wishCount(std::string_view wishes) {
    std::size_t count = 0;
    std::size_t start = 0;
    // A CR LF pair leaves an empty piece between its two breaks, which does not count.
    const auto piece = [&](std::size_t end) {
        // Reads start as the loop last left it, so it must be called before start moves past the
        // break.
        if (!text::trimmedSpacesAndTabs(wishes.substr(start, end - start)).empty()) ++count;
    };
    text::forEachCodePoint(wishes, [&](const text::CodePoint& point) {
        if (!text::isNewline(point.value)) return;
        piece(point.offset);
        // Adding the break's own length skips all of it, even when it takes more than one byte, so
        // no part of it lands in the next piece.
        start = point.offset + point.length;
    });
    // Closes the last line, which has no break after it. When the text ends in a break, start
    // equals the size, which substr accepts, and the empty piece is not counted.
    piece(wishes.size());
    return count;
}

void SDictationPage::build(QVBoxLayout* column) {
    const auto& t = ui_.t();
    column->addWidget(mainRows());
    column->addWidget(sourceRows());
    column->addWidget(outputRows());
    column->addWidget(
        new ChangedOutsideNote(settings_, {"dictationTerms", "dictationWishes"}, t("settings.changedOutsidePrompt")));
    column->addWidget(new SNote(t("s.di.note"), t("s.di.privacyLink"), {},
                                [this] { workspace_.openSettings(SettingsSection::privacy, std::nullopt); }));
}

QWidget* SDictationPage::mainRows() {
    const auto& t = ui_.t();
    SettingsDraft& draft = draft_;
    auto* group = new AGroup;
    auto* enable =
        new SToggle(t("s.di.enable"), {[&draft] { return draft.flag(SettingsKeys::dictationEnabled); },
                                       [&draft](const bool& on) { draft.setToggle("dictationEnabled", on); }});
    group->addRow(row("s.di.enable", "", enable));

    auto* key = new QWidget;
    auto* keyRow = new QHBoxLayout(key);
    keyRow->setContentsMargins(0, 0, 0, 0);
    keyRow->setSpacing(keySpacing);
    // The keycaps come from the draft's text at the time of the build, so they include a hotkey
    // edit that is not saved yet.
    keyRow->addWidget(new AKeys(Hotkey::keycaps(draft.text(SettingsKeys::dictationHotkey), t), false, 12), 0,
                      Qt::AlignVCenter);
    // The hotkey is changed in the hotkeys section, not here.
    keyRow->addWidget(
        new SNest(t("s.change"), true, [this] { workspace_.openSettings(SettingsSection::hotkeys, std::nullopt); }), 0,
        Qt::AlignVCenter);
    group->addRow(row("s.key", "s.di.keyDesc", key));

    // Made as an SRow directly because the description is finished text naming the languages,
    // while row() is given translation keys.
    group->addRow(new SRow(t("s.languages"), SDictation::languagesDesc(draft.values(), ui_), A::subtle,
                           new DictationLanguagesMenu(ui_, draft, SDictation::languagesLabel(draft.values(), ui_))));
    return group;
}

QWidget* SDictationPage::sourceRows() {
    auto* group = new AGroup;
    const bool cloud = cloudRecognition(draft_);
    group->addRow(row("s.source", "s.di.sourceDesc", new SSource(ui_, workspace_, links_, account_, cloud)));
    // Recorded before the return for cloud recognition, although no model row is shown then.
    // Otherwise a model installed in the meantime would leave the old value here, and every later
    // status change would schedule another build.
    installedShown_ = models_.whisperStatus().installed;
    // The row for the model on this computer has no use when recognition runs in the cloud, so it
    // is left out.
    if (cloud) return group;
    // The cast gives both branches a common type; pointers to two different widget classes would
    // not compile in one conditional expression.
    QWidget* control = installedShown_ ? static_cast<QWidget*>(new APill(APill::Kind::ok, ui_.t()("s.ready")))
                                       : new SDownload(ui_, models_, settings_, ModelEngine::recognition);
    group->addRow(new SRow(ui_.t()("s.mo.name.recognition"),
                           SModelLine::meta(ui_, models_, settings_, ModelEngine::recognition, true), A::subtle,
                           control));
    return group;
}

QWidget* SDictationPage::outputRows() {
    const auto& t = ui_.t();
    SettingsDraft& draft = draft_;
    auto* group = new AGroup;
    // The first text of each pair is the value stored in the draft; "proofread" must stay the same
    // as the text proofread() compares with, or the filler row would never become usable.
    auto* mode = new ASeg<std::string>({[&draft] { return draft.text(SettingsKeys::dictationMode); },
                                        [&draft](const std::string& value) { draft.setText("dictationMode", value); }},
                                       {{"raw", t("s.di.asHeard")}, {"proofread", t("s.di.checked")}}, "seg");
    mode->setAccessibleName(QString::fromStdString(t("s.di.output")));
    // Keeps the control at its preferred size in both directions, so the row's spare width does
    // not stretch the segments.
    mode->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    group->addRow(row("s.di.output", "s.di.outputDesc", mode));

    // Filler words are only cleaned up in the checked form.
    auto* cleanup = new SToggle(
        t("s.di.fillers"), {[&draft] { return SettingsStore::flag(draft.values(), SettingsKeys::dictationCleanup); },
                            [&draft](const bool& on) { draft.setToggle("dictationCleanup", on); }});
    QWidget* fillers = row("s.di.fillers", "s.di.fillersDesc", cleanup);
    // Covers the whole row, title and description included. The mode is read here during the
    // build, so the row follows a new mode when the page is next built.
    setUsable(fillers, proofread(draft));
    group->addRow(fillers);

    auto* live =
        new SToggle(t("s.di.live"), {[&draft] { return draft.flag(SettingsKeys::dictationLivePreview); },
                                     [&draft](const bool& on) { draft.setToggle("dictationLivePreview", on); }});
    group->addRow(row("s.di.live", "s.di.liveDesc", live));

    // The number is passed twice: as an integer that selects the plural form and as text that
    // fills in "n". With three terms, 3 picks the form and "3" is shown.
    const auto terms = static_cast<std::int64_t>(DictationTerms::list(draft.text(SettingsKeys::dictationTerms)).size());
    group->addRow(row("s.words", "s.di.wordsDesc",
                      new SNest(t.plural("ws.words", terms, {{"n", std::to_string(terms)}}), false,
                                [this] { open_(SettingsSubpage::of(SettingsSubpage::Kind::words)); })));
    // Counted by wishCount, so blank lines between the wishes do not raise the number on the
    // button.
    const auto wishes = static_cast<std::int64_t>(wishCount(draft.text(SettingsKeys::dictationWishes)));
    group->addRow(row("s.wishes", "s.di.wishesDesc",
                      new SNest(t.plural("s.wishesN", wishes, {{"n", std::to_string(wishes)}}), false,
                                [this] { open_(SettingsSubpage::of(SettingsSubpage::Kind::wishes)); })));
    return group;
}

}  // namespace tolvex
