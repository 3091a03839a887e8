#pragma once

#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class QAbstractButton;
class QKeyEvent;
class QHBoxLayout;

namespace tolvex {

class HotkeyCenter;
class KitContext;
class KitLabel;
class SettingsDraft;
class SettingsState;
class SharedData;

// The field that sets one global hotkey of the draft: it shows the combination as key caps, records a new one
// from the keyboard, restores the default or clears it, and says why a combination cannot be used. While it
// records, the app's global hotkeys are paused (so pressing one records it) and an application-wide filter takes
// every key press and modifier change. Keys are read by their X11 key code, so the layout never changes what is
// recorded. At most one field in the app records at a time. Main thread only.
class HotkeyRecorder : public QWidget {
    Q_OBJECT

public:
    HotkeyRecorder(const KitContext& kit, const SharedData& shared, const SettingsState& settings, SettingsDraft& draft,
                   std::string key, HotkeyCenter& center, QWidget* parent = nullptr);
    ~HotkeyRecorder() override;

    bool isRecording() const { return recording_; }
    // The caps of the modifiers held during the recording.
    const std::vector<std::string>& held() const { return held_; }
    // The refusal text of the last refused press, kept until the next recording starts.
    const std::optional<std::string>& hint() const { return hint_; }
    // The clash with another hotkey of the draft, else the registration problem of the saved value.
    std::optional<std::string> error() const;
    // Reset and clear are offered only while idle, with a default that differs from the value.
    bool canReset() const;

    void start();
    void stop();

    QAbstractButton* keyButton() const { return keyButton_; }
    QAbstractButton* resetButton() const { return reset_; }
    QAbstractButton* clearButton() const { return clear_; }
    // The text under the row: the hint, else the error; empty when there is none.
    std::string message() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::string value() const;
    std::string defaultValue() const;
    void press(const QKeyEvent& event);
    void modifiersChanged(const QKeyEvent& event);
    void refresh();
    // Ends a recording without redrawing, as the field's destruction needs.
    void finish();

    const KitContext& kit_;
    const SharedData& shared_;
    const SettingsState& settings_;
    SettingsDraft& draft_;
    std::string key_;
    HotkeyCenter& center_;
    bool recording_ = false;
    std::vector<std::string> held_;
    std::optional<std::string> hint_;

    QAbstractButton* keyButton_;
    QHBoxLayout* pill_;
    QAbstractButton* reset_;
    QAbstractButton* clear_;
    KitLabel* message_;
};

}  // namespace tolvex
