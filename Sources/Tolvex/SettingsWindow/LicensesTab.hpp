#pragma once

#include <filesystem>
#include <optional>

#include "SettingsSection/NoticesView.hpp"

class QVBoxLayout;

namespace tolvex {

class DSButton;
class KitContext;
class RecordsState;

// The licences tab: an introduction, then the legal notices in a framed box under a header row with a copy
// button, or a warning when this installation has none. The notices are read and composed on a worker while a
// spinner turns. Main thread only.
class LicensesTab : public NoticesView {
    Q_OBJECT

public:
    static constexpr int minDocumentHeight = 160;

    // `folder`: where the notices lie (Licenses::folder() in the app); none has no notices.
    LicensesTab(KitContext& kit, const RecordsState& records, std::optional<std::filesystem::path> folder,
                QWidget* parent = nullptr);

    // Null until the notices are there.
    DSButton* copyButton() const { return copy_; }

protected:
    void showNotices(LoadedNotices& loaded) override;
    void showMissing() override;

private:
    QWidget* boxHeader();

    QVBoxLayout* column_;
    DSButton* copy_ = nullptr;
};

}  // namespace tolvex
