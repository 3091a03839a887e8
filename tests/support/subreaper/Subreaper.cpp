// tolvex_test_subreaper <program> [arguments…]
//
// Stands in for a desktop's session manager (systemd --user): it becomes a child subreaper, so that orphans below
// it are handed to it instead of to init, runs the program, and waits until every process handed to it has ended
// too. Exits with the program's exit code (128 + its signal when a signal ended it), 127 when it cannot start.

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 2 || prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) return 64;
    const pid_t program = fork();
    if (program < 0) return 71;
    if (program == 0) {
        execv(argv[1], argv + 1);
        std::perror(argv[1]);
        _exit(127);
    }
    int result = 0;
    for (;;) {
        int status = 0;
        const pid_t ended = waitpid(-1, &status, 0);
        if (ended < 0 && errno == EINTR) continue;
        if (ended < 0) break;  // nobody left
        if (ended == program) result = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return result;
}
