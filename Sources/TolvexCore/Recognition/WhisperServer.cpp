#include "Recognition/WhisperServer.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "App/DebugEnvironment.hpp"
#include "Concurrency/Errors.hpp"
#include "ModelFiles/LocalCapacity.hpp"
#include "Net/HTTP.hpp"
#include "Net/NetworkErrors.hpp"
#include "Processes/EngineEnvironment.hpp"
#include "Processes/ServerPort.hpp"
#include "Processes/ServerProcess.hpp"
#include "Recognition/DictationText.hpp"
#include "Text/CaseMapping.hpp"
#include "Text/LossyUtf8.hpp"
#include "TextEngine/DictationTerms.hpp"
#include "Localization/ModelError.hpp"

namespace tolvex {

namespace {

ModelError exitedError(const platform::Process& process) {
    return ModelError::keyed("err.whisperExited", {{"status", ServerProcess::exitStatus(process)}});
}

std::string baseUrl(int port) { return "http://127.0.0.1:" + std::to_string(port); }

nlohmann::json jsonObject(const std::string& body) {
    auto json = nlohmann::json::parse(body, nullptr, false);
    return json.is_object() ? json : nlohmann::json::object();
}

std::string textOf(const nlohmann::json& answer) {
    const auto found = answer.find("text");
    return found != answer.end() && found->is_string() ? Dictation::cleanTranscript(found->get<std::string>()) : "";
}

std::map<std::string, double> probabilitiesOf(const nlohmann::json& answer) {
    std::map<std::string, double> result;
    const auto found = answer.find("language_probabilities");
    if (found == answer.end() || !found->is_object()) return {};
    for (const auto& [code, value] : found->items()) {
        if (!value.is_number()) return {};
        result[code] = value.get<double>();
    }
    return result;
}

bool hasField(const WhisperServer::Form& form, std::string_view name) {
    for (const auto& field : form)
        if (field.first == name) return true;
    return false;
}

}  // namespace

const std::map<std::string, std::string>& WhisperLanguages::names() {
    static const std::map<std::string, std::string> table{
        {"en", "english"},   {"ru", "russian"},  {"uk", "ukrainian"}, {"pl", "polish"},   {"id", "indonesian"},
        {"cs", "czech"},     {"de", "german"},   {"es", "spanish"},   {"fr", "french"},   {"it", "italian"},
        {"nl", "dutch"},     {"pt", "portuguese"}, {"vi", "vietnamese"}, {"tr", "turkish"}, {"ar", "arabic"},
        {"hi", "hindi"},     {"ko", "korean"},   {"ja", "japanese"},  {"bg", "bulgarian"}, {"da", "danish"},
        {"el", "greek"},     {"fi", "finnish"},  {"hr", "croatian"},  {"hu", "hungarian"}, {"ro", "romanian"},
        {"sk", "slovak"},    {"sl", "slovenian"}, {"sv", "swedish"}};
    return table;
}

WhisperServer::WhisperServer(std::filesystem::path binary, std::string modelPath, std::string vadPath, int threads,
                             bool gpu, std::function<int()> pickPort, std::function<Environment()> environment,
                             Dictation::Launcher disclaim, Clock& clock, ServerPort::Check stillServes)
    : binary_(std::move(binary)),
      modelPath_(std::move(modelPath)),
      vadPath_(std::move(vadPath)),
      threads_(threads),
      gpu_(gpu),
      apiKey_(ServerProcess::bearerKey()),
      pickPort_(std::move(pickPort)),
      environment_(environment ? std::move(environment) : [] { return DebugEnvironment::values(); }),
      disclaim_(std::move(disclaim)),
      clock_(clock),
      stillServes_(std::move(stillServes)) {}

// Releasing the last hold on the readiness work waits for it to end, so that it never outlives this object.
WhisperServer::~WhisperServer() { stop(); }

std::shared_ptr<ServerLaunch> WhisperServer::stopLocked() {
    auto launch = std::move(ready_);
    if (launch) launch->cancel();
    ServerProcess::end(process_);
    process_.reset();
    return launch;
}

void WhisperServer::stop() {
    std::shared_ptr<ServerLaunch> launch;
    std::lock_guard lock(mutex_);
    launch = stopLocked();
}

std::shared_ptr<platform::Process> WhisperServer::spawn(int port) {
    std::vector<std::string> args{"-m", modelPath_, "--host", "127.0.0.1", "--port", std::to_string(port),
                                  "-t", std::to_string(threads_)};
    for (auto& arg : Dictation::vadArgs(vadPath_)) args.push_back(std::move(arg));
    if (!gpu_) args.push_back("-ng");
    const auto command = disclaim_(binary_, args);
    auto environment = EngineEnvironment::of(environment_());
    environment["WHISPER_API_KEY"] = apiKey_;
    environment[std::string(EngineEnvironment::serverMarker)] = "1";
    return Subprocess::spawn(command.executable, command.arguments, environment);
}

int WhisperServer::start(std::stop_token stop) {
    // Declared before the lock, so that a start dropped here is released after it: releasing the last hold on a
    // start waits for its work, which may be waiting for the lock. (A start that was waited for has no work left.)
    std::shared_ptr<ServerLaunch> launch;
    std::shared_ptr<ServerLaunch> old;
    if (stop.stop_requested()) throw CancellationError();
    std::unique_lock lock(mutex_);

    // Reuse: wait for the current start; a start replaced meanwhile by another caller is looked at once more. The
    // check that the process still owns its port reads kernel tables, so it runs outside the lock.
    for (int pass = 0; pass < 2 && ready_ && process_ && process_->isRunning(); ++pass) {
        launch = ready_;
        const auto process = process_;
        lock.unlock();
        const int port = launch->wait(stop);
        const bool serves = stillServes_(port, *process);
        lock.lock();
        if (ready_ != launch) continue;
        if (serves) return port;
        break;
    }

    // A fresh start, decided under the same hold of the lock as the look above, so that callers that arrive
    // together share one start.
    old = stopLocked();
    const int port = pickPort_();
    auto process = spawn(port);
    process_ = process;
    launch = ServerLaunch::start(
        [this, port, process](const ServerLaunch* self, std::stop_token taskStop) {
            return readiness(port, process, self, taskStop);
        },
        [this](const ServerLaunch* self) { failed(self); });
    ready_ = launch;
    lock.unlock();
    old.reset();

    return launch->wait(stop);
}

// A failed start leaves nothing running: its failure goes to the callers that waited for it, and the next call
// starts afresh. The start itself is released by that call or by stop(), never on its own thread.
void WhisperServer::failed(const ServerLaunch* launch) {
    std::lock_guard lock(mutex_);
    if (ready_.get() != launch) return;
    ServerProcess::end(process_);
    process_.reset();
}

int WhisperServer::readiness(int port, std::shared_ptr<platform::Process> process, const ServerLaunch* launch,
                             std::stop_token stop) {
    const auto deadline = clock_.now() + readyLimit;
    const auto relaunch = [&](int newPort) {
        std::lock_guard lock(mutex_);
        if (ready_.get() != launch) throw CancellationError();
        process_ = spawn(newPort);
        return process_;
    };
    const auto listening = ServerLaunch::awaitListener(port, process, deadline, pickPort_, relaunch, stop, clock_);
    port = listening.port;
    process = listening.process;
    if (listening.outcome == ServerPort::Wait::exited) throw exitedError(*process);
    if (listening.outcome == ServerPort::Wait::timeout) throw ModelError::keyed("err.whisperStart");
    if (listening.outcome == ServerPort::Wait::taken) throw ModelError::keyed("err.whisperPortTaken");
    HttpRequest probe{.url = baseUrl(port) + "/",
                      .headers = {{"Authorization", "Bearer " + apiKey_}},
                      .timeout = probeTimeout};
    for (;;) {
        if (!process->isRunning()) throw exitedError(*process);
        try {
            if (HTTP::shared().data(probe, stop).response.status == 200) return port;
        } catch (const CancellationError&) {
            throw;
        } catch (const std::exception&) {
            // not answering yet
        }
        if (clock_.now() > deadline) throw ModelError::keyed("err.whisperStart");
        clock_.sleepFor(probePause, stop);
    }
}

WhisperServer::Form WhisperServer::fields(const WhisperOptions& options) {
    const bool narrow = options.fast || options.greedy;
    Form form{{"language", options.language},
              {"no_timestamps", "true"},
              {"audio_ctx", "0"},
              {"beam_size", narrow ? "1" : "5"},
              {"best_of", narrow ? "1" : "5"}};
    if (options.fast) form.emplace_back("temperature_inc", "0");
    if (!options.vad) form.emplace_back("vad", "false");
    if (options.after) {
        form.emplace_back("prompt", *options.after);
    } else if (!options.fast) {
        std::string prompt = DictationTerms::whisperPrompt(DictationTerms::forWhisper(), options.language);
        if (!prompt.empty()) form.emplace_back("prompt", std::move(prompt));
    }
    return form;
}

std::string WhisperServer::post(Dictation::Samples samples, const Form& form, Timeout timeout,
                                std::stop_token stop) {
    const int port = start(stop);
    const std::string boundary = "tolvex-" + ServerProcess::randomUuid();
    std::string body = "--" + boundary + "\r\n" +
                       "Content-Disposition: form-data; name=\"file\"; filename=\"audio.wav\"\r\n"
                       "Content-Type: audio/wav\r\n\r\n" +
                       Dictation::encodeWav(samples, Dictation::sampleRate) + "\r\n";
    for (const auto& [name, value] : form)
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
    body += "--" + boundary + "--\r\n";
    HttpRequest request{.url = baseUrl(port) + "/inference",
                        .method = "POST",
                        .headers = {{"Content-Type", "multipart/form-data; boundary=" + boundary},
                                    {"Authorization", "Bearer " + apiKey_}},
                        .body = std::move(body),
                        .timeout = timeout.value_or(requestTimeout)};
    const double audioSeconds = static_cast<double>(samples.size()) / Dictation::sampleRate;
    auto record = [&](Clock::Instant sent) {
        const std::chrono::duration<double> elapsed = clock_.now() - sent;
        LocalCapacity::shared().recordRecognition(elapsed.count(), audioSeconds);
    };
    const auto sent = clock_.now();
    HttpData answer;
    try {
        answer = HTTP::shared().session()->data(request, stop);
    } catch (const TransferFailure& failure) {
        if (failure.urlError() == UrlError::timedOut) record(sent);
        throw;
    }
    const int status = answer.response.status;
    if (status < 200 || status > 299)
        throw ModelError::keyed("err.whisperHttp",
                                {{"status", std::to_string(status)}, {"message", lossyUtf8(answer.body)}});
    if (!hasField(form, "duration")) record(sent);
    return std::move(answer.body);
}

std::string WhisperServer::transcribe(Dictation::Samples samples, const WhisperOptions& options, Timeout timeout,
                                      std::stop_token stop) {
    Form form = fields(options);
    form.emplace_back("response_format", "text");
    std::string text = Dictation::cleanTranscript(lossyUtf8(post(samples, form, timeout, stop)));
    return options.fast ? Dictation::trimRepetitions(text) : text;
}

std::pair<std::string, std::optional<std::string>> WhisperServer::transcribeDetecting(
    Dictation::Samples samples, const WhisperOptions& options, Timeout timeout, std::stop_token stop) {
    WhisperOptions detecting = options;
    detecting.language = "auto";
    Form form = fields(detecting);
    form.emplace_back("response_format", "verbose_json");
    form.emplace_back("no_language_probabilities", "true");
    const auto answer = jsonObject(post(samples, form, timeout, stop));
    std::optional<std::string> language;
    if (const auto found = answer.find("language"); found != answer.end() && found->is_string()) {
        const std::string name = text::lowercased(found->get<std::string>());
        for (const auto& [code, known] : WhisperLanguages::names())
            if (known == name) language = code;
    }
    return {textOf(answer), language};
}

std::pair<std::string, std::map<std::string, double>> WhisperServer::transcribeWithLanguages(
    Dictation::Samples samples, const WhisperOptions& options, Timeout timeout, std::stop_token stop) {
    Form form = fields(options);
    form.emplace_back("response_format", "verbose_json");
    const auto answer = jsonObject(post(samples, form, timeout, stop));
    return {textOf(answer), probabilitiesOf(answer)};
}

std::map<std::string, double> WhisperServer::detectLanguage(Dictation::Samples samples, Timeout timeout,
                                                            std::stop_token stop) {
    const Form form{{"response_format", "verbose_json"}, {"language", "en"}, {"audio_ctx", "0"},
                    {"duration", "1000"}, {"vad", "false"}};
    const auto head = samples.first(std::min(samples.size(), detectSamples));
    return probabilitiesOf(jsonObject(post(head, form, timeout, stop)));
}

}  // namespace tolvex
