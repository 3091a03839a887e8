#pragma once

#include <QWidget>

#include <filesystem>
#include <optional>
#include <string>

#include "Concurrency/MainCalls.hpp"
#include "PageKit/TextCardTools.hpp"
#include "SettingsSection/NoticesLoad.hpp"

class QVBoxLayout;

namespace tolvex {

class AppState;
class Callout;
class DSButton;
class LicenseDocumentView;
class Spinner;

// The licences tab: an introduction, then the legal notices in a framed box under a header row with a copy
// button, or a warning when this installation has none. The notices are read and composed on a worker while a
// spinner turns. Main thread only.
class LicensesTab : public QWidget {
    Q_OBJECT

public:
    static constexpr int minDocumentHeight = 160;

    // `folder`: where the notices lie (Licenses::folder() in the app); none has no notices.
    LicensesTab(AppState& state, std::optional<std::filesystem::path> folder, QWidget* parent = nullptr);

    // Null until the notices are there.
    DSButton* copyButton() const { return copy_; }
    LicenseDocumentView* document() const { return view_; }
    // Null unless the notices could not be loaded.
    Callout* missing() const { return missing_; }
    // The composed notices; empty until loaded.
    const std::string& text() const { return text_; }

Q_SIGNALS:
    // The load ended, with the notices or the warning.
    void loadEnded();

private:
    void showLoaded(std::optional<LoadedNotices> loaded);
    QWidget* documentBox(LoadedNotices loaded);
    QWidget* boxHeader();

    AppState& state_;
    QVBoxLayout* column_;
    Spinner* spinner_;
    DSButton* copy_ = nullptr;
    LicenseDocumentView* view_ = nullptr;
    Callout* missing_ = nullptr;
    std::string text_;
    CopyMark copyMark_;
    MainCalls calls_;  // last: let go of first
};

}  // namespace tolvex
