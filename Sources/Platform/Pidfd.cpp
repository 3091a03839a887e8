#include "Platform/Pidfd.hpp"

#include <sys/syscall.h>
#include <unistd.h>

namespace tolvex::platform::Pidfd {

int open(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }

bool sendSignal(int pidfd, int number) { return syscall(SYS_pidfd_send_signal, pidfd, number, nullptr, 0) == 0; }

}  // namespace tolvex::platform::Pidfd
