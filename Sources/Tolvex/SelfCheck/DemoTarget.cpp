/*
 * Picks the window to record and returns the function that undoes what the choice changed. The
 * teleprompter's panel is taken when a size can be read, a teleprompter was passed and showing it
 * yields a panel; otherwise it is the interpreter's window.
 */
#include "SelfCheck/DemoTarget.hpp"

#include <QWidget>

#include "SelfCheck/DemoRecorder.hpp"
#include "SelfCheck/SnapshotSize.hpp"
#include "State/WindowDefaults.hpp"
#include "Teleprompter/TeleprompterController.hpp"

namespace tolvex {

std::function<void()> DemoTarget::record(DemoRecorder& recorder, QWidget* interpreterWindow,
                                         TeleprompterController* teleprompter, const DebugEnvironment::Values& values) {
    const auto asked = values.find("TOLVEX_DEMO_TELEPROMPTER");
    const auto size = asked == values.end() ? std::nullopt : SnapshotSize::read(asked->second);
    if (!size || !teleprompter) {
        recorder.record(interpreterWindow);
        return [] {};
    }
    const std::filesystem::path file = teleprompter->defaultsFile;
    const QString key = TeleprompterController::frameKey;
    // Read before the panel is shown and resized, so it is the value from before the demo.
    const QVariant kept = WindowDefaults::value(file, key);
    teleprompter->show();
    QWidget* panel = teleprompter->panel.get();
    if (!panel) {
        recorder.record(interpreterWindow);
        return [] {};
    }
    panel->setGeometry(QRect(panel->pos(), size->toSize()));
    panel->repaint();
    recorder.record(panel);
    // Holds copies, so it needs neither the teleprompter nor its panel when it runs.
    return [file, key, kept] {
        if (kept.isValid())
            WindowDefaults::setValue(file, key, kept);
        else
            WindowDefaults::remove(file, key);
    };
}

}  // namespace tolvex
