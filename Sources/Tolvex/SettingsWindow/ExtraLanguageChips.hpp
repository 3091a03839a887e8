#pragma once

#include <QWidget>

namespace tolvex {

class KitContext;
class SettingsDraft;

// The extra languages of dictation as chips, one per app language but the main one, in the app's order; a chip is
// selected while its language is an extra one. A click removes a selected language, or puts an unselected one
// first, so the latest added comes first. Stored codes the app does not offer stay stored. Drawn again whenever
// the draft changes. Main thread only; the ui and the draft must outlive it.
class ExtraLanguageChips : public QWidget {
    Q_OBJECT

public:
    ExtraLanguageChips(const KitContext& ui, SettingsDraft& draft, QWidget* parent = nullptr);

private:
    void rebuild();

    const KitContext& ui_;
    SettingsDraft& draft_;
    QWidget* content_ = nullptr;
};

}  // namespace tolvex
