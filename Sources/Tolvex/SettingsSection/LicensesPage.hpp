#pragma once

#include <QWidget>

#include <filesystem>
#include <optional>
#include <string>

#include "Concurrency/MainCalls.hpp"
#include "PageKit/TextCardTools.hpp"
#include "SettingsSection/NoticesLoad.hpp"

class QLineEdit;
class QVBoxLayout;

namespace tolvex {

class AButton;
class AIconButton;
class AppState;
class Callout;
class KitLabel;
class Spinner;

// The legal notices in one scrolling text, with a field that finds text in it and a button that copies all of it.
// The field counts what it finds ("2 of 14") and moves through every occurrence: its arrows, Return and
// Shift+Return.
// The notices are read and composed on a worker while a spinner turns; copying is offered once they are there, and a
// folder without notices says so.
class LicensesPage : public QWidget {
    Q_OBJECT

public:
    // `folder`: where the notices lie (Licenses::folder() in the app); none has no notices.
    LicensesPage(AppState& state, std::optional<std::filesystem::path> folder, QWidget* parent = nullptr);

    QLineEdit* findField() const { return find_; }
    // What the field says of the occurrences: empty while it holds less than two characters.
    KitLabel* hitCount() const { return count_; }
    AIconButton* previousHit() const { return previous_; }
    AIconButton* nextHit() const { return next_; }
    AButton* copyButton() const { return copy_; }
    // Null until the notices are loaded.
    LicenseDocumentView* document() const { return view_; }
    // Null unless the notices could not be loaded.
    Callout* missing() const { return missing_; }
    // The composed notices text; empty until loaded.
    const std::string& text() const { return text_; }

Q_SIGNALS:
    // The load ended, with the notices or the callout.
    void loadEnded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showLoaded(std::optional<LoadedNotices> loaded);
    QWidget* findRow();
    void showHits();
    std::string hitsText() const;

    AppState& state_;
    QLineEdit* find_ = nullptr;
    KitLabel* count_ = nullptr;
    AIconButton* previous_ = nullptr;
    AIconButton* next_ = nullptr;
    AButton* copy_;
    QVBoxLayout* body_;
    Spinner* spinner_;
    LicenseDocumentView* view_ = nullptr;
    Callout* missing_ = nullptr;
    std::string text_;
    CopyMark copyMark_;
    MainCalls calls_;  // last: let go of first
};

}  // namespace tolvex
