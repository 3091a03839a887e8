// outsound: captures the sound other programs play, plays the app's speech and lowers other sound meanwhile.
#include <signal.h>

#include <cstdlib>
#include <string_view>

#include "outsound/Outsound.hpp"

int main(int argc, char** argv) {
    signal(SIGPIPE, SIG_IGN);
    // Every thread inherits the blocked signals; one of them waits for these two. An ignored signal would be
    // discarded before it could be waited for (a shell ignores SIGINT for the programs it starts in the
    // background), so their default action is restored first; blocked, it never runs.
    signal(SIGTERM, SIG_DFL);
    signal(SIGINT, SIG_DFL);
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    bool capture = true;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--no-capture") capture = false;
    }
    tolvex::outsound::Outsound outsound(capture);
    const int status = outsound.start() ? outsound.run() : 1;
    outsound.finish();
    std::_Exit(status);
}
