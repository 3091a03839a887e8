#pragma once

#include <QWidget>

#include <optional>
#include <string>
#include <vector>

namespace tolvex {

class AIconButton;
class InterfaceState;
class SettingsState;
class TranslateDesk;

// The translate page's row of languages: the source chip (detection, or a language), the swap button, the target
// chip and, when "recentLanguages" is on, chips of recent targets behind a rule. It is built again whenever what
// it shows changes.
class LanguageBar : public QWidget {
    Q_OBJECT

public:
    LanguageBar(const InterfaceState& ui, const SettingsState& settings, TranslateDesk& desk,
                QWidget* parent = nullptr);

    // The source chip's text: the chosen language, else the detected one, else "ws.autoDetect".
    std::string sourceLabel();
    AIconButton* swapButton() const { return swap_; }

private:
    struct Shown {
        std::string sourceLabel, sourceLang, targetLang;
        bool swappable;
        std::vector<std::string> recent;
        bool operator==(const Shown&) const = default;
    };
    Shown shown();
    void follow();
    void build(const Shown& shown);

    const InterfaceState& ui_;
    TranslateDesk& desk_;
    std::optional<Shown> built_;
    AIconButton* swap_ = nullptr;
};

}  // namespace tolvex
