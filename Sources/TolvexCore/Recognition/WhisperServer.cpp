/*
 * Runs whisper-server as a child process on the loopback address and turns recognition calls into
 * HTTP requests to it. Each public recognition method builds a form and hands it to post(), which
 * first calls start() to get the port of a ready server and then sends the audio as a WAV upload.
 * The answer comes back as plain text or JSON, which the calling method reduces to text, a
 * language or probabilities. The slot holds the launched process and is guarded by the mutex,
 * while one bearer key made at construction is shared by the child, the readiness probe and the
 * requests.
 */
#include "Recognition/WhisperServer.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "App/DebugEnvironment.hpp"
#include "Concurrency/Errors.hpp"
#include "Files/Crypto.hpp"
#include "Localization/ModelError.hpp"
#include "ModelFiles/LocalCapacity.hpp"
#include "Net/HTTP.hpp"
#include "Net/NetworkErrors.hpp"
#include "Processes/EngineEnvironment.hpp"
#include "Processes/ServerPort.hpp"
#include "Processes/ServerProcess.hpp"
#include "Recognition/DictationTerms.hpp"
#include "Recognition/DictationText.hpp"
#include "Text/CaseMapping.hpp"
#include "Text/LossyUtf8.hpp"

namespace tolvex {

namespace {

std::string baseUrl(int port) { return "http://127.0.0.1:" + std::to_string(port); }

// Parsing runs with exceptions off, so a malformed body, like an array or a bare value, ends up as
// an empty object. Callers can then look up members directly and see them as absent.
nlohmann::json jsonObject(const std::string& body) {
    auto json = nlohmann::json::parse(body, nullptr, false);
    return json.is_object() ? json : nlohmann::json::object();
}

std::string textOf(const nlohmann::json& answer) {
    const auto found = answer.find("text");
    return found != answer.end() && found->is_string() ? Dictation::cleanTranscript(found->get<std::string>()) : "";
}

// The result is all or nothing: a single value that is not a number discards the whole map, so
// callers do not compare scores from a partial set.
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

// Keyed by code, but transcribeDetecting() searches it by name to turn the server's answer into a
// code. A language that is not listed here yields text without a language.
const std::map<std::string, std::string>& WhisperLanguages::names() {
    static const std::map<std::string, std::string> table{
        {"en", "english"}, {"ru", "russian"},    {"uk", "ukrainian"},  {"pl", "polish"},    {"id", "indonesian"},
        {"cs", "czech"},   {"de", "german"},     {"es", "spanish"},    {"fr", "french"},    {"it", "italian"},
        {"nl", "dutch"},   {"pt", "portuguese"}, {"vi", "vietnamese"}, {"tr", "turkish"},   {"ar", "arabic"},
        {"hi", "hindi"},   {"ko", "korean"},     {"ja", "japanese"},   {"bg", "bulgarian"}, {"da", "danish"},
        {"el", "greek"},   {"fi", "finnish"},    {"hr", "croatian"},   {"hu", "hungarian"}, {"ro", "romanian"},
        {"sk", "slovak"},  {"sl", "slovenian"},  {"sv", "swedish"}};
    return table;
}

WhisperServer::WhisperServer(std::filesystem::path binary, std::string modelPath, std::string vadPath,
                             std::function<int()> threads, bool gpu, std::function<int()> pickPort,
                             std::function<Environment()> environment, Dictation::Launcher disclaim, Clock& clock,
                             ServerPort::Check stillServes)
    : binary_(std::move(binary)),
      modelPath_(std::move(modelPath)),
      vadPath_(std::move(vadPath)),
      gpu_(gpu),
      apiKey_(ServerProcess::bearerKey()),
      environment_(environment ? std::move(environment) : [] { return DebugEnvironment::values(); }),
      disclaim_(std::move(disclaim)),
      clock_(clock),
      slot_(mutex_, std::move(pickPort), rootProbe(), std::move(stillServes), clock, std::move(threads)) {}

// The request lambda captures this object and reads the key on each call, so the probe must not
// outlive the server object. It sends the same key as real requests.
ServerProbe WhisperServer::rootProbe() const {
    return {.request =
                [this](int port) {
                    return HttpRequest{.url = baseUrl(port) + "/",
                                       .headers = {{"Authorization", "Bearer " + apiKey_}},
                                       .timeout = probeTimeout};
                },
            .pause = probePause,
            .limit = readyLimit,
            .exitedKey = "err.whisperExited",
            .timeoutKey = "err.whisperStart",
            .takenKey = "err.whisperPortTaken"};
}

// Releasing the last hold on the readiness work waits for it to end, so that it never outlives this object.
WhisperServer::~WhisperServer() { stop(); }

void WhisperServer::stop() {
    // Declared before the lock so that it is destroyed after it. The mutex is then already free
    // when the last hold on the launch goes and the wait for the readiness work begins; waiting
    // under the mutex could block work that needs it.
    std::shared_ptr<ServerLaunch> launch;
    std::lock_guard lock(mutex_);
    launch = slot_.clear();
}

std::shared_ptr<platform::Process> WhisperServer::spawn(int port, int threads) {
    std::vector<std::string> args{"-m",     modelPath_,           "--host", "127.0.0.1",
                                  "--port", std::to_string(port), "-t",     std::to_string(threads)};
    for (auto& arg : Dictation::vadArgs(vadPath_)) args.push_back(std::move(arg));
    // The GPU is the server's default, so only the CPU case needs a flag.
    if (!gpu_) args.push_back("-ng");
    const auto command = disclaim_(binary_, args);
    auto environment = EngineEnvironment::of(environment_());
    // The key travels in the environment and not in the arguments, which process listings commonly
    // show. Both entries are set after the base environment is built, so they replace inherited
    // values of the same name.
    environment["WHISPER_API_KEY"] = apiKey_;
    environment[std::string(EngineEnvironment::serverMarker)] = "1";
    return Subprocess::spawn(command.executable, command.arguments, environment);
}

int WhisperServer::threads() const {
    std::lock_guard lock(mutex_);
    return slot_.threads();
}

int WhisperServer::start(std::stop_token stop) {
    // Checked before the slot is touched, so a call that is already cancelled does not launch a
    // server.
    if (stop.stop_requested()) throw CancellationError();
    return slot_.ensure([] { return true; }, [this] { return slot_.clear(); },
                        [this](int port, int threads) { return spawn(port, threads); }, stop);
}

// Default options give a beam of 5 and the term prompt. A fast pass gives a beam of 1, a zero
// temperature step, which turns off the retries at higher temperature, and no term prompt. A
// greedy pass that is not fast narrows the search but keeps both the retries and the terms.
WhisperServer::Form WhisperServer::fields(const WhisperOptions& options) {
    const bool narrow = options.fast || options.greedy;
    Form form{{"language", options.language},
              {"no_timestamps", "true"},
              {"audio_ctx", "0"},
              {"beam_size", narrow ? "1" : "5"},
              {"best_of", narrow ? "1" : "5"}};
    if (options.fast) form.emplace_back("temperature_inc", "0");
    if (!options.vad) form.emplace_back("vad", "false");
    // Preceding text wins even on a fast pass. The test is for presence, not content, so an empty
    // string still replaces the terms.
    if (options.after) {
        form.emplace_back("prompt", *options.after);
    } else if (!options.fast) {
        std::string prompt = DictationTerms::whisperPrompt(DictationTerms::forWhisper(), options.language);
        if (!prompt.empty()) form.emplace_back("prompt", std::move(prompt));
    }
    return form;
}

std::string WhisperServer::post(Dictation::Samples samples, const Form& form, Timeout timeout, std::stop_token stop) {
    // Every request goes through start(), so a server ended by stop() is started again by the next
    // recognition. Errors from the start reach the caller before any audio is encoded.
    const int port = start(stop);
    // The boundary must not occur inside the audio or a field value, hence a new random one for
    // each request. Field names and values are written as they are, without escaping.
    const std::string boundary = "tolvex-" + crypto::randomUuid();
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
    // The cast makes this a floating-point division: 24000 samples at 16 kHz count as 1.5 seconds.
    const double audioSeconds = static_cast<double>(samples.size()) / Dictation::sampleRate;
    auto record = [&](Clock::Instant sent) {
        const std::chrono::duration<double> elapsed = clock_.now() - sent;
        LocalCapacity::shared().recordRecognition(elapsed.count(), audioSeconds);
    };
    // The clock starts after the server is ready and the body is built, so the recorded time
    // leaves out start-up and encoding.
    const auto sent = clock_.now();
    HttpData answer;
    try {
        answer = HTTP::shared().session()->data(request, stop);
    } catch (const TransferFailure& failure) {
        // A timeout is recorded with the time spent, since it too shows how slowly the device
        // works. Other transfer failures, cancellation and HTTP error answers say nothing about
        // speed and are not recorded.
        if (failure.urlError() == UrlError::timedOut) record(sent);
        throw;
    }
    const int status = answer.response.status;
    if (status < 200 || status > 299)
        throw ModelError::keyed("err.whisperHttp",
                                {{"status", std::to_string(status)}, {"message", lossyUtf8(answer.body)}});
    // A form with "duration" asks for only part of the audio, so setting its time against the full
    // sample length would make the device look too fast.
    if (!hasField(form, "duration")) record(sent);
    return std::move(answer.body);
}

std::string WhisperServer::transcribe(Dictation::Samples samples, const WhisperOptions& options, Timeout timeout,
                                      std::stop_token stop) {
    Form form = fields(options);
    form.emplace_back("response_format", "text");
    // The "text" format returns the transcript itself as the body, so no JSON is parsed. Bytes
    // that are not valid UTF-8 are repaired instead of failing the call.
    std::string text = Dictation::cleanTranscript(lossyUtf8(post(samples, form, timeout, stop)));
    return options.fast ? Dictation::trimRepetitions(text) : text;
}

std::pair<std::string, std::optional<std::string>> WhisperServer::transcribeDetecting(Dictation::Samples samples,
                                                                                      const WhisperOptions& options,
                                                                                      Timeout timeout,
                                                                                      std::stop_token stop) {
    // Works on a copy because the language must be "auto" whatever the caller asked for. This also
    // happens before fields() is called, which uses the language to build the prompt.
    WhisperOptions detecting = options;
    detecting.language = "auto";
    Form form = fields(detecting);
    form.emplace_back("response_format", "verbose_json");
    form.emplace_back("no_language_probabilities", "true");
    const auto answer = jsonObject(post(samples, form, timeout, stop));
    std::optional<std::string> language;
    if (const auto found = answer.find("language"); found != answer.end() && found->is_string()) {
        // The server names the language in full, for example "german", which becomes "de".
        // Lower-casing first makes the match independent of the server's capitals.
        const std::string name = text::lowercased(found->get<std::string>());
        for (const auto& [code, known] : WhisperLanguages::names())
            if (known == name) language = code;
    }
    return {textOf(answer), language};
}

std::pair<std::string, std::map<std::string, double>> WhisperServer::transcribeWithLanguages(
    Dictation::Samples samples, const WhisperOptions& options, Timeout timeout, std::stop_token stop) {
    // Unlike transcribeDetecting(), this keeps the caller's language and leaves the probabilities
    // switched on. If they are absent or misshapen the map is empty, and the text is still
    // returned.
    Form form = fields(options);
    form.emplace_back("response_format", "verbose_json");
    const auto answer = jsonObject(post(samples, form, timeout, stop));
    return {textOf(answer), probabilitiesOf(answer)};
}

std::map<std::string, double> WhisperServer::detectLanguage(Dictation::Samples samples, Timeout timeout,
                                                            std::stop_token stop) {
    // Built by hand instead of through fields(), as the text is thrown away and needs no prompt or
    // wide search. The "duration" entry also tells post() not to record this request as a speed
    // measurement.
    const Form form{{"response_format", "verbose_json"},
                    {"language", "en"},
                    {"audio_ctx", "0"},
                    {"duration", "1000"},
                    {"vad", "false"}};
    // Only the start of the recording is encoded and sent. The minimum keeps first() within range
    // when the recording is shorter than detectSamples.
    const auto head = samples.first(std::min(samples.size(), detectSamples));
    return probabilitiesOf(jsonObject(post(head, form, timeout, stop)));
}

}  // namespace tolvex
