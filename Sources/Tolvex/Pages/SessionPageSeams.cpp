/*
 * Asks over the given widget for a text file to write, waits until the dialog closes, and gives
 * back the path or none.
 */
#include "Pages/SessionPageSeams.hpp"

#include <QFileDialog>

namespace tolvex {

std::optional<std::filesystem::path> askForTextFile(QWidget* over, const std::string& name) {
    QFileDialog dialog(over);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter("*.txt");
    // A name typed as notes comes back as notes.txt.
    dialog.setDefaultSuffix("txt");
    dialog.selectFile(QString::fromStdString(name));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return std::filesystem::path(dialog.selectedFiles().front().toStdString());
}

}  // namespace tolvex
