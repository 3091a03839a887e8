#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "SettingsSection/NoticesView.hpp"

class QLineEdit;
class QVBoxLayout;

namespace tolvex {

class AButton;
class AIconButton;
class KitContext;
class KitLabel;
class RecordsState;

// The legal notices in one scrolling text, with a field that finds text in it and a button that copies all of it.
// The field counts what it finds ("2 of 14") and moves through every occurrence: its arrows, Return and
// Shift+Return.
// The notices are read and composed on a worker while a spinner turns; copying is offered once they are there, and a
// folder without notices says so.
class LicensesPage : public NoticesView {
    Q_OBJECT

public:
    // `folder`: where the notices lie (Licenses::folder() in the app); none has no notices.
    LicensesPage(KitContext& kit, const RecordsState& records, std::optional<std::filesystem::path> folder,
                 QWidget* parent = nullptr);

    QLineEdit* findField() const { return find_; }
    // What the field says of the occurrences: empty while it holds less than two characters.
    KitLabel* hitCount() const { return count_; }
    AIconButton* previousHit() const { return previous_; }
    AIconButton* nextHit() const { return next_; }
    AButton* copyButton() const { return copy_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showNotices(LoadedNotices& loaded) override;
    void showMissing() override;

private:
    QWidget* findRow();
    void showHits();
    std::string hitsText() const;

    QLineEdit* find_ = nullptr;
    KitLabel* count_ = nullptr;
    AIconButton* previous_ = nullptr;
    AIconButton* next_ = nullptr;
    AButton* copy_;
    QVBoxLayout* body_;
};

}  // namespace tolvex
