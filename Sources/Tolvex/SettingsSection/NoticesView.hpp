#pragma once

#include <QWidget>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "Concurrency/MainCalls.hpp"
#include "PageKit/TextCardTools.hpp"
#include "SettingsSection/NoticesLoad.hpp"

class QLayout;

namespace tolvex {

class Callout;
class KitContext;
class RecordsState;
class Spinner;

// What the two licence views share, each with its own look: the legal notices read and composed on a worker for the
// interface language while a spinner turns, then the document in their place, or a warning when this installation
// has none; the composed text kept for copying. Main thread only.
class NoticesView : public QWidget {
    Q_OBJECT

public:
    // Null until the notices are loaded.
    LicenseDocumentView* document() const { return view_; }
    // Null unless the notices could not be loaded.
    Callout* missing() const { return missing_; }
    // The composed notices; empty until loaded.
    const std::string& text() const { return text_; }

Q_SIGNALS:
    // The load ended, with the notices or the warning.
    void loadEnded();

protected:
    // `showCopied` is told each change of the copy mark; the copy mark is timed by the records' clock.
    NoticesView(KitContext& kit, const RecordsState& records, std::function<void(bool copied)> showCopied,
                QWidget* parent);

    // Reads the notices of `folder` (none has no notices). Once they are read, `spinner` leaves `holder` and goes,
    // the subclass shows what was read, and loadEnded is told.
    void load(std::optional<std::filesystem::path> folder, Spinner* spinner, QLayout* holder);
    // Puts the notices on the clipboard and marks the copy.
    void copy();
    // The document over the loaded notices, its links opened by the desktop; document() from then on.
    LicenseDocumentView* makeDocument(LicenseDocumentView::Prepared prepared, QWidget* parent);
    // The warning over `text` that there are no notices; missing() from then on.
    Callout* makeMissing(QWidget* text);

    // Place what was read: the notices, whose text() is set, or the warning.
    virtual void showNotices(LoadedNotices& loaded) = 0;
    virtual void showMissing() = 0;

    KitContext& kit_;

private:
    void showLoaded(std::optional<LoadedNotices> loaded, Spinner* spinner, QLayout* holder);

    const RecordsState& records_;

    LicenseDocumentView* view_ = nullptr;
    Callout* missing_ = nullptr;
    std::string text_;
    CopyMark copyMark_;
    MainCalls calls_;  // last: let go of first
};

}  // namespace tolvex
