#pragma once

#include <QString>
#include <QTextDocument>

#include <string>

namespace tolvex::test {

// What a rich text (a tooltip, a label) reads as to the user: its markup gone, entities resolved.
inline std::string plainText(const QString& richText) {
    QTextDocument document;
    document.setHtml(richText);
    return document.toPlainText().toStdString();
}

}  // namespace tolvex::test
