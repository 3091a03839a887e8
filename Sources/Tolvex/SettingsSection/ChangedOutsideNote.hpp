#pragma once

#include <QWidget>

#include <string>
#include <vector>

namespace tolvex {

class SettingsState;

// A warning beside the controls of sealed settings: while the store refuses one of `keys` because another program
// changed its stored value, a strip says `text`; otherwise nothing shows. It looks again after every settings
// change, so the strip goes once the app has saved the key. It only informs. The settings window shows it as a
// warning callout instead of a strip.
class ChangedOutsideNote : public QWidget {
    Q_OBJECT

public:
    enum class Form { strip, callout };

    ChangedOutsideNote(SettingsState& settings, std::vector<std::string> keys, std::string text,
                       Form form = Form::strip, QWidget* parent = nullptr);

    // Whether one of the keys is refused now.
    bool showing() const;

private:
    void refresh();

    SettingsState& settings_;
    const std::vector<std::string> keys_;
};

}  // namespace tolvex
