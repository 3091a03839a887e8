/*
 * Runs the load on a worker and brings its result back to the main thread, where the spinner is
 * replaced by what the subclass builds. The text is kept here for copying, while the prepared form
 * moves on into the document view.
 */
#include "SettingsSection/NoticesView.hpp"

#include <QLayout>

#include "Kit/A/Callout.hpp"
#include "Kit/A/Spinner.hpp"
#include "Kit/Base/KitContext.hpp"
#include "Localization/UILanguage.hpp"
#include "State/RecordsState.hpp"

namespace tolvex {

NoticesView::NoticesView(KitContext& kit, const RecordsState& records, std::function<void(bool copied)> showCopied,
                         QWidget* parent)
    : QWidget(parent),
      kit_(kit),
      records_(records),
      copyMark_(this, std::move(showCopied)),
      calls_(MainQueue::shared()) {}

void NoticesView::load(std::optional<std::filesystem::path> folder, Spinner* spinner, QLayout* holder) {
    // The locale is read and copied here, before the worker starts, so the worker does not touch
    // the kit's state. `spinner` and `holder` travel as plain pointers and must live until the
    // load ends.
    const std::optional<std::string> language = std::string(rawValue(kit_.t().locale()));
    calls_.run(
        [folder = std::move(folder), language](std::stop_token) { return LoadedNotices::load(folder, language); },
        [this, spinner, holder](std::optional<LoadedNotices> loaded) {
            showLoaded(std::move(loaded), spinner, holder);
        });
}

void NoticesView::copy() { copyMark_.copy(text_, records_.clock()); }

LicenseDocumentView* NoticesView::makeDocument(LicenseDocumentView::Prepared prepared, QWidget* parent) {
    view_ = new LicenseDocumentView(
        std::move(prepared), [this](const std::string& url) { kit_.openURL(url); }, parent);
    return view_;
}

Callout* NoticesView::makeMissing(QWidget* text) {
    missing_ = new Callout(Callout::Tone::warning, std::nullopt, text, this);
    return missing_;
}

void NoticesView::showLoaded(std::optional<LoadedNotices> loaded, Spinner* spinner, QLayout* holder) {
    // The spinner is hidden at once because deleteLater only deletes it when control is back in
    // the event loop.
    holder->removeWidget(spinner);
    spinner->hide();
    spinner->deleteLater();
    if (loaded) {
        // Set before showNotices, which may rely on text(); loaded->text is moved-from afterwards.
        text_ = std::move(loaded->text);
        showNotices(*loaded);
    } else {
        showMissing();
    }
    Q_EMIT loadEnded();
}

}  // namespace tolvex
