#pragma once

#include <QWidget>

#include <cstddef>
#include <string>

#include "Settings/SettingsKeys.hpp"

class QTextEdit;

namespace tolvex {

class KitContext;
class KitLabel;
class SettingsDraft;

// A plain-text editor of one dictation text setting (the terms, the wishes) with its length against `limit` under
// it. It shows the stored text whole, even beyond the limit; every edit goes into the draft at once, cut to its first
// `limit` user-perceived characters, and what is typed or pasted beyond the limit is dropped. Rich text arrives as
// its plain text. Main thread only; the ui and the draft must outlive it.
class DictationTextEditor : public QWidget {
    Q_OBJECT

public:
    // `rows`: how many lines of text the field shows.
    DictationTextEditor(const KitContext& ui, SettingsDraft& draft, const SettingsKeys::TextSetting& setting,
                        std::size_t limit, int rows, QWidget* parent = nullptr);

    QTextEdit* field() const { return field_; }
    KitLabel* countLine() const { return count_; }

private:
    void changed();
    void refresh();

    const KitContext& ui_;
    SettingsDraft& draft_;
    const SettingsKeys::TextSetting setting_;
    const std::string key_;
    const std::size_t limit_;
    QTextEdit* field_;
    KitLabel* count_;
};

}  // namespace tolvex
