#pragma once

#include <QLocalServer>
#include <QObject>
#include <QStringList>

#include <filesystem>
#include <optional>

namespace tolvex {

// One app per user: the first start listens on a local socket, and a later start hands its arguments to it and
// ends. The socket lies in $XDG_RUNTIME_DIR, else in a private folder of ours under /tmp, beside a lock file
// under which the check and the listening run, so that two starts at the same moment make one app. Only peers of
// our own user are heard; a message is one line of JSON (an array of texts) of at most 64 KiB, sent within 2 s.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    enum class Outcome { first, forwarded, failed };

    static constexpr qint64 messageLimit = 64 * 1024;
    static constexpr int timeLimitMs = 2000;

    // The folder of the socket: $XDG_RUNTIME_DIR when it is an absolute path, else /tmp/tolvex-<uid>, made 0700
    // and used only while it is a real folder (no link) of our user that no one else may enter; none otherwise.
    static std::optional<std::filesystem::path> folder();
    // The same with the runtime folder's value and the temporary folder given.
    static std::optional<std::filesystem::path> folder(const char* runtime, const std::filesystem::path& temporary);

    // Listens when no app runs yet (a socket left by an ended one is removed); else sends `arguments` to the
    // running app. `failed` says why on standard error.
    Outcome start(const QStringList& arguments);
    // The socket's path once listening.
    QString socketPath() const { return server_.fullServerName(); }

Q_SIGNALS:
    // The arguments of a later start, as it sent them.
    void received(const QStringList& arguments);

private:
    void accept();

    QLocalServer server_;
};

}  // namespace tolvex
