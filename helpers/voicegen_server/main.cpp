// voicegen_server: turns text into watermarked 48 kHz speech with the Supertonic voice model, one JSON request per
// line of standard input and one JSON reply per line of standard output.
//
//   voicegen_server --model-dir DIR [--device gpu|cpu] [--cache-dir DIR] [--threads N]   speak and mark requests
//   voicegen_server --model-dir DIR --mark-only                            mark requests only
//   voicegen_server --detect WAV --detector ONNX                           one detection report, then exit
//
// Exit 0 at the end of input (and always after a detection), 1 when the models cannot be loaded, 2 without
// --model-dir. Standard output carries protocol lines only; ONNX Runtime's own messages go to standard error.

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "Platform/ThreadPlacement.hpp"
#include "RequestHandler.hpp"
#include "SpeechOutput/Supertonic.hpp"
#include "SupertonicEngine/Engine.hpp"
#include "SupertonicEngine/OnnxEnvironment.hpp"
#include "SupertonicEngine/Watermark.hpp"
#include "SupertonicEngine/WatermarkDetection.hpp"
#include "Text/LineReader.hpp"

namespace {

using namespace tolvex;

// The argument right after the first occurrence of `name`; none when it is absent or the last argument.
std::optional<std::string> option(std::span<char*> arguments, std::string_view name) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == name) {
            if (i + 1 < arguments.size()) return arguments[i + 1];
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// The positive whole number given for --threads; none when it is absent or anything else, and ONNX Runtime chooses.
std::optional<int> threadsOption(std::span<char*> arguments) {
    const auto text = option(arguments, "--threads");
    int value = 0;
    if (!text || std::from_chars(text->data(), text->data() + text->size(), value).ptr != text->data() + text->size() ||
        value < 1)
        return std::nullopt;
    return value;
}

bool flag(std::span<char*> arguments, std::string_view name) {
    for (const char* argument : arguments) {
        if (argument == name) return true;
    }
    return false;
}

// The line and its break in one write, so that the reader of a long reply is not woken once more for its end.
void writeText(std::string line) {
    line += '\n';
    std::cout << line << std::flush;
}

// One compact JSON line; text that is not valid UTF-8 (a platform's message) is written with replacement marks.
void writeLine(const nlohmann::json& object) {
    writeText(object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

nlohmann::json errorLine(std::string_view text) { return {{"type", "error"}, {"error", text}}; }

int detect(const std::string& wavPath, const std::string& detectorPath) {
    try {
        writeLine(detectWatermark(wavPath, detectorPath));
    } catch (const std::exception& error) {
        writeLine(errorLine(error.what()));
    }
    return 0;
}

// A line past this leaves the allocator holding more than the server's own memory is worth.
constexpr std::size_t longLine = std::size_t{1} << 20;

int serve(Engine* engine, Watermark& marker) {
    // Room for a reply of several seconds of speech in the pipe, so that it goes in one write rather than in turns
    // with the reader; the system's own size stays when it refuses.
    ::fcntl(STDOUT_FILENO, F_SETPIPE_SZ, 1 << 20);
    voicegen::RequestHandler handler(engine, marker);
    LineReader reader(STDIN_FILENO, voicegen::longestRequestLine);
    while (auto line = reader.next()) {
        if (line->text.ends_with('\r')) line->text.pop_back();
        if (auto reply = line->tooLong ? voicegen::RequestHandler::tooLong() : handler.handle(line->text))
            writeText(std::move(*reply));
        // The allocator keeps what a long line freed below the heap's top, and may keep the top too: each line is
        // a fresh string, and once a long one is answered or dropped its memory is handed back outright.
        if (std::exchange(line->text, std::string()).size() > longLine || line->tooLong) ::malloc_trim(0);
    }
    return 0;
}

int run(std::span<char*> arguments) {
    const auto wav = option(arguments, "--detect");
    const auto detector = option(arguments, "--detector");
    if (wav && detector) return detect(*wav, *detector);

    const auto modelDir = option(arguments, "--model-dir");
    if (!modelDir) {
        writeLine(errorLine("--model-dir is required"));
        return 2;
    }
    std::optional<Ort::Env> markEnv;
    std::unique_ptr<Watermark> markOnlyMarker;
    std::unique_ptr<Engine> engine;
    try {
        if (flag(arguments, "--mark-only")) {
            markEnv.emplace(OnnxEnvironment::make("voicegen_server"));
            markOnlyMarker =
                std::make_unique<Watermark>(*markEnv, *modelDir + "/" + std::string(AudioSeal::generatorPath));
        } else {
            engine = std::make_unique<Engine>(*modelDir, threadsOption(arguments));
        }
    } catch (const std::exception& error) {
        writeLine(errorLine(error.what()));
        return 1;
    }
    // ONNX Runtime pins each worker of a session's pool to a processor of its own but the first, which it leaves to
    // the thread that runs the session: this one. Woken by each request's line, it would otherwise land on any idle
    // processor, most often a worker's, and hold that worker off its share of every step of the request.
    platform::ThreadPlacement::keepOffPinnedProcessors();
    // Linux builds of ONNX Runtime carry no GPU provider, so a server asked for the GPU runs on the processor and
    // says so; the cache folder, which only a GPU provider would fill, stays unused.
    writeLine({{"type", "ready"}, {"device", "cpu"}});
    return serve(engine.get(), engine ? engine->watermark() : *markOnlyMarker);
}

}  // namespace

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    return run(std::span<char*>(argv + 1, static_cast<std::size_t>(argc - 1)));
}
