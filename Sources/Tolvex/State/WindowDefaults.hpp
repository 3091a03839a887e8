#pragma once

#include <QString>
#include <QVariant>

#include <filesystem>

// The window states and routes the app keeps in its defaults file, an INI file that QSettings reads and writes. A
// file kept in memory (the self-check mode's) is read as it is, and what is written to it stays in this process.
// Safe from any thread.
namespace tolvex::WindowDefaults {

QVariant value(const std::filesystem::path& file, const QString& key, const QVariant& fallback = {});
void setValue(const std::filesystem::path& file, const QString& key, const QVariant& value);
// Forgets the key: it reads as absent from now on.
void remove(const std::filesystem::path& file, const QString& key);

// From now on writes to the file stay in memory.
void keepInMemory(const std::filesystem::path& file);

}  // namespace tolvex::WindowDefaults
