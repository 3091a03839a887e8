#pragma once

#include <functional>
#include <optional>
#include <string>

#include "Concurrency/Task.hpp"
#include "SettingsSection/SPage.hpp"
#include "State/MicrophonePermission.hpp"

namespace tolvex {

class APill;
class Localizer;
class PermissionsStatus;

// The permissions section: what the desktop grants the app, each with a pill, and the way to grant what it lacks.
// Accessibility is switched on here; the microphone is asked for; the keyboard input of the X11 session and the
// sound server's monitor have nothing to grant, so they only show their state (the sound capture after a check the
// user starts). The states come from the settings page's permission record, read again whenever the app becomes
// active; the buttons never change the page themselves, the pills follow the record.
class SPermissions : public SPage {
    Q_OBJECT

public:
    // The privacy panes of the permissions, as the desktop's settings would name them.
    struct Pane {
        static constexpr const char* accessibility = "com.apple.preference.security?Privacy_Accessibility";
        static constexpr const char* inputMonitoring = "com.apple.preference.security?Privacy_ListenEvent";
        static constexpr const char* microphone = "com.apple.settings.PrivacySecurity.extension?Privacy_Microphone";
        static constexpr const char* outsound = "com.apple.preference.security?Privacy_AudioCapture";
    };

    // `requestTrust` asks the desktop to switch accessibility on.
    SPermissions(InterfaceState& ui, SettingsDraft& draft, OpenSubpage open, PermissionsStatus& permissions,
                 std::function<void()> requestTrust, QWidget* parent = nullptr);
    ~SPermissions() override;

    // A pill for a state: unknown, granted (or, `checked`, found working by a check) or missing.
    static APill* pill(const Localizer& t, std::optional<bool> state, bool checked);
    // Hands a privacy pane to the opener. The desktops here have no such panes, so the opener opens nothing
    // unless one is put in its place.
    static void openPane(const std::string& anchor);
    static std::function<void(const std::string& anchor)>& paneOpener();
    // Asks the desktop to switch accessibility on, hands its pane to the opener and reads the permissions again.
    static void grantAccessibility(PermissionsStatus& permissions, const std::function<void()>& requestTrust);

    // Asked when the microphone's button is pressed; replaceable.
    MicrophonePermission microphone;

protected:
    void build(QVBoxLayout* column) override;

private:
    QWidget* items(std::optional<bool> state, QWidget* button, QWidget* before = nullptr) const;
    // An open button, its UI anchor "perm.open." and `name`.
    QWidget* openButton(const char* name, std::function<void()> press) const;
    QWidget* checkButton() const;
    void askForMicrophone();

    PermissionsStatus& permissions_;
    std::function<void()> requestTrust_;
    Task<void> microphoneTask_;
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

}  // namespace tolvex
