/*
 * Reads and writes single keys of INI files, with a layer in memory over the files passed to
 * keepInMemory. Reads ask that layer first and fall back to the file; writes and removals for such
 * a file end in the layer. One mutex guards the layer and is released before a file is touched.
 */
#include "State/WindowDefaults.hpp"

#include <QSettings>

#include <map>
#include <mutex>

namespace tolvex {

namespace {

// What was written to each file kept in memory, by key.
struct Held {
    std::mutex lock;
    // A file's entry, even an empty one, marks it as kept in memory; an invalid QVariant under a
    // key marks that key as removed.
    std::map<std::filesystem::path, std::map<QString, QVariant>> files;
};

Held& held() {
    static Held instance;
    return instance;
}

QSettings settingsOf(const std::filesystem::path& file) {
    return {QString::fromStdString(file.string()), QSettings::IniFormat};
}

}  // namespace

QVariant WindowDefaults::value(const std::filesystem::path& file, const QString& key, const QVariant& fallback) {
    {
        std::lock_guard guard(held().lock);
        // Paths are compared as written, so two spellings of one file count as two files.
        if (const auto kept = held().files.find(file); kept != held().files.end())
            if (const auto written = kept->second.find(key); written != kept->second.end())
                return written->second.isValid() ? written->second : fallback;
    }
    return settingsOf(file).value(key, fallback);
}

void WindowDefaults::setValue(const std::filesystem::path& file, const QString& key, const QVariant& value) {
    {
        std::lock_guard guard(held().lock);
        if (const auto kept = held().files.find(file); kept != held().files.end()) {
            kept->second[key] = value;
            return;
        }
    }
    settingsOf(file).setValue(key, value);
}

void WindowDefaults::remove(const std::filesystem::path& file, const QString& key) {
    {
        // A key kept in memory is written as absent, so that the file's own value no longer shows through.
        std::lock_guard guard(held().lock);
        if (const auto kept = held().files.find(file); kept != held().files.end()) {
            kept->second[key] = QVariant();
            return;
        }
    }
    settingsOf(file).remove(key);
}

void WindowDefaults::keepInMemory(const std::filesystem::path& file) {
    std::lock_guard guard(held().lock);
    // A second call for the same file keeps what was already written to it.
    held().files.try_emplace(file);
}

}  // namespace tolvex
