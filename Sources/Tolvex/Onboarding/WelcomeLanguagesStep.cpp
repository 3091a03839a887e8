/*
 * Builds the page for the spoken languages, the translation target and the downloads. The chips,
 * the menu and the dropdown read and write through the flow's WelcomeLanguages, while the download
 * rows are drawn from the flow's statuses. Only these rows are renewed in place, by refresh(),
 * which clears rows_ and calls fill(); a changed note makes it ask for a new page instead.
 */
#include "Onboarding/WelcomeLanguagesStep.hpp"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Kit/A/AChip.hpp"
#include "Kit/A/AContainers.hpp"
#include "Kit/A/ADropdown.hpp"
#include "Kit/Base/FlowLayout.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Popups/AMenu.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Text/LanguageNames.hpp"
#include "ModelFiles/DownloadWaitText.hpp"
#include "Onboarding/WelcomeFlow.hpp"
#include "Onboarding/WelcomeParts.hpp"
#include "PageKit/DownloadFailureText.hpp"
#include "PageKit/SModelLine.hpp"
#include "State/InterfaceState.hpp"

namespace tolvex {

WelcomeLanguagesStep::WelcomeLanguagesStep(WelcomeFlow& flow, const InterfaceState& ui) : flow_(flow), ui_(ui) {
    using namespace WelcomeParts;
    auto* stack = bare(new QVBoxLayout(this), 0);
    const auto& t = ui_.t();
    stack->addWidget(heading(t("welcome.langTitleA"), t("welcome.langSubA")));
    stack->addSpacing(22);
    stack->addWidget(new ACap(t("welcome.youSpeakA")));
    stack->addSpacing(10);

    // A reference into the flow, which the lambdas below capture; the flow therefore has to
    // outlive this page's controls.
    auto& languages = flow_.languages();
    const auto main = languages.mainLanguage();
    const auto extras = languages.extraLanguages();
    auto* chips = new QWidget;
    auto* chipFlow = new FlowLayout(8, 8, chips);
    chipFlow->setContentsMargins(0, 0, 0, 0);
    for (const auto& code : languages.spoken()) {
        auto* chip = new AChip({"check", LanguageNames::inInterface(code, ui_)}, Size::l, true, false);
        chip->setToolTip(QString::fromStdString(t("welcome.removeLang")));
        // The main language and the others are copied as the chips show them, so a click removes
        // from the list the user sees and not from one read later.
        connect(chip, &QAbstractButton::clicked, &flow_,
                [&languages, code, main, extras] { languages.removeSpoken(code, main, extras); });
        chipFlow->addWidget(uiAnchor(chip, "welcome.chip." + code));
    }
    auto* addLabel = label("+ " + t("welcome.addLang"), 14, FontWeight::semibold, A::accent);
    addLabel->setFixedHeight(34);
    // The entries come from a function and not a fixed list, so that they can leave out the
    // languages spoken when it is called.
    auto* add = new AMenu([&languages] { return languages.addMenuEntries(); }, addLabel, 220);
    chipFlow->addWidget(uiAnchor(add, "welcome.youSpeak"));
    stack->addWidget(chips);
    stack->addSpacing(18);

    auto* targetRow = new QWidget;
    auto* row = bare(new QHBoxLayout(targetRow), 12);
    row->addWidget(new ACap(t("welcome.translateToA")), 0, Qt::AlignVCenter);
    auto* dropdown =
        new ADropdown<std::string>({[&languages] { return languages.target(); },
                                    [&languages](const std::string& code) { languages.setTarget(code); }},
                                   languageOptions(ui_, std::nullopt, {}), std::nullopt, t("welcome.translateToA"));
    // The dropdown names itself after its choice; the holder keeps the step's name for it.
    auto* holder = new QWidget;
    bare(new QHBoxLayout(holder), 0)->addWidget(dropdown);
    row->addWidget(uiAnchor(holder, "welcome.translateTo"), 0, Qt::AlignVCenter);
    row->addStretch(1);
    stack->addWidget(targetRow);
    stack->addSpacing(26);
    stack->addWidget(new ACap(t("welcome.downloads")));
    stack->addSpacing(10);
    // Kept for refresh(), which compares it with the current note.
    shownNote_ = flow_.statuses().downloadsNote(false);
    auto* rows = new QWidget;
    rows_ = static_cast<QVBoxLayout*>(bare(new QVBoxLayout(rows), 0));
    fill();
    stack->addWidget(rows);
}

// False leaves the page untouched and asks for a new one; true means that the rows now show the
// current state.
bool WelcomeLanguagesStep::refresh() {
    // The footer's note follows the downloads; when it changes, the whole view is built again.
    if (flow_.statuses().downloadsNote(false) != shownNote_) return false;
    // The old group has to go first, since fill() appends a new one to the same layout. The chips,
    // the menu and the dropdown are not touched, so an update of the downloads does not disturb
    // them.
    WelcomeParts::clear(rows_);
    fill();
    return true;
}

void WelcomeLanguagesStep::fill() {
    auto* group = new AGroup;
    // One row for each engine the statuses name, in their order.
    for (const auto engine : flow_.statuses().downloadEngines()) group->addRow(downloadRow(engine));
    rows_->addWidget(group);
}

// Shows one engine's state, and the first that applies wins: installed, downloading, failed, else
// queued. An error left from an earlier try is therefore hidden while the download runs again or
// once the model is there.
QWidget* WelcomeLanguagesStep::downloadRow(ModelEngine engine) {
    using namespace WelcomeParts;
    const auto& t = ui_.t();
    const auto status = flow_.statuses().rowStatus(engine);
    auto* row = new QWidget;
    auto* stack = bare(new QVBoxLayout(row), 10);
    stack->setContentsMargins(16, 13, 16, 13);
    auto* line = bare(new QHBoxLayout, 14);
    auto* names = bare(new QVBoxLayout, 2);
    names->addWidget(label(t("s.mo.name." + welcomeEngineName(engine)), 14));
    names->addWidget(label(t("welcome.for." + welcomeEngineName(engine), {{"size", SModelLine::gb(ui_, status.total)}}),
                           12, FontWeight::regular, A::subtle));
    line->addLayout(names);
    line->addStretch(1);
    // Exactly one branch below sets this, so it is not null when it is added to the line.
    QWidget* shown = nullptr;
    if (status.installed) {
        shown = new APill(APill::Kind::ok, t("s.ready"));
    } else if (status.downloading) {
        shown = label(downloadingText(status), 13, FontWeight::regular, A::muted);
    } else if (status.error) {
        // What went wrong in the user's words; an error that is a text of the interface (a model not offered yet)
        // is shown in its words.
        shown = new APill(APill::Kind::bad, status.failure         ? DownloadFailureText::of(ui_, *status.failure)
                                            : t.has(*status.error) ? t(*status.error)
                                                                   : *status.error);
    } else {
        shown = new APill(APill::Kind::neu, t("welcome.queued"));
    }
    line->addWidget(uiAnchor(shown, "welcome.download.state"));
    // The same condition as the failure pill's, so the retry button stands only beside an error
    // that is shown. The click goes to retryDownload(), which starts the engine's download only if
    // it is still pending.
    if (!status.installed && !status.downloading && status.error)
        line->addWidget(retryButton(t, &flow_, [fetch = &flow_.fetch(), engine] { fetch->retryDownload(engine); }));
    stack->addLayout(line);
    if (status.downloading) {
        // A total of 0, not known yet, becomes 1, so the division below stays defined and 0 bytes
        // received give an empty bar. With 500 of 2000 bytes the bar gets 0.25.
        const double total = status.total < 1 ? 1 : static_cast<double>(status.total);
        stack->addWidget(new ABar({{static_cast<double>(status.received) / total, A::accent}}, 6));
    }
    return uiAnchor(row, "welcome.download." + welcomeEngineName(engine));
}

// A waiting text, when the phase and the retry reason give one, takes the place of the amounts.
std::string WelcomeLanguagesStep::downloadingText(const WelcomeRowStatus& status) const {
    const auto& t = ui_.t();
    if (auto waiting = DownloadWaitText::of(t, status.phase, status.retryReason)) return *waiting;
    // Counts in units of 1,000,000,000 bytes: 2,400,000,000 received become 2.4 before the
    // interface formats the number.
    const auto got = ui_.decimal(static_cast<double>(status.received) / 1e9, 1, 1);
    return t("welcome.ofSize", {{"got", got}, {"size", SModelLine::gb(ui_, status.total)}});
}

}  // namespace tolvex
