/*
 * Measures disk use in two background passes and builds the rows that show the result. The first
 * pass sums the places and the partial files outside them; the second, started by the first one's
 * result, splits out models, sessions and history. Each result is stored and then announced by
 * changed(). The rows are snapshots of that state, so whoever shows them has to ask group() for
 * new ones after changed(). Erasing is handed to DataErase, which reports back only to switch the
 * busy state.
 */
#include "SettingsSection/DataCard.hpp"

#include <QHBoxLayout>

#include <algorithm>
#include <utility>

#include "App/AppData.hpp"
#include "App/AppPaths.hpp"
#include "Kit/A/AButton.hpp"
#include "Kit/A/AContainers.hpp"
#include "Kit/A/Spinner.hpp"
#include "Kit/Base/KitContext.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "ModelFiles/LocalLlmModelManager.hpp"
#include "PageKit/DataSize.hpp"
#include "PageKit/FileManagerReveal.hpp"
#include "Recognition/WhisperModelManager.hpp"
#include "SettingsSection/DataErase.hpp"
#include "SettingsSection/SRow.hpp"
#include "SpeechOutput/SupertonicModelManager.hpp"
#include "State/ModelsState.hpp"

namespace tolvex {

namespace {

namespace fs = std::filesystem;

constexpr int controlsGap = 8;
constexpr int eraseLabelGap = 6;
constexpr double sizeTextSize = 13;
constexpr double busySpinnerSize = 11;

}  // namespace

// Everything passed by reference is kept as a reference, so it must outlive the card.
DataCard::DataCard(const KitContext& ui, const ModelsState& models, const AppServices& services, ServiceLinks& links,
                   AccountState& account, QObject* parent)
    : QObject(parent),
      ui_(ui),
      models_(models),
      services_(services),
      links_(links),
      account_(account),
      calls_(MainQueue::shared()) {}

// DataErase deletes what this returns, so a change here alters what is removed as well as what is
// measured.
std::vector<fs::path> DataCard::locations() {
    return AppData::locations(AppData::home(), bundleId, AppPaths::folderName);
}

std::vector<fs::path> DataCard::partialFiles(const ModelsState& models) {
    auto files = models.localModels().partialFiles();
    for (const auto& more : {models.whisperModels().partialFiles(), models.supertonicModels().partialFiles()})
        files.insert(files.end(), more.begin(), more.end());
    return files;
}

std::vector<fs::path> DataCard::outside(const std::vector<fs::path>& files, const std::vector<fs::path>& places) {
    // weakly_canonical resolves links in the part of a path that exists and keeps the rest, so
    // folders not made yet can be compared too. On an error the path is only normalized as text.
    const auto resolved = [](const fs::path& path) {
        std::error_code error;
        const auto real = fs::weakly_canonical(path, error);
        return error ? path.lexically_normal() : real;
    };
    std::vector<fs::path> roots;
    for (const auto& place : places) roots.push_back(resolved(place));
    std::vector<fs::path> found;
    for (const auto& file : files) {
        // Only the parent folder is resolved: the file may itself be a link, and what counts is
        // where its entry stands, not its target.
        const auto folder = resolved(file.parent_path());
        const bool inside = std::ranges::any_of(roots, [&folder](const fs::path& root) {
            // With the root /a/b, the folder /a/b/c gives "c" and /a/b itself gives ".", both
            // inside, while /a/x gives "../x" and is outside. An empty result means that no
            // relative path exists, as between a relative and an absolute path.
            const auto rest = folder.lexically_relative(root);
            return !rest.empty() && *rest.begin() != "..";
        });
        if (!inside) found.push_back(file);
    }
    return found;
}

void DataCard::showFolder(const AppServices& services) {
    FileManagerReveal::show(services, {AppPaths::support()}, AppPaths::support());
}

void DataCard::measure() {
    // The flag is not cleared when the results are in, so later calls return here too; fresh
    // numbers need a new card.
    if (measuring_) return;
    measuring_ = true;
    // A paused download's partial files count, also where the models folder lies outside the places.
    calls_.run([places = locations(), parts = partialFiles(models_)](
                   std::stop_token) { return std::pair(AppData::size(places), AppData::size(outside(parts, places))); },
               [this](std::pair<std::int64_t, std::int64_t> sizes) {
                   // The second size holds only files under none of the places, so no partial file
                   // is in both sums.
                   size_ = sizes.first + sizes.second;
                   Q_EMIT changed();
                   const fs::path support = AppPaths::support();
                   calls_.run(
                       [models = AppPaths::models(), support, elsewhere = sizes.second](std::stop_token) {
                           return Parts{.models = AppData::size({models}) + elsewhere,
                                        .sessions = AppData::size({support / "interpreter-sessions"}),
                                        .history = AppData::size({support / "history.json"})};
                       },
                       [this](Parts parts) {
                           parts_ = parts;
                           Q_EMIT changed();
                       });
               });
}

std::string DataCard::formatted(std::int64_t bytes) const { return dataSize(ui_, bytes); }

// Until the second pass is done, the data row gets an empty description. The group is returned
// without a parent, so the caller has to place it.
QWidget* DataCard::group() {
    const auto& t = ui_.t();
    std::string parts;
    if (parts_)
        parts = t("s.ab.dataParts", {{"models", formatted(parts_->models)},
                                     {"sessions", formatted(parts_->sessions)},
                                     {"history", formatted(parts_->history)}});
    auto* group = new AGroup;
    group->addRow(new SRow(t("s.ab.data"), parts, A::subtle, sizeControls()));
    group->addRow(new SRow(t("s.ab.deleteAll"), t("s.ab.deleteAllDesc"), A::subtle, eraseButton()));
    return group;
}

QWidget* DataCard::sizeControls() {
    auto* holder = new QWidget;
    auto* line = new QHBoxLayout(holder);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(controlsGap);
    // An ellipsis stands in for the total until the first pass has stored it.
    auto* total = uiAnchor(new KitLabel(size_ ? formatted(*size_) : "\u2026"), "about.dataSize");
    total->setFont(kit::font(sizeTextSize));
    total->setColour(A::muted);
    line->addWidget(total, 0, Qt::AlignVCenter);
    auto* reveal = uiAnchor(
        new AButton({"folder", ui_.t()("s.ab.finder")}, {AButtonStyle::Kind::secondary, AButtonStyle::Size::s}),
        "about.showFolder");
    // The click handler holds the services and not the card, so the services must outlive the
    // button.
    const AppServices& services = services_;
    connect(reveal, &QAbstractButton::clicked, reveal, [&services] { showFolder(services); });
    line->addWidget(reveal, 0, Qt::AlignVCenter);
    return holder;
}

QWidget* DataCard::eraseButton() {
    auto* holder = new QWidget;
    auto* line = new QHBoxLayout(holder);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(eraseLabelGap);
    // The spinner and the disabled button follow deleting_ as it was when the row was built; a row
    // already on screen does not change by itself.
    if (deleting_) line->addWidget(new Spinner(busySpinnerSize, SkinColors::current().accent), 0, Qt::AlignVCenter);
    auto* erase = uiAnchor(new AButton(ui_.t()("s.ab.delete"), {AButtonStyle::Kind::danger, AButtonStyle::Size::s}),
                           "about.erase");
    erase->setEnabled(!deleting_);
    // The callback runs only once the user has confirmed, so a cancelled alert leaves deleting_ as
    // it was. changed() then lets the page lay out the row again with the spinner.
    connect(erase, &QAbstractButton::clicked, this, [this] {
        DataErase::confirmAndDelete(ui_, models_, links_, account_, [this](bool on) {
            deleting_ = on;
            Q_EMIT changed();
        });
    });
    line->addWidget(erase, 0, Qt::AlignVCenter);
    return holder;
}

}  // namespace tolvex
