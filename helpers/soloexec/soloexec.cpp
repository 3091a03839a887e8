// soloexec <program> [arguments…]
//
// Starts the program (its path used as given, PATH not searched) with the same arguments, environment and
// standard streams, as the leader of a new process group, and stays between it and the process that started
// soloexec for the program's whole life:
// - SIGTERM, SIGINT or SIGHUP sent to soloexec goes on (once) to the program's group, followed by SIGCONT so a
//   stopped program wakes to handle it; 5 seconds later the group gets SIGKILL if the program has not ended.
// - When the process that started soloexec ends, or has ended before soloexec looked, soloexec sends itself
//   SIGTERM and so stops the program the same way. The parent is watched through a pidfd; PR_SET_PDEATHSIG is
//   not used, because it fires when the thread that forked soloexec ends, and the app starts children from
//   worker threads, and it cannot see a death that came before it was set.
// - The app names its own process id in TOLVEX_SOLOEXEC_PARENT. A parent that died before soloexec started has
//   handed soloexec to another process, which is not always init (under systemd --user it is a subreaper that
//   lives on); so when the parent at start is not the one named, the app is gone and the program is not started.
//   The entry is removed from the environment the program gets.
// - The program starts with SIGCHLD at its default action even when soloexec inherited it ignored, and soloexec
//   resets it for itself too: an ignored SIGCHLD would make the kernel reap the program and lose its status.
// - Once the program runs, soloexec lets go of its standard input and output (they point at the null device), so
//   that the program alone holds them: a program that stops reading makes its writer see a broken pipe, and one
//   that closes its output gives its reader the end of the stream, as if soloexec were not there. Standard error
//   stays for soloexec's own messages.
// - soloexec exits with the program's exit code, or ends by the program's signal.
// Own failures, each with its exit code: 64 no program named; 69 the app that started it is gone; 71 spawn
// attributes unavailable; 127 the program cannot be started; 70 waiting for the program failed. (Linux has no
// responsibility for privacy permissions to disclaim, so the step that would do so does nothing.)

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <initializer_list>

extern char** environ;

namespace {

constexpr unsigned killDelaySeconds = 5;
constexpr char parentVariable[] = "TOLVEX_SOLOEXEC_PARENT";

// Shared with the signal handlers. The main flow writes `child` only while the handlers cannot run.
volatile sig_atomic_t child = 0;   // the program; 0 before it starts and after it has been reaped
volatile sig_atomic_t passed = 0;  // set by the first termination signal passed on

// The group first; the program alone when the group cannot be signalled.
void signalProgram(pid_t pid, int number) {
    if (kill(-pid, number) != 0) kill(pid, number);
}

void passOn(int number) {
    const int savedErrno = errno;
    const pid_t pid = child;
    if (pid > 0 && !passed) {
        passed = 1;
        signalProgram(pid, number);
        signalProgram(pid, SIGCONT);
        alarm(killDelaySeconds);
    }
    errno = savedErrno;
}

void giveUp(int) {
    const int savedErrno = errno;
    const pid_t pid = child;
    if (pid > 0) signalProgram(pid, SIGKILL);
    errno = savedErrno;
}

void woke(int) {}

// Through syscall(): some C libraries declare pidfd_open() without C linkage for C++.
int openPidfd(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }

sigset_t guardedSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int number : {SIGHUP, SIGINT, SIGTERM, SIGALRM}) sigaddset(&set, number);
    return set;
}

void install(int number, void (*handler)(int), const sigset_t& blockedWhileRunning) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_mask = blockedWhileRunning;
    sigaction(number, &action, nullptr);
}

void terminateSelf() { kill(getpid(), SIGTERM); }

// The process that started soloexec: the one named in the environment (the entry is removed, so the program never
// sees it), else the current parent.
pid_t startingParent() {
    const char* named = getenv(parentVariable);
    if (!named) return getppid();
    char* end = nullptr;
    const long pid = strtol(named, &end, 10);
    const bool valid = *named != '\0' && *end == '\0' && pid > 1 && pid <= INT_MAX;
    unsetenv(parentVariable);
    return valid ? static_cast<pid_t>(pid) : getppid();
}

// Waits until the program ends; tells it to end when soloexec's parent ends meanwhile, or is gone already.
void watch(pid_t parent, pid_t pid) {
    const int programFd = openPidfd(pid);
    if (programFd < 0) return;  // already gone: nothing to watch
    const int parentFd = openPidfd(parent);
    // A parent that died before it could be pinned has handed soloexec to another process by now.
    if (parentFd < 0 || parent == 1 || getppid() != parent) terminateSelf();
    pollfd ends[2] = {{programFd, POLLIN, 0}, {parentFd, POLLIN, 0}};
    for (;;) {
        const int ready = poll(ends, 2, -1);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0 || ends[0].revents != 0) break;
        if (ends[1].revents != 0) {
            terminateSelf();
            ends[1].fd = -1;  // it stays readable: stop watching it
        }
    }
    close(programFd);
    if (parentFd >= 0) close(parentFd);
}

// Reaps the program and answers its wait status.
int reap(const char* program, pid_t pid) {
    sigset_t blocked = guardedSignals();
    sigaddset(&blocked, SIGCHLD);
    struct sigaction wake {};
    wake.sa_handler = woke;
    sigaction(SIGCHLD, &wake, nullptr);
    sigset_t before;
    sigprocmask(SIG_BLOCK, &blocked, &before);
    sigset_t waitMask = before;
    for (int number : {SIGHUP, SIGINT, SIGTERM, SIGALRM, SIGCHLD}) sigdelset(&waitMask, number);
    int status = 0;
    for (;;) {
        const pid_t reaped = waitpid(pid, &status, WNOHANG);
        if (reaped == pid) break;
        if (reaped < 0 && errno == EINTR) continue;
        if (reaped < 0) {
            // Without the status a crashed program would look like a clean exit.
            fprintf(stderr, "soloexec: cannot wait for %s: %s\n", program, strerror(errno));
            exit(70);
        }
        sigsuspend(&waitMask);
    }
    child = 0;
    sigprocmask(SIG_SETMASK, &before, nullptr);
    return status;
}

[[noreturn]] void leaveLike(int status) {
    if (WIFEXITED(status)) exit(WEXITSTATUS(status));
    const int number = WTERMSIG(status);
    signal(number, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, number);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    kill(getpid(), number);
    exit(128 + number);
}

// Points standard input and output at the null device; when it cannot be opened they stay as they are.
void letGoOfStreams() {
    const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null < 0) return;
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    close(null);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        fputs("usage: soloexec <program> [arguments…]\n", stderr);
        return 64;
    }
    const pid_t parent = startingParent();
    const char* program = argv[1];
    if (getppid() != parent) {
        fprintf(stderr, "soloexec: the process that started it (%d) has ended\n", static_cast<int>(parent));
        return 69;
    }
    signal(SIGCHLD, SIG_DFL);

    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0) return 71;

    const sigset_t guarded = guardedSignals();
    sigset_t starting;
    sigprocmask(SIG_BLOCK, &guarded, &starting);

    sigset_t defaults;
    sigemptyset(&defaults);
    for (int number : {SIGHUP, SIGINT, SIGTERM}) sigaddset(&defaults, number);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &starting);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

    for (int number : {SIGTERM, SIGINT, SIGHUP}) install(number, passOn, guarded);
    install(SIGALRM, giveUp, guarded);

    pid_t pid = 0;
    const int failure = posix_spawn(&pid, program, nullptr, &attributes, argv + 1, environ);
    posix_spawnattr_destroy(&attributes);
    if (failure != 0) {
        fprintf(stderr, "soloexec: %s: %s\n", program, strerror(failure));
        return 127;
    }

    letGoOfStreams();

    // Signals that arrived while the guarded set was blocked are delivered now and reach the program.
    child = pid;
    sigset_t running = starting;
    for (int number : {SIGHUP, SIGINT, SIGTERM, SIGALRM}) sigdelset(&running, number);
    sigprocmask(SIG_SETMASK, &running, nullptr);

    watch(parent, pid);
    leaveLike(reap(program, pid));
}
