/*
 * Sends translation and chat requests to a chat-completions service and asks it for its models. A
 * translation runs from translate through wholeAnswer, which retries and halves, to
 * askTranslation; a chat request runs through chat with a single attempt. Both meet in answerTo,
 * which checks address and key, posts the body and picks the reader. Settings are read once per
 * operation and handed down, so a change made meanwhile does not mix into a running translation.
 * Retries and their waits lie outside modelRequests(), so a waiting part does not sit in a slot.
 */
#include "LanguageModels/CloudClient.hpp"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <utility>

#include "LanguageModels/ChatWire.hpp"
#include "LanguageModels/ProviderWait.hpp"
#include "LanguageModels/ServicePrompt.hpp"
#include "LanguageModels/SmartChunker.hpp"
#include "Localization/ModelError.hpp"
#include "Net/AuthHeaders.hpp"
#include "Net/NetworkErrors.hpp"
#include "Net/RequestLimiter.hpp"
#include "Net/ThinkingOff.hpp"
#include "Net/UrlParts.hpp"
#include "Text/Trim.hpp"

namespace tolvex {

namespace {

using json = nlohmann::json;
using Seconds = std::chrono::duration<double>;

constexpr std::string_view chatPath = "/chat/completions";
constexpr std::string_view translationModel = "deepseek-chat";  // when the settings name no cloud model
constexpr std::string_view chatModel = "gemma4:31b";
// A floor, not a default alone: chatBody raises smaller limits from the caller to it.
constexpr int minimumChatTokens = 600;
constexpr Seconds connectionTestTimeout{7};
constexpr Seconds modelListTimeout{8};
constexpr int deepestSplit = 2;  // a part may be halved at depths 0, 1 and 2

double translationTemperature(TranslationStyle style) {
    switch (style) {
        case TranslationStyle::strict:
            return 0.1;
        case TranslationStyle::scientific:
            return 0.2;
        default:
            return 0.3;
    }
}

// The models of a list answer of the form {"data": [{"id": ...}, ...]}; any other form lists none.
std::vector<ModelInfo> modelsIn(const std::string& body) {
    // A body that cannot be parsed gives an empty list, the same result as a provider that lists
    // no models.
    const auto answer = json::parse(body, nullptr, false);
    std::vector<ModelInfo> models;
    if (!answer.is_object()) return models;
    const auto data = answer.find("data");
    if (data == answer.end() || !data->is_array()) return models;
    for (const auto& entry : *data) {
        const auto id = entry.find("id");  // end() for anything but an object
        if (id == entry.end() || !id->is_string()) continue;
        // This list form is read for ids alone, so the id serves as the display name too and the
        // size stays unset.
        models.push_back({id->get<std::string>(), id->get<std::string>(), std::nullopt});
    }
    return models;
}

// Waits for a busy provider, saying so while the wait lasts.
void waitForProvider(Seconds wait, std::stop_token stop, Clock& clock) {
    ProviderWait::tell(wait.count());
    struct Told {
        // The destructor takes the notice back however the sleep ends, also when it throws.
        ~Told() { ProviderWait::tell(0); }
    } told;
    clock.sleepFor(std::chrono::duration_cast<Clock::Duration>(wait), stop);
}

// One answer for the text, with up to three attempts while the failures are transient.
ModelAnswer askWithRetries(const std::string& text, const PartAsker& ask, std::stop_token stop, Clock& clock) {
    // The count follows the delay table: two delays make three attempts, and another delay would
    // add an attempt.
    const int attempts = static_cast<int>(transientRetryDelays.size()) + 1;
    for (int attempt = 1;; ++attempt) {
        Seconds wait{};
        bool busy = false;
        try {
            // The tag is bound just while ask runs; it is gone again before the handler and the
            // wait.
            RequestTry::Scope tag(RequestTry(attempt, attempts));
            return ask(text);
        } catch (const std::exception& error) {
            // A plain rethrow keeps the error's dynamic type, so callers can still tell a
            // ProviderBusy from other errors.
            if (attempt == attempts || !isTransient(error)) throw;
            // Attempt 1 takes index 0 (1.5 s) and attempt 2 index 1 (4 s). The last attempt has
            // already thrown above, so the index stays inside the table.
            wait = Seconds(transientRetryDelays[static_cast<std::size_t>(attempt - 1)]);
            // A busy provider's own wait, when it named one, takes the schedule's place.
            const auto* refusal = dynamic_cast<const ProviderBusy*>(&error);
            busy = refusal != nullptr;
            // A Retry-After of 90 becomes 30 and a negative one 0. A busy provider that names no
            // time keeps the scheduled wait, but the wait is still announced.
            if (busy && refusal->retryAfter()) wait = Seconds(std::clamp(*refusal->retryAfter(), 0.0, longestBusyWait));
        }
        // The wait happens after the handler, using copied values, because refusal points into an
        // exception object that ends with the handler.
        if (busy)
            waitForProvider(wait, stop, clock);
        else
            clock.sleepFor(std::chrono::duration_cast<Clock::Duration>(wait), stop);
    }
}

// A cut-off answer: the text in two halves (as the chunker cuts it), each asked on its own one level deeper.
std::string halved(const std::string& text, int depth, const PartAsker& ask, std::stop_token stop, Clock& clock) {
    const auto parts = halves(text);
    // Cut-off texts at depths 0, 1 and 2 are split, giving up to 2, 4 and 8 pieces when each cut
    // gives two. A piece at depth 3 that is cut off again ends here, as does a text that cannot be
    // divided.
    if (depth > deepestSplit || parts.size() < 2) throw cutOffError(text);
    std::vector<std::string> answers;
    // The halves are asked one after another, and join relies on the answers having the same order
    // as the parts.
    for (const auto& part : parts) answers.push_back(wholeAnswer(part.text, depth + 1, ask, stop, clock));
    return SmartChunker::join(answers, parts);
}

}  // namespace

CloudClient::CloudClient(SettingsProvider settings, Prompts prompts, HTTP& http, Clock& clock, FirstByteLimits limits)
    : settings_(std::move(settings)), prompts_(std::move(prompts)), http_(http), clock_(clock), limits_(limits) {}

std::string CloudClient::baseUrl(const std::optional<std::string>& address) const {
    // The address may come from a temporary settings object, so the trimmed text is copied into
    // base within the same expression.
    std::string base(text::trimmedSpacesAndTabs(address ? *address : settings_().cloudUrl));
    if (!base.starts_with("http://") && !base.starts_with("https://")) base.insert(0, "https://");
    while (base.ends_with('/')) base.pop_back();
    // An empty address has become "https:" by now, so callers have to check the finished URL
    // before they use it.
    return base;
}

std::optional<std::string> CloudClient::chatUrl(const std::optional<std::string>& address) const {
    auto url = baseUrl(address);
    if (!url.ends_with(chatPath)) url += chatPath;
    if (!UrlParts::isWebAddress(url)) return std::nullopt;
    return url;
}

ModelAnswer CloudClient::answerTo(const json& body, const ModelSettings& settings, ModelFeature feature,
                                  const DeltaHandler& onDelta, std::stop_token stop) const {
    const auto url = chatUrl(settings.cloudUrl);
    if (!url) throw ModelError::keyed("err.invalidUrl");
    // Without an account the service can only refuse: say what fixes it rather than send the text.
    if (settings.cloudApiKey.empty()) throw ModelError::keyed("err.cloudSignIn");
    auto headers = authHeaders(settings.cloudApiKey, *url);
    // The feature tags go along only when the URL is the model API of CloudAccess; other providers
    // get the plain headers.
    if (CloudAccess::isModelAPI(*url)) std::ranges::move(CloudAccess::tags(feature), std::back_inserter(headers));
    // The model name is taken from the body and not from the settings, because the caller may have
    // put a default model there.
    const auto model = body.find("model");
    const auto modelName = model != body.end() && model->is_string() ? model->get<std::string>() : std::string();
    const auto variants = thinkingOffVariants(ThinkingKind::openai, baseUrl(settings.cloudUrl), modelName);
    // The body's own flag picks both the time limit and the reader, so the way of reading cannot
    // differ from what was asked for.
    const bool streamed = body.value("stream", false);
    auto reply = postWithThinkingOff(http_, *url, headers, body, variants, std::move(stop),
                                     streamed ? limits_.streamed : limits_.whole);
    const int status = reply.response.status;
    if (!HttpResponse::isSuccess(status)) {
        // For a refused request the lines hold the error body, which is read here to put the
        // provider's message next to the status.
        auto error = ModelError::keyed("err.cloudStatus", {{"status", std::to_string(status)},
                                                           {"message", errorMessage(HTTP::text(reply.lines))}});
        // The 429 gets its own type because askWithRetries looks for ProviderBusy to find the
        // provider's wait.
        if (status == 429) throw ProviderBusy(std::move(error), reply.response.retryAfter());
        throw error;
    }
    try {
        const std::string sent = sentText(body);
        return streamed ? readSSEAnswer(reply.lines, onDelta, sent) : readWholeAnswer(reply.lines, sent);
    } catch (const TransferFailure& failure) {
        // A broken connection is turned into the error that http_ makes for this URL; a ModelError
        // from the readers passes through unchanged.
        throw http_.failure(failure, *url);
    }
}

ModelAnswer CloudClient::askTranslation(const TranslationRequest& request, const std::string& text,
                                        const ModelSettings& settings, ModelFeature feature,
                                        const DeltaHandler& onDelta, std::stop_token stop) const {
    return modelRequests().run(
        RequestPriority::user,
        [&] {
            // The copy keeps the languages and style of the whole request and swaps in the text of
            // this part alone.
            auto part = request;
            part.text = text;
            const auto prompts = prompts_.translationPrompts(part);
            const auto model = settings.cloudModel.empty() ? std::string(translationModel) : settings.cloudModel;
            // Translations are streamed even without a delta handler, so the shorter first-byte
            // limit applies to them.
            const auto body = chatRequestBody(model, true, prompts.system, prompts.user,
                                              translationTemperature(request.style), translationAnswerTokens(text));
            return answerTo(body, settings, feature, onDelta, stop);
        },
        stop);
}

json CloudClient::chatBody(const ModelSettings& settings, const std::string& system, const std::string& user,
                           bool stream, std::optional<int> maxTokens, double temperature,
                           const std::optional<ServicePrompt>& servicePrompt) const {
    const auto model = settings.cloudModel.empty() ? std::string(chatModel) : settings.cloudModel;
    // The caller's limit can raise the floor but not go below it: none and 200 both give 600,
    // while 2000 stays 2000.
    auto body = chatRequestBody(model, stream, system, user, temperature,
                                std::max(maxTokens.value_or(minimumChatTokens), minimumChatTokens));
    if (servicePrompt && !CloudAccess::url().empty()) body["tolvex"] = servicePrompt->json();
    return body;
}

std::string CloudClient::translate(const TranslationRequest& request, const ProgressHandler& onProgress,
                                   const DeltaHandler& onDelta, std::stop_token stop) {
    const auto settings = settings_();
    // A feature bound by the caller wins; translate is the fallback. It is read once here, so
    // retried and halved parts carry the same feature.
    const auto feature = ModelFeatures::current().value_or(ModelFeature::translate);
    const auto ask = [&](const std::string& text) {
        return askTranslation(request, text, settings, feature, onDelta, stop);
    };
    return translateInChunks(request.text, settings.maxChunkTokens, onProgress, onDelta,
                             [&](const std::string& part) { return wholeAnswer(part, 0, ask, stop, clock_); });
}

std::string CloudClient::chatCompletion(const std::string& system, const std::string& user, const DeltaHandler& onDelta,
                                        std::optional<int> maxTokens, double temperature, RequestPriority priority,
                                        std::stop_token stop) {
    // The truncated flag is dropped here, so a cut-off text looks like a whole one; chatAnswer
    // reports the difference.
    return chat(system, user, onDelta, maxTokens, temperature, priority, stop).text;
}

ModelAnswer CloudClient::chatAnswer(const std::string& system, const std::string& user, std::optional<int> maxTokens,
                                    double temperature, RequestPriority priority, std::stop_token stop) {
    // The null handler makes chat ask for a whole answer and not a stream.
    return chat(system, user, nullptr, maxTokens, temperature, priority, stop);
}

ModelAnswer CloudClient::chat(const std::string& system, const std::string& user, const DeltaHandler& onDelta,
                              std::optional<int> maxTokens, double temperature, RequestPriority priority,
                              std::stop_token stop) const {
    const auto settings = settings_();
    const auto feature = ModelFeatures::current().value_or(ModelFeature::assist);
    // Feature and service prompt are read before the request queues, so they are the ones in force
    // at the call and not those when the slot comes free.
    const auto servicePrompt = ServicePrompt::current();
    return modelRequests().run(
        priority,
        [&] {
            const auto body =
                chatBody(settings, system, user, static_cast<bool>(onDelta), maxTokens, temperature, servicePrompt);
            return answerTo(body, settings, feature, onDelta, stop);
        },
        stop);
}

std::string CloudClient::listKey(const std::optional<std::string>& url, const std::optional<std::string>& apiKey,
                                 const ModelSettings& settings) const {
    // A key that is given wins even when it is empty; the configured one does not replace it.
    if (apiKey) return *apiKey;
    const bool configured = !url || baseUrl(*url) == baseUrl(settings.cloudUrl);
    return configured ? settings.cloudApiKey : std::string();
}

std::optional<std::string> CloudClient::modelsUrl(const std::optional<std::string>& url,
                                                  const ModelSettings& settings) const {
    auto address = baseUrl(url.value_or(settings.cloudUrl)) + "/models";
    if (!UrlParts::isWebAddress(address)) return std::nullopt;
    return address;
}

ConnectionResult CloudClient::testConnection(const std::optional<std::string>& url,
                                             const std::optional<std::string>& apiKey, std::stop_token stop) {
    // Reading the settings is inside the try as well, so any standard exception comes back as a
    // failed result with its text.
    try {
        const auto settings = settings_();
        const auto address = modelsUrl(url, settings);
        if (!address) return {false, ModelError::keyed("err.invalidUrl").message()};
        const HttpRequest request{
            *address, "GET", authHeaders(listKey(url, apiKey, settings), *address), {}, connectionTestTimeout};
        const int status = http_.data(request, std::move(stop)).response.status;
        // The status alone decides; the body of the model list is not looked at.
        if (HttpResponse::isSuccess(status)) return {true, std::nullopt};
        return {false, "HTTP " + std::to_string(status)};
    } catch (const std::exception& error) {
        return {false, error.what()};
    }
}

ModelList CloudClient::models(const std::optional<std::string>& url, const std::optional<std::string>& apiKey,
                              std::stop_token stop) {
    try {
        const auto settings = settings_();
        const auto address = modelsUrl(url, settings);
        if (!address) return ModelError::keyed("err.invalidUrl");
        const HttpRequest request{
            *address, "GET", authHeaders(listKey(url, apiKey, settings), *address), {}, modelListTimeout};
        const auto reply = http_.data(request, std::move(stop));
        if (!HttpResponse::isSuccess(reply.response.status))
            return ModelError::keyed("err.http", {{"status", std::to_string(reply.response.status)}});
        return modelsIn(reply.body);
    } catch (const ModelError& error) {
        // Caught ahead of the general case so that the error is returned whole and not rebuilt
        // from its text.
        return error;
    } catch (const std::exception& error) {
        return ModelError(error.what());
    }
}

std::string wholeAnswer(const std::string& text, int depth, const PartAsker& ask, std::stop_token stop, Clock& clock) {
    auto answer = askWithRetries(text, ask, stop, clock);
    // Truncation is looked at apart from emptiness: a cut-off answer goes to halved even when it
    // has no text, since asking the same text again would meet the same limit.
    if (!answer.truncated && !answer.text.empty()) return answer.text;
    if (answer.truncated) return halved(text, depth, ask, stop, clock);
    // Blank text may well have an empty answer, so this is a result and not a failure.
    if (text::isBlank(text)) return {};
    // This extra call runs without a RequestTry tag and without retries, so a failure in it goes
    // straight to the caller.
    answer = ask(text);  // once more, outside the attempt count
    if (!answer.truncated && !answer.text.empty()) return answer.text;
    if (answer.truncated) return halved(text, depth, ask, stop, clock);
    throw ModelError::keyed("err.emptyAnswer");
}

}  // namespace tolvex
