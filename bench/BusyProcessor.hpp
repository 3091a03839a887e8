#pragma once

#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace tolvex::bench {

// Another program that keeps one processor busy, as a browser or a build does on a desktop: a child process that
// never sleeps, held on the highest-numbered processor this one may run on. Ends with the object.
class BusyProcessor {
public:
    BusyProcessor() {
        cpu_set_t usable;
        CPU_ZERO(&usable);
        ::sched_getaffinity(0, sizeof usable, &usable);
        for (int cpu = CPU_SETSIZE - 1; cpu >= 0; --cpu)
            if (CPU_ISSET(cpu, &usable)) {
                cpu_ = cpu;
                break;
            }
        pid_ = ::fork();
        if (pid_ < 0) throw std::runtime_error("the busy process cannot start");
        if (pid_ == 0) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(cpu_, &one);
            ::sched_setaffinity(0, sizeof one, &one);
            volatile unsigned long turns = 0;
            for (;;) turns = turns + 1;
        }
    }
    ~BusyProcessor() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    BusyProcessor(const BusyProcessor&) = delete;
    BusyProcessor& operator=(const BusyProcessor&) = delete;

    int processor() const { return cpu_; }

private:
    int cpu_ = 0;
    pid_t pid_ = -1;
};

}  // namespace tolvex::bench
