#include "SettingsWindow/EditorText.hpp"

#include <QSignalBlocker>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>

#include <cstdint>

#include "Kit/Base/KitContext.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Text/Graphemes.hpp"
#include "Tray/QuickPanelResult.hpp"

namespace tolvex::EditorText {

bool cut(QTextEdit& field, std::size_t limit) {
    const std::string typed = field.toPlainText().toStdString();
    if (text::graphemeCount(typed) <= limit) return false;
    const int keep = int(QString::fromStdString(text::graphemePrefix(typed, limit)).size());
    QTextCursor tail(field.document());
    tail.setPosition(keep);
    tail.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    tail.removeSelectedText();
    return true;
}

void showCount(KitLabel& line, const KitContext& ui, std::size_t count, std::size_t limit) {
    line.setText(ui.t()("settings.promptLength", {{"count", QuickPanelResult::grouped(ui, std::int64_t(count))},
                                                  {"max", QuickPanelResult::grouped(ui, std::int64_t(limit))}}));
    const auto& colours = SkinColors::current();
    line.setColour(count >= limit ? colours.warning : colours.subtle);
}

void spaceLines(QTextEdit& field, double gap) {
    const QSignalBlocker quiet(&field);
    QTextBlockFormat spaced;
    spaced.setLineHeight(gap, QTextBlockFormat::LineDistanceHeight);
    QTextCursor all(field.document());
    all.select(QTextCursor::Document);
    all.mergeBlockFormat(spaced);
}

}  // namespace tolvex::EditorText
