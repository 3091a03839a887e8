// Stands for the app in the exception guard's tests: it prepares the process as the app does, then meets the fault
// its first argument names. Its data folder is the environment's, so the test reads the exception log it leaves.
//   terminate          an exception nobody catches
//   segv               a write through a null pointer
//   event              an exception thrown by an event handler, then a second event
//   job <uptime> <pid file> [<open file>]   a helper is started and its id written; then a main-queue job throws,
//                      with the process acting as if it had run for <uptime> seconds; with <open file>, that file is
//                      held open first without close-on-exec, as a careless library would
// Started with no argument at all (as a restart starts it), it prints "restarted" and ends, or with
// TOLVEX_PROBE_STAY set, stays until it is killed, so that the test can look at the process.
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

#include "Concurrency/MainQueue.hpp"
#include "Processes/Subprocess.hpp"
#include "Shell/ProcessStart.hpp"
#include "Shell/TolvexApplication.hpp"
#include "State/QtMainQueue.hpp"

namespace {

using namespace tolvex;

class Throwing : public QObject {
public:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::User) throw std::runtime_error("событие не обработано 🙈");
        return QObject::event(event);
    }
};

[[noreturn]] void uncaught() { throw std::logic_error("nobody catches this"); }

}  // namespace

int main(int argc, char** argv) {
    if (argc == 1) {
        std::printf("restarted\n");
        std::fflush(stdout);
        if (std::getenv("TOLVEX_PROBE_STAY"))
            for (;;) ::pause();
        return 0;
    }
    const std::string fault = argv[1];
    const double uptime = fault == "job" && argc > 2 ? std::stod(argv[2]) : 0;
    ProcessStart::prepare(
        argv[0], std::chrono::steady_clock::now() - std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                        std::chrono::duration<double>(uptime)));
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (fault == "terminate") uncaught();
    if (fault == "segv") {
        volatile int* nowhere = nullptr;
        *nowhere = 1;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TolvexApplication application(argc, argv);
    MainQueue::install(std::make_shared<QtMainQueue>());
    if (fault == "event") {
        Throwing receiver;
        QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
        QTimer::singleShot(50, [] {
            std::printf("went on\n");
            QCoreApplication::quit();
        });
        return QCoreApplication::exec();
    }
    if (fault == "job" && argc > 3) {
        // In a session of its own, so that only the app's own ending of its helpers can end it.
        const auto helper = Subprocess::spawn("/usr/bin/setsid", {"sleep", "1000"}, std::nullopt);
        // Until setsid has run, the helper is still in this process's group, which the test ends with it.
        for (int tries = 0; tries < 500 && ::getsid(helper->pid()) != helper->pid(); ++tries) ::usleep(10'000);
        std::ofstream(argv[3]) << helper->pid() << "\n";
        if (argc > 4 && ::open(argv[4], O_WRONLY | O_CREAT | O_APPEND, 0600) < 0) return 2;
        MainQueue::shared()->post([] { throw std::runtime_error("half done"); });
        QTimer::singleShot(500, [] {
            std::printf("went on\n");
            QCoreApplication::quit();
        });
        return QCoreApplication::exec();
    }
    std::fprintf(stderr, "unknown fault\n");
    return 2;
}
