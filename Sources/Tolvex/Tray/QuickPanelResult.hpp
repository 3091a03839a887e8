#pragma once

#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Concurrency/NewestWork.hpp"
#include "TextEngine/WordDiff.hpp"

class QVBoxLayout;

namespace tolvex {

class InterfaceState;
class KitContext;
class QuickPanelModel;
class SettingsState;
enum class QuickPanelMode;

// The quick panel's result area: the hold on a large text with its confirmation, an error with a retry, the spinner
// while the answer is awaited (saying so while a busy provider makes it wait), the hint while there is nothing, or the
// answer (a finished correction marked against the original, once the changes of a long one are found off the main
// thread). Rebuilt from the model at every change; it changes the model only through its two buttons.
class QuickPanelResult : public QWidget {
    Q_OBJECT

public:
    // Texts up to this many bytes together are diffed at once.
    static constexpr std::size_t diffedAtOnce = 4'000;

    enum class Shown { held, error, busy, hint, result };

    QuickPanelResult(const InterfaceState& ui, const SettingsState& settings, QuickPanelModel& model,
                     QWidget* parent = nullptr);

    Shown shown() const { return shown_; }
    // The case the model is in now; the hold comes before an error, an error before a result.
    static Shown caseOf(const QuickPanelModel& model);
    // An integer with the interface language's grouping ("123,456" in English).
    static std::string grouped(const KitContext& ui, std::int64_t value);
    // The hint for a source of white space only names the hotkey of the mode: drawn as its caps, else by its name.
    static std::vector<std::string> emptySourceKeys(const KitContext& kit, const SettingsState& settings,
                                                    QuickPanelMode mode);
    // The hint as it reads, its caps apart.
    static std::string emptySource(const KitContext& kit, const SettingsState& settings, QuickPanelMode mode);

private:
    void refresh();
    void showHeld();
    void showError();
    void showBusy();
    void showHint();
    // Nothing was selected: the clipboard's text that Run translates, or that there is none.
    void showClipboard();
    void showResult();
    void clear();
    // The runs that mark the correction against its original; none while they are being found.
    std::shared_ptr<const std::vector<DiffOp>> markedRuns(const std::string& original, const std::string& corrected);

    const InterfaceState& ui_;
    const SettingsState& settings_;
    QuickPanelModel& model_;
    QVBoxLayout* column_;
    Shown shown_ = Shown::hint;
    // What the area was last made from: a report that changes none of it (a job's progress) makes nothing anew.
    struct Made {
        Shown shown;
        int mode;
        std::string source;
        bool wholeField;
        bool fromClipboard;
        std::string result;
        std::optional<std::string> error;
        bool running;
        std::optional<int> providerWait;
        std::size_t length;
        bool operator==(const Made&) const = default;
    };
    std::optional<Made> made_;
    // The diff of a long correction, found or being found.
    struct Marked {
        std::string original;
        std::string corrected;
        std::shared_ptr<const std::vector<DiffOp>> runs;
    };
    std::shared_ptr<const Marked> marked_;
    std::shared_ptr<const Marked> markingFor_;
    NewestWork<std::shared_ptr<const Marked>> marking_;
};

}  // namespace tolvex
