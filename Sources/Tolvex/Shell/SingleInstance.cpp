#include "Shell/SingleInstance.hpp"

#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

namespace tolvex {

namespace {

constexpr char socketName[] = "tolvex.socket";
constexpr char lockName[] = "tolvex.lock";

// Holds an exclusive lock on a file for its lifetime; released at once when the file cannot be opened.
class FileLock {
public:
    explicit FileLock(const std::filesystem::path& file)
        : fd_(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600)) {
        if (fd_ >= 0) ::flock(fd_, LOCK_EX);
    }
    ~FileLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool held() const { return fd_ >= 0; }

private:
    int fd_;
};

bool ownPrivateFolder(const std::filesystem::path& folder) {
    struct stat info {};
    return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
           (info.st_mode & 077) == 0;
}

bool peerIsUs(const QLocalSocket& socket) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
           peer.uid == ::getuid();
}

std::optional<QStringList> decoded(const QByteArray& line) {
    const auto message = nlohmann::json::parse(line.constData(), line.constData() + line.size(), nullptr, false);
    if (!message.is_array()) return std::nullopt;
    QStringList arguments;
    for (const auto& argument : message) {
        if (!argument.is_string()) return std::nullopt;
        arguments << QString::fromStdString(argument.get<std::string>());
    }
    return arguments;
}

bool send(QLocalSocket& socket, const QStringList& arguments) {
    auto message = nlohmann::json::array();
    for (const auto& argument : arguments) message.push_back(argument.toStdString());
    const std::string line = message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    if (static_cast<qint64>(line.size()) > SingleInstance::messageLimit) {
        std::fprintf(stderr, "Tolvex: the arguments are too long to hand to the running app\n");
        return false;
    }
    socket.write(line.data(), static_cast<qint64>(line.size()));
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(SingleInstance::timeLimitMs)) return false;
    }
    socket.disconnectFromServer();
    return true;
}

}  // namespace

std::optional<std::filesystem::path> SingleInstance::folder() { return folder(std::getenv("XDG_RUNTIME_DIR"), "/tmp"); }

std::optional<std::filesystem::path> SingleInstance::folder(const char* runtime,
                                                            const std::filesystem::path& temporary) {
    if (runtime && runtime[0] == '/') return runtime;
    const auto own = temporary / ("tolvex-" + std::to_string(::getuid()));
    ::mkdir(own.c_str(), 0700);
    if (!ownPrivateFolder(own)) return std::nullopt;
    return own;
}

SingleInstance::Outcome SingleInstance::start(const QStringList& arguments) {
    const auto place = folder();
    if (!place) {
        std::fprintf(stderr,
                     "Tolvex: no private folder for its socket (XDG_RUNTIME_DIR is not set and "
                     "/tmp/tolvex-%u is not ours alone)\n",
                     ::getuid());
        return Outcome::failed;
    }
    const FileLock lock(*place / lockName);
    if (!lock.held()) {
        std::fprintf(stderr, "Tolvex: cannot open %s\n", (*place / lockName).c_str());
        return Outcome::failed;
    }
    const QString path = QString::fromStdString((*place / socketName).string());
    QLocalSocket socket;
    socket.connectToServer(path);
    if (socket.waitForConnected(timeLimitMs)) {
        if (send(socket, arguments)) return Outcome::forwarded;
        std::fprintf(stderr, "Tolvex: the running app did not take the arguments\n");
        return Outcome::failed;
    }
    const auto error = socket.error();
    if (error != QLocalSocket::ConnectionRefusedError && error != QLocalSocket::ServerNotFoundError) {
        std::fprintf(stderr, "Tolvex: cannot reach the running app: %s\n", socket.errorString().toLocal8Bit().data());
        return Outcome::failed;
    }
    QLocalServer::removeServer(path);  // left by an app that ended without removing it
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_.listen(path)) {
        std::fprintf(stderr, "Tolvex: cannot listen on %s: %s\n", path.toLocal8Bit().data(),
                     server_.errorString().toLocal8Bit().data());
        return Outcome::failed;
    }
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::accept);
    return Outcome::first;
}

void SingleInstance::accept() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        if (!peerIsUs(*socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        const QPointer guarded(socket);
        QTimer::singleShot(timeLimitMs, socket, [guarded] {
            if (guarded) guarded->abort();
        });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > messageLimit) socket->abort();
                return;
            }
            const QByteArray line = socket->readLine(messageLimit + 1);
            socket->abort();
            socket->deleteLater();
            if (line.size() > messageLimit) return;
            if (const auto arguments = decoded(line.trimmed())) Q_EMIT received(*arguments);
        });
    }
}

}  // namespace tolvex
