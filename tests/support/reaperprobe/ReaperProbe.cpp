// tolvex_test_reaper_probe <models folder> <seconds>
// Stands for the app at start: starts a "whisper-server" of its own (a shell that waits for the probe to end, naming
// the models folder, with the servers' marker), reaps the leftovers of the models folder, prints "<found> <own server's
// pid>", then stays for the given seconds so that the delayed kills can run, and exits.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "Processes/ServerReaper.hpp"

int main(int argc, char** argv) {
    if (argc != 3) return 64;
    const std::string models = argv[1];
    const std::string model = models + "/whisper/model.bin";
    const std::string marker = "TOLVEX_LOCAL_SERVER=1";
    int input[2];
    if (pipe(input) != 0) return 71;
    const pid_t own = fork();
    if (own < 0) return 71;
    if (own == 0) {
        dup2(input[0], 0);
        close(input[1]);
        char* const arguments[] = {const_cast<char*>("sh"),           const_cast<char*>("-c"),
                                   const_cast<char*>("read line; :"), const_cast<char*>("whisper-server"),
                                   const_cast<char*>(model.c_str()),  nullptr};
        char* const environment[] = {const_cast<char*>("PATH=/usr/bin:/bin"), const_cast<char*>(marker.c_str()),
                                     nullptr};
        execve("/bin/sh", arguments, environment);
        _exit(127);
    }
    close(input[0]);
    const int found = tolvex::ServerReaper::reap(models);
    std::printf("%d %d\n", found, static_cast<int>(own));
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::seconds(std::atoi(argv[2])));
    kill(own, SIGKILL);
    waitpid(own, nullptr, 0);
    return 0;
}
