// tolvex_test_voicegen: a scripted stand-in for the speech server, for the tests of its client.
//
//   tolvex_test_voicegen --model-dir DIR --device D --cache-dir C [--mark-only]
//
// Each start appends its arguments and environment as one JSON line to DIR/starts.jsonl and plays the run of
// DIR/script.json whose index is the number of earlier starts (the last run once they are used up). A run:
//   "start":  lines written first (default: the ready line with the device asked for)
//   "late":   lines that a child of its own writes 300 ms after it started, while holding its output open
//   "exit":   ends with this status right after them
//   "deaf":   closes its standard input before them, once it is the input's last reader, and waits until it is
//             stopped, so requests find no reader
//   "answers": one per request in order (the last repeats): "lines" to write, where $ID stands for the request's
//             id and $LAST for the one before; or "samples": a reply of that many samples of 0.25 (mark requests
//             get their samples back plus 1) with "synth_ms" when given; then, with "exit", it ends with that
//             status, and with "hold" a child of its own keeps standard output open until standard input ends.
//   or "defer": no reply now; the next request answered with the default reply gets it too, after its own.
//   With "work_ms" it keeps one processor busy for that many milliseconds before it answers (a slow computer).
//   Without answers every request gets the default reply: 480 samples a byte of text, or its marked samples.
//   What one request brings is written in one go.
// Every request line is appended to DIR/requests.jsonl.

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "SpeechOutput/SpeechPCM.hpp"

extern char** environ;

namespace {

using nlohmann::json;

void writeLines(const std::string& whole) {
    const char* at = whole.data();
    std::size_t left = whole.size();
    while (left > 0) {
        const ssize_t count = ::write(1, at, left);
        if (count <= 0) std::_Exit(9);
        at += count;
        left -= static_cast<std::size_t>(count);
    }
}

std::string replaced(std::string line, const std::string& name, const std::string& value) {
    for (auto at = line.find(name); at != std::string::npos; at = line.find(name, at + value.size()))
        line.replace(at, name.size(), value);
    return line;
}

// soloexec hands its standard input on and lets go of its own copy just after the start; until it has, the pipe
// keeps a reader. Waits (10 s at most) until the parent's input is no longer this pipe.
void waitUntilLastReader() {
    struct stat own {};
    if (::fstat(0, &own) != 0) return;
    const std::string parentInput = "/proc/" + std::to_string(::getppid()) + "/fd/0";
    for (int tries = 0; tries < 1000; ++tries) {
        struct stat theirs {};
        if (::stat(parentInput.c_str(), &theirs) != 0 || theirs.st_dev != own.st_dev || theirs.st_ino != own.st_ino)
            return;
        ::usleep(10'000);
    }
}

// Computes for `ms` milliseconds of the steady clock.
void work(long ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    volatile double sum = 0;
    while (std::chrono::steady_clock::now() < until)
        for (int i = 0; i < 1000; ++i) sum = sum + i * 0.5;
}

json defaultReply(const json& request, const json& answer) {
    std::vector<float> samples;
    if (request.contains("mark")) {
        samples = *tolvex::SpeechPCM::decode(request["mark"].get<std::string>(), tolvex::SpeechPCM::maxSamples);
        for (float& sample : samples) sample += 1;
    } else {
        const auto count =
            answer.contains("samples") ? answer["samples"].get<std::size_t>() : request.value("text", "").size() * 480;
        samples.assign(count, 0.25f);
    }
    json reply{{"id", request["id"]}, {"ok", true}, {"pcm", tolvex::SpeechPCM::encode(samples)}};
    if (answer.contains("synth_ms")) reply["synth_ms"] = answer["synth_ms"];
    return reply;
}

}  // namespace

int main(int argc, char** argv) {
    std::string folder, device = "cpu";
    json arguments = json::array();
    for (int i = 1; i < argc; ++i) {
        arguments.push_back(argv[i]);
        if (std::string(argv[i]) == "--model-dir" && i + 1 < argc) folder = argv[i + 1];
        if (std::string(argv[i]) == "--device" && i + 1 < argc) device = argv[i + 1];
    }
    json environment = json::object();
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const auto equals = text.find('=');
        environment[text.substr(0, equals)] = text.substr(equals + 1);
    }
    std::size_t starts = 0;
    {
        std::ifstream earlier(folder + "/starts.jsonl");
        for (std::string line; std::getline(earlier, line);) ++starts;
    }
    std::ofstream(folder + "/starts.jsonl", std::ios::app)
        << json{{"arguments", arguments}, {"environment", environment}, {"pid", getpid()}}.dump() << "\n";
    json script = json::array({json::object()});
    if (std::ifstream file(folder + "/script.json"); file) script = json::parse(file);
    const json run = script.at(std::min(starts, script.size() - 1));

    const json start = run.value("start", json::array({json{{"type", "ready"}, {"device", device}}.dump()}));
    std::string opening;
    for (const auto& line : start) opening += line.get<std::string>() + "\n";
    const bool deaf = run.value("deaf", false);
    if (deaf) {
        waitUntilLastReader();
        ::close(0);
    }
    writeLines(opening);
    while (deaf) ::pause();
    if (run.contains("late") && fork() == 0) {
        usleep(300'000);
        std::string late;
        for (const auto& line : run["late"]) late += line.get<std::string>() + "\n";
        writeLines(late);
        std::_Exit(0);
    }
    if (run.contains("exit")) return run["exit"].get<int>();
    const json answers = run.value("answers", json::array({json::object()}));
    std::size_t served = 0;
    std::string last = "0";
    std::vector<json> deferred;
    for (std::string line; std::getline(std::cin, line);) {
        std::ofstream(folder + "/requests.jsonl", std::ios::app) << line << "\n";
        const auto request = json::parse(line);
        const std::string id = request["id"].dump();
        const json& answer = answers.at(std::min(served++, answers.size() - 1));
        if (answer.contains("work_ms")) work(answer["work_ms"].get<long>());
        std::string out;
        if (answer.contains("lines")) {
            for (const auto& text : answer["lines"])
                out += replaced(replaced(text.get<std::string>(), "$ID", id), "$LAST", last) + "\n";
        } else if (answer.value("defer", false)) {
            deferred.push_back(request);
        } else {
            out += defaultReply(request, answer).dump() + "\n";
            for (const auto& earlier : deferred) out += defaultReply(earlier, json::object()).dump() + "\n";
            deferred.clear();
        }
        writeLines(out);
        last = id;
        if (answer.value("hold", false) && fork() == 0) {
            char byte;
            while (::read(0, &byte, 1) > 0) {
            }
            std::_Exit(0);
        }
        if (answer.contains("exit")) return answer["exit"].get<int>();
    }
    return 0;
}
