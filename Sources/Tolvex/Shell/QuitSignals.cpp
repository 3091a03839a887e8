#include "Shell/QuitSignals.hpp"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "Processes/QuitDeadline.hpp"

namespace tolvex {

namespace {

int writeEnd = -1;
volatile std::sig_atomic_t signalled = 0;
constexpr int quitSignals[] = {SIGTERM, SIGINT, SIGHUP};

void onQuitSignal(int) {
    signalled = 1;
    const int saved = errno;
    const char byte = 1;
    (void)!::write(writeEnd, &byte, 1);
    errno = saved;
    QuitDeadline::arm();
}

}  // namespace

QuitSignals::QuitSignals(QObject* parent) : QObject(parent) {
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) return;
    QuitDeadline::install();
    writeEnd = pipe_[1];
    auto* notifier = new QSocketNotifier(pipe_[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        while (::read(pipe_[0], bytes, sizeof bytes) > 0) {
        }
        QuitDeadline::taken();
        QCoreApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : quitSignals) ::sigaction(number, &action, nullptr);
}

bool QuitSignals::received() { return signalled != 0; }

QuitSignals::~QuitSignals() {
    for (const int number : quitSignals) ::signal(number, SIG_DFL);
    writeEnd = -1;
    for (const int end : pipe_) {
        if (end >= 0) ::close(end);
    }
}

}  // namespace tolvex
