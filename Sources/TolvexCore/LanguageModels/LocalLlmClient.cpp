/*
 * Runs translation, chat answers and live interpretation on a model behind a local HTTP server.
 * Requests go through completeChecked or, to continue a begun sentence, continueTurn; both enter
 * onServer, which requires an installed model, queues in requests_ and keeps the server from
 * stopping while it answers. Above that, translatePart mends faulty answers by asking again or
 * splitting, and interpretPhrase chooses between a plain prompt, a continued draft and a chat
 * turn. The selected model is looked up from the settings again whenever it is needed, so one
 * longer operation can notice a change between its requests.
 */
#include "LanguageModels/LocalLlmClient.hpp"

#include <algorithm>
#include <ostream>
#include <utility>

#include "LanguageModels/ChatWire.hpp"
#include "LanguageModels/LocalLlmAnswerPrinter.hpp"
#include "LanguageModels/LocalLlmServer.hpp"
#include "LanguageModels/LocalPrompts.hpp"
#include "Localization/ModelError.hpp"
#include "ModelFiles/LocalLlmModelManager.hpp"
#include "Net/NetworkErrors.hpp"
#include "Text/CJK.hpp"
#include "Text/CodePoints.hpp"
#include "Text/FieldPrinter.hpp"
#include "Text/Graphemes.hpp"
#include "Text/LossyUtf8.hpp"
#include "Text/Trim.hpp"
#include "Text/Utf16.hpp"

namespace tolvex {

namespace {

using json = nlohmann::json;
using Seconds = std::chrono::duration<double>;

constexpr Seconds requestTimeout{120};
constexpr Seconds templateTimeout{30};

// Translation: parts of 1500 tokens at 2.5 characters a token; a part may be split at depths 0, 1 and 2.
constexpr int partTokens = 1500;
// The check in splitPart compares the depth of the text being split, so the smallest pieces are
// asked at depth 3.
constexpr int deepestLocalSplit = 2;

// Interpretation.
constexpr std::size_t contextTurns = 3;
// Serves twice: as the ceiling of phraseLimit and as the full limit for retried and plain turns.
constexpr int retryTokens = 512;
// Given as the stop text to the raw completion in continueTurn, which works on plain prompt text
// and not on chat messages.
constexpr std::string_view endOfTurn = "<turn|>";

// The loop watch looks again once the streamed text has grown by this many UTF-16 units.
constexpr std::size_t loopCheckStep = 48;

ModelError notDownloaded() { return ModelError::keyed("err.localNotDownloaded"); }

// Marked noreturn because callers go on to use the reply right after the status check.
[[noreturn]] void throwHttp(int status, std::string_view body) {
    throw ModelError::keyed("err.localHttp", {{"status", std::to_string(status)}, {"message", errorMessage(body)}});
}

json message(std::string_view role, std::string_view content) { return {{"role", role}, {"content", content}}; }

// Holds the server's idle stop off for the life of one request.
class ServerBracket {
public:
    explicit ServerBracket(LocalLlmServer& server) : server_(server) { server_.begin(); }
    ~ServerBracket() { server_.end(); }
    // A copy would call end() a second time for a single begin().
    ServerBracket(const ServerBracket&) = delete;
    ServerBracket& operator=(const ServerBracket&) = delete;

private:
    LocalLlmServer& server_;
};

// Instruct models get system, history and user as separate messages. The plain form folds the
// system text into the user message and ignores the history and the caller's temperature.
json chatBody(bool instruct, const std::optional<std::string>& system, const std::string& user,
              const std::vector<InterpreterTurn>& history, int maxTokens, std::optional<double> temperature,
              bool watchLoops, bool penalize) {
    json messages = json::array();
    json body;
    if (instruct) {
        if (system) messages.push_back(message("system", *system));
        for (const auto& turn : LocalLlmClient::turns(history)) messages.push_back(turn);
        messages.push_back(message("user", user));
        // Thinking is switched off through the chat template's arguments, so the token limit is
        // left for the answer itself.
        body = {{"messages", std::move(messages)},
                {"max_tokens", maxTokens},
                {"temperature", temperature.value_or(0.2)},
                {"chat_template_kwargs", {{"enable_thinking", false}}}};
    } else {
        // Models without a chat template see one plain prompt; they get fixed, conservative sampling.
        messages.push_back(message("user", system ? *system + "\n\n" + user : user));
        body = {{"messages", std::move(messages)},
                {"max_tokens", maxTokens},
                {"temperature", 0.2},
                {"top_p", 0.6},
                {"top_k", 20},
                {"repeat_penalty", 1.05}};
    }
    // This must come after both branches: it replaces the 1.05 of the plain form by 1.2 and adds a
    // penalty to the instruct form, which has none.
    if (penalize) {
        body["repeat_penalty"] = 1.2;
        body["repeat_last_n"] = 64;
    }
    // The same flag makes completeChecked choose readStream, so the body and the reader have to
    // change together.
    if (watchLoops) body["stream"] = true;
    return body;
}

// Tells whether an empty translation is a fault. "Room 5" must give some text, whereas a row of
// dashes may give nothing.
bool hasLetterOrNumber(std::string_view text) {
    bool found = false;
    text::forEachCodePoint(text, [&](const text::CodePoint& point) {
        found = found || text::isLetter(point.value) || text::isNumber(point.value);
    });
    return found;
}

// An empty answer counts as complete, so callers that need text check for it separately.
bool isComplete(const LocalLlmClient::Answer& answer) { return !answer.truncated && !answer.looped; }

std::vector<std::string> translations(const std::vector<InterpreterTurn>& turns) {
    std::vector<std::string> texts;
    for (const auto& turn : turns) texts.push_back(turn.translation);
    return texts;
}

// White space and the closing marks that may follow a question mark.
bool trimmedAroundQuestion(char32_t c) {
    switch (c) {
        case U'"':
        case U'\'':
        case U'\u00BB':
        case U'\u201D':
        case U'\u2019':
        case U')':
        case U']':
            return true;
        default:
            return text::isWhitespace(c);
    }
}

// Whether the text is a question: it ends, closing marks aside, in a question mark of any script, or in a
// semicolon for Greek.
bool asks(std::string_view text, std::string_view target) {
    // For a text ending in a question mark, a closing quote and a space, the quote and the space
    // are dropped and the question mark becomes the last character.
    const auto kept = text::trimmedBy(text, trimmedAroundQuestion);
    if (kept.empty()) return false;
    const char32_t last = text::codePointBefore(kept, kept.size()).value;
    // Besides the ASCII mark these are the fullwidth, the Arabic and the Greek question mark.
    if (last == U'?' || last == U'\uFF1F' || last == U'\u061F' || last == U'\u037E') return true;
    // Greek is commonly typed with the ordinary semicolon as its question mark; for other target
    // languages a semicolon ends no question.
    return target.starts_with("el") && last == U';';
}

}  // namespace

LocalLlmClient::LocalLlmClient(SettingsProvider settings, Prompts prompts, const LocalLlmModelManager& models,
                               LocalLlmServer& server, HTTP& http, LocalCapacity& capacity)
    : settings_(std::move(settings)),
      prompts_(std::move(prompts)),
      models_(models),
      server_(server),
      http_(http),
      capacity_(capacity) {}

// The setting is resolved through the catalog, so the id handed on is the catalog's own and not
// the raw setting.
std::string LocalLlmClient::selectedId() const { return models_.catalog().model(settings_().localLlmModel).id; }

bool LocalLlmClient::isInstruct() const { return models_.isInstruct(selectedId()); }

bool LocalLlmClient::isReady() const { return models_.isInstalled(selectedId()); }

// Each turn gives a user message and an assistant message, oldest first, so two turns become four
// alternating messages.
json LocalLlmClient::turns(const std::vector<InterpreterTurn>& history) {
    json messages = json::array();
    for (const auto& turn : history) {
        messages.push_back(message("user", turn.source));
        messages.push_back(message("assistant", turn.translation));
    }
    return messages;
}

int LocalLlmClient::replyBudget(std::string_view system, std::string_view user) {
    // Two UTF-16 units are counted as one token of prompt. 4000 units leave 8064 - 2000 = 6064
    // tokens for the reply; above 15616 units the floor of 256 takes over.
    const auto units = static_cast<int>(text::utf16Length(system) + text::utf16Length(user));
    return std::max(8064 - units / 2, 256);
}

int LocalLlmClient::phraseLimit(std::string_view text) {
    // One CJK character puts the whole phrase on the higher rate. 40 characters give 32 + 128 =
    // 160 tokens without CJK and 100 + 128 = 228 with it; CJK phrases reach the cap of 512 at 154
    // characters.
    const double perCharacter = CJK::contains(text) ? 2.5 : 0.8;
    const auto characters = static_cast<double>(text::graphemeCount(text));
    return std::min(static_cast<int>(characters * perCharacter) + 128, retryTokens);
}

bool LocalLlmClient::takesEdit(const Answer& edit, std::string_view draft, std::string_view target) {
    const auto e = text::trimmed(edit.text);
    const auto d = text::trimmed(draft);
    if (!isComplete(edit) || e.empty()) return false;
    const auto editLength = text::graphemeCount(e);
    const auto draftLength = text::graphemeCount(d);
    // The fixed margin of 12 matters for drafts under 24 characters. A draft of 20 allows max(30,
    // 32) = 32 characters, a draft of 40 allows max(60, 52) = 60; a longer edit has probably added
    // something.
    if (editLength > std::max(3 * draftLength / 2, draftLength + 12)) return false;
    // An edit much shorter than its draft has probably lost content: a draft of 20 turns away an
    // edit of 11. Drafts under 12 characters are exempt, since a small correction changes their
    // length a lot.
    if (draftLength >= 12 && 0.6 * static_cast<double>(draftLength) > static_cast<double>(editLength)) return false;
    if (asks(d, target) && !asks(e, target)) return false;  // a question must stay a question
    // The wrong language is the one issue that rejects an edit here; other findings of the check
    // do not.
    return Prompts::untranslatedIssue(e, target) != UntranslatedIssue::wrongLanguage;
}

// ---- The one road of chat requests

HttpRequest LocalLlmClient::post(int port, std::string_view path, const json& body, Seconds timeout) const {
    // The address is the machine's own loopback. The key is read from the server for each request
    // and not kept in the client.
    return {"http://127.0.0.1:" + std::to_string(port) + std::string(path),
            "POST",
            {{"Content-Type", "application/json"}, {"Authorization", "Bearer " + server_.apiKey()}},
            body.dump(),
            timeout};
}

LocalLlmClient::Answer LocalLlmClient::onServer(RequestPriority priority, const Exchange& exchange,
                                                std::stop_token stop) {
    // The id is fixed before queueing, so a setting changed during the wait does not alter this
    // request. The installed check comes first as well: a missing model fails at once without
    // waiting for a slot.
    const auto id = selectedId();
    if (!models_.isInstalled(id)) throw notDownloaded();
    return requests_.run(
        priority,
        [&] {
            // Opened before ensureRunning and closed after the exchange, so the idle stop cannot
            // fall between loading the model and reading its answer.
            const ServerBracket bracket(server_);
            return exchange(id, server_.ensureRunning(models_.catalog().model(id), models_.path(id), stop));
        },
        stop);
}

LocalLlmClient::Answer LocalLlmClient::completeChecked(const std::optional<std::string>& system,
                                                       const std::string& user,
                                                       const std::vector<InterpreterTurn>& history, int maxTokens,
                                                       std::optional<double> temperature, RequestPriority priority,
                                                       bool watchLoops, bool penalize, std::stop_token stop) {
    return onServer(
        priority,
        [&](const std::string& id, int port) {
            const auto started = std::chrono::steady_clock::now();  // the model's load time does not count
            // The form follows the id that onServer fixed and not the current setting, so the body
            // fits the model that is running.
            const auto body =
                chatBody(models_.isInstruct(id), system, user, history, maxTokens, temperature, watchLoops, penalize);
            const auto request = post(port, "/v1/chat/completions", body, requestTimeout);
            auto answer = watchLoops ? readStream(request, user, stop) : readWhole(request, user, stop);
            const Seconds seconds = std::chrono::steady_clock::now() - started;
            // Cut-off and looped answers are recorded too, since they show the speed just as well;
            // a request that throws records nothing.
            capacity_.recordAnswer(static_cast<int>(text::graphemeCount(answer.text)), seconds.count());
            return answer;
        },
        stop);
}

LocalLlmClient::Answer LocalLlmClient::readStream(const HttpRequest& request, std::string_view sent,
                                                  std::stop_token stop) {
    auto reply = http_.lines(request, std::move(stop));
    // Checked before any event is read, because the lines of a refused request hold an error text
    // and no stream.
    if (!HttpResponse::isSuccess(reply.response.status)) throwHttp(reply.response.status, HTTP::text(reply.lines));
    std::string text;
    std::optional<std::string> finishReason;
    bool done = false;
    std::size_t units = 0;
    std::size_t checkedUnits = 0;
    // A connection that fails in the middle of the stream reads as the user reads any failed request.
    const auto nextLine = [&] {
        // Just a broken transfer is translated here; other exceptions from reading keep their
        // type.
        try {
            return reply.lines.next();
        } catch (const TransferFailure& failure) {
            throw http_.failure(failure, request.url);
        }
    };
    while (const auto line = nextLine()) {
        auto event = streamEvent(*line);
        if (!event) continue;
        if (event->done) {
            done = true;  // what follows is still read
            continue;
        }
        if (event->finishReason) finishReason = std::move(event->finishReason);
        text += event->content;
        units += text::utf16Length(event->content);
        // isLooping gets the whole text so far, so it does not run for each small piece. If the
        // first check falls at 50 units, the next waits for 98.
        if (units < checkedUnits + loopCheckStep) continue;
        // Dropping the lines ends the transfer: a looping model stops at once.
        if (LocalPrompts::isLooping(text)) return {LocalPrompts::clean(text, sent), false, true};
        checkedUnits = units;
    }
    // A finish reason decides when there is one. Without it the "[DONE]" marker does, so a stream
    // that just stops is reported as truncated and not thrown as an error.
    const bool truncated = finishReason ? *finishReason == "length" : !done;
    return {LocalPrompts::clean(text, sent), truncated, false};
}

LocalLlmClient::Answer LocalLlmClient::readWhole(const HttpRequest& request, std::string_view sent,
                                                 std::stop_token stop) {
    const auto reply = http_.data(request, std::move(stop));
    if (!HttpResponse::isSuccess(reply.response.status)) throwHttp(reply.response.status, lossyUtf8(reply.body));
    const auto body = json::parse(reply.body, nullptr, false);
    const json* choice = body.is_object() ? firstChoice(body) : nullptr;
    // An unreadable body or one without a usable choice gives an empty answer, which callers treat
    // like a model that said nothing.
    if (!choice) return {};
    std::string text;
    const auto found = choice->find("message");
    if (found != choice->end() && found->is_object()) text = stringAt(*found, "content").value_or("");
    return {LocalPrompts::clean(text, sent), stringAt(*choice, "finish_reason") == "length", false};
}

// Sends a one-token request so that the server loads the model ahead of time. Nothing is sent when
// the model is not installed.
void LocalLlmClient::warmUp(const std::string& target, std::stop_token stop) {
    try {
        if (!isReady()) return;
        if (isInstruct())
            completeChecked(LocalPrompts::interpretSystem(target, prompts_), "Ok.", {}, 1, 0.0, RequestPriority::user,
                            false, false, stop);
        else
            completeChecked(std::nullopt, LocalPrompts::translate("Ok.", target, prompts_), {}, 1, std::nullopt,
                            RequestPriority::user, false, false, stop);
    } catch (const std::exception&) {
        // Only a head start: the first real request loads the model all the same.
    }
}

// ---- Chat answers, connection test and model list

std::string LocalLlmClient::chatCompletion(const std::string& system, const std::string& user, const DeltaHandler&,
                                           std::optional<int> maxTokens, double temperature, RequestPriority priority,
                                           std::stop_token stop) {
    const int budget = replyBudget(system, user);
    // The caller's limit can lower the budget but not raise it, as the prompt has already used its
    // share.
    const int limit = maxTokens ? std::min(*maxTokens, budget) : budget;
    // Read whole and without the loop watch: the delta handler is not called, and a cut-off answer
    // is returned without a sign of it.
    return completeChecked(system, user, {}, limit, temperature, priority, false, false, std::move(stop)).text;
}

ModelAnswer LocalLlmClient::chatAnswer(const std::string& system, const std::string& user, std::optional<int> maxTokens,
                                       double temperature, RequestPriority priority, std::stop_token stop) {
    const int budget = replyBudget(system, user);
    const int limit = maxTokens ? std::min(*maxTokens, budget) : budget;
    // The loop watch streams internally, though the caller gets a single answer; this way a
    // repeating model is stopped early.
    const auto answer = completeChecked(system, user, {}, limit, temperature, priority, true, false, std::move(stop));
    // ModelAnswer has no flag for loops, so a looped answer is reported as truncated: in both
    // cases the text is not whole.
    return {answer.text, answer.truncated || answer.looped};
}

ConnectionResult LocalLlmClient::testConnection(const std::optional<std::string>&, const std::optional<std::string>&,
                                                std::stop_token) {
    // Address and key mean nothing for a local model. The test looks for the installed file and
    // does not start the server.
    if (isReady()) return {true, std::nullopt};
    return {false, "The local model is not downloaded"};
}

ModelList LocalLlmClient::models(const std::optional<std::string>&, const std::optional<std::string>&,
                                 std::stop_token) {
    // The empty catalog is handled first because selectedId looks a model up in it.
    if (models_.catalog().models.empty()) return std::vector<ModelInfo>{};
    const auto& model = models_.catalog().model(selectedId());
    return std::vector<ModelInfo>{{model.name, model.id, model.approxBytes}};
}

// ---- Chunked translation

std::string LocalLlmClient::translate(const TranslationRequest& request, const ProgressHandler& onProgress,
                                      const DeltaHandler& onDelta, std::stop_token stop) {
    return translateInChunks(request.text, partTokens, onProgress, onDelta, [&](const std::string& part) {
        // Deltas arrive one finished part at a time and not as raw pieces, because an answer may
        // still be discarded for a retry or a split.
        auto translation = translatePart(part, request, 0, stop);
        if (onDelta) onDelta(translation);
        return translation;
    });
}

LocalLlmClient::Answer LocalLlmClient::askPart(const std::string& text, const TranslationRequest& request, int limit,
                                               double temperature, bool penalize, bool remind, std::stop_token stop) {
    // The form follows the model selected at this moment, so a changed setting applies from the next request on.
    if (!isInstruct()) {
        // Temperature and reminder have no effect in the plain form; the token limit and the
        // repetition penalty still apply.
        const auto user = LocalPrompts::translate(text, request.targetLang, prompts_);
        return completeChecked(std::nullopt, user, {}, std::min(limit, replyBudget({}, user)), std::nullopt,
                               RequestPriority::user, true, penalize, stop);
    }
    // The copy keeps the languages and style of the whole request while the prompt is written for
    // this part alone.
    auto part = request;
    part.text = text;
    auto prompts = prompts_.translationPrompts(part);
    if (remind)
        prompts.user += "\n\n" + prompts_.untranslatedReminder(UntranslatedIssue::wrongLanguage, request.targetLang);
    // The limit is capped by the room that the finished prompts leave, so it has to be worked out
    // after the reminder is added.
    return completeChecked(prompts.system, prompts.user, {}, std::min(limit, replyBudget(prompts.system, prompts.user)),
                           temperature, RequestPriority::user, true, penalize, stop);
}

// Each fault has one remedy: an empty answer is asked again warmer, a looping one with a repetition penalty, a
// cut-off one is split, and an instruct answer in another language is asked again with a reminder.
std::string LocalLlmClient::translatePart(const std::string& text, const TranslationRequest& request, int depth,
                                          std::stop_token stop) {
    const int limit = translationAnswerTokens(text);
    auto answer = askPart(text, request, limit, 0.0, false, false, stop);
    // The first try uses temperature 0, and asking again in the same way would tend to give the
    // same nothing, hence 0.2. Text without letters or digits may stay empty.
    if (isComplete(answer) && answer.text.empty() && hasLetterOrNumber(text)) {
        answer = askPart(text, request, limit, 0.2, false, false, stop);
        // A second answer that is cut off or looped is not an empty one; it goes on to the checks
        // below.
        if (isComplete(answer) && answer.text.empty()) throw ModelError::keyed("err.emptyAnswer");
    }
    if (answer.looped) {
        answer = askPart(text, request, limit, 0.2, true, false, stop);
        // One penalised retry is allowed. If it loops again or is cut off, shorter pieces are the
        // remaining remedy.
        if (!isComplete(answer)) return splitPart(text, request, depth, stop);
    } else if (answer.truncated) {
        return splitPart(text, request, depth, stop);
    }
    if (isInstruct() &&
        Prompts::untranslatedIssue(answer.text, request.targetLang) == UntranslatedIssue::wrongLanguage) {
        // The reminder is tried once. An incomplete second answer is dropped for the first one,
        // which is at least whole.
        const auto reminded = askPart(text, request, limit, 0.2, false, true, stop);
        return isComplete(reminded) ? reminded.text : answer.text;
    }
    return answer.text;
}

std::string LocalLlmClient::splitPart(const std::string& text, const TranslationRequest& request, int depth,
                                      std::stop_token stop) {
    const auto parts = halves(text);
    // Depths 0, 1 and 2 may split, so one part ends in up to 8 pieces when each cut gives two.
    // Beyond that the translation fails, so that no text is silently lost.
    if (depth > deepestLocalSplit || parts.size() < 2) throw ModelError::keyed("err.localCutOff");
    std::vector<std::string> translated;
    // Each half goes through all the remedies afresh, and the order is kept because join pairs the
    // translations with their parts.
    for (const auto& part : parts) translated.push_back(translatePart(part.text, request, depth + 1, stop));
    return SmartChunker::join(translated, parts);
}

// ---- Interpretation turns

std::string LocalLlmClient::interpretPhrase(const std::string& phrase, const std::string& target,
                                            const std::vector<InterpreterTurn>& context, std::stop_token stop) {
    // The latest turns are kept in their order: of five turns, the third to the fifth remain.
    const auto keptFrom = context.size() > contextTurns ? context.end() - contextTurns : context.begin();
    const std::vector<InterpreterTurn> kept(keptFrom, context.end());
    if (!isInstruct()) return plainTurn(phrase, target, kept, stop);
    const auto system = LocalPrompts::interpretSystem(target, prompts_);
    // The check for kept turns is a precondition of continuedDraft, which takes the last of them.
    if (!kept.empty() && LocalPrompts::continuesPhrase(phrase))
        if (const auto draft = continuedDraft(phrase, system, kept, stop)) return edited(phrase, *draft, target, stop);
    return chatTurn(phrase, target, system, kept, stop);
}

// The model goes on writing after its own translation of the sentence's start; none when that gives nothing
// usable, and the chat turn takes over.
std::optional<std::string> LocalLlmClient::continuedDraft(const std::string& phrase, const std::string& system,
                                                          const std::vector<InterpreterTurn>& kept,
                                                          std::stop_token stop) {
    const auto& previous = kept.back();
    // The previous turn leaves the history because it comes back as the start of the sentence
    // being continued; otherwise the model would see it twice.
    const std::vector<InterpreterTurn> history(kept.begin(), kept.end() - 1);
    try {
        const auto answer = continueTurn(system, history, previous.source + " " + phrase, previous.translation,
                                         phraseLimit(phrase), stop);
        // A cut-off, empty or merely repeated continuation is no draft, and interpretPhrase falls
        // back to the chat turn.
        if (answer.truncated || answer.text.empty() || LocalPrompts::echoesContext(answer.text, {previous.translation}))
            return std::nullopt;
        return answer.text;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

LocalLlmClient::Answer LocalLlmClient::continueTurn(const std::string& system,
                                                    const std::vector<InterpreterTurn>& history,
                                                    const std::string& user, const std::string& written, int maxTokens,
                                                    std::stop_token stop) {
    return onServer(
        RequestPriority::user,
        [&](const std::string&, int port) {
            json messages = json::array({message("system", system)});
            for (const auto& turn : turns(history)) messages.push_back(turn);
            messages.push_back(message("user", user));
            const json templateBody{{"messages", std::move(messages)},
                                    {"chat_template_kwargs", {{"enable_thinking", false}}}};
            // The server first renders the messages into prompt text. A chat request would begin a
            // new reply, whereas a raw prompt can end in the middle of one and be carried on.
            const auto rendered = http_.data(post(port, "/apply-template", templateBody, templateTimeout), stop);
            const auto templated = json::parse(rendered.body, nullptr, false);
            const auto prompt = templated.is_object() ? stringAt(templated, "prompt") : std::nullopt;
            // A 2xx reply without a prompt string is an error as well, since there would be
            // nothing to continue.
            if (!HttpResponse::isSuccess(rendered.response.status) || !prompt)
                throwHttp(rendered.response.status, lossyUtf8(rendered.body));

            // The written start is trimmed so that the prompt ends right after its last word and
            // the continuation follows on directly.
            const json completionBody{{"prompt", *prompt + text::trimmed(written)},
                                      {"n_predict", maxTokens},
                                      {"temperature", 0.0},
                                      {"stop", json::array({endOfTurn})},
                                      {"cache_prompt", true}};
            const auto completed = http_.data(post(port, "/completion", completionBody, requestTimeout), stop);
            if (!HttpResponse::isSuccess(completed.response.status))
                throwHttp(completed.response.status, lossyUtf8(completed.body));
            const auto answer = json::parse(completed.body, nullptr, false);
            if (!answer.is_object()) return Answer{};
            // On this endpoint a "stop_type" of "limit" marks a cut-off answer, as the finish
            // reason "length" does for chat requests.
            return Answer{LocalPrompts::clean(stringAt(answer, "content").value_or(""), user),
                          stringAt(answer, "stop_type") == "limit", false};
        },
        stop);
}

std::string LocalLlmClient::chatTurn(const std::string& phrase, const std::string& target, const std::string& system,
                                     const std::vector<InterpreterTurn>& kept, std::stop_token stop) {
    const auto answer =
        completeChecked(system, phrase, kept, phraseLimit(phrase), 0.0, RequestPriority::user, false, false, stop);
    // A cut-off or empty answer without context may be stuck in one wording: the retry samples and penalises
    // repeats.
    std::optional<std::pair<double, bool>> retry;
    // With context, leaving it out already changes the prompt, so the retry can stay at
    // temperature 0. Without context the prompt would be the same, so sampling and penalty have to
    // bring the change.
    if (answer.truncated || answer.text.empty())
        retry = kept.empty() ? std::pair(0.2, true) : std::pair(0.0, false);
    else if (!kept.empty() && LocalPrompts::echoesContext(answer.text, translations(kept)))
        retry = std::pair(0.0, false);
    auto draft = answer.text;
    if (retry) {
        // The retry leaves the history out in each case and gets the full 512 tokens in place of
        // the phrase's own limit, which helps a first answer that was cut off.
        const auto again = completeChecked(system, phrase, {}, retryTokens, retry->first, RequestPriority::user, false,
                                           retry->second, stop);
        // A cut-off translation would be spoken as if it were the whole sentence: none is better.
        if (again.truncated || (answer.truncated && again.text.empty())) throw ModelError::keyed("err.localCutOff");
        // If the first answer merely echoed the context and the retry is empty, the first answer
        // stays the draft.
        if (!again.text.empty() || answer.truncated) draft = again.text;
    }
    // An empty draft is returned as it is, since there is nothing to edit.
    return draft.empty() ? draft : edited(phrase, draft, target, stop);
}

std::string LocalLlmClient::plainTurn(const std::string& phrase, const std::string& target,
                                      const std::vector<InterpreterTurn>& kept, std::stop_token stop) {
    // Earlier translations alone serve as background here; what was said in the source language is
    // left out.
    const auto background = translations(kept);
    const auto askPlain = [&](const std::string& prompt) {
        return completeChecked(std::nullopt, prompt, {}, retryTokens, std::nullopt, RequestPriority::user, false, false,
                               stop);
    };
    auto answer = askPlain(LocalPrompts::interpret(phrase, target, background, prompts_));
    // An answer that repeats the background is asked for again without any, so there is nothing
    // left to repeat.
    if (!background.empty() && LocalPrompts::echoesContext(answer.text, background))
        answer = askPlain(LocalPrompts::translate(phrase, target, prompts_));
    // Checked after the possible second request, so it applies to whichever answer is used. This
    // path has no edit step.
    if (answer.truncated) throw ModelError::keyed("err.localCutOff");
    return answer.text;
}

// The edit only improves the draft: any failure keeps the draft.
std::string LocalLlmClient::edited(const std::string& phrase, const std::string& draft, const std::string& target,
                                   std::stop_token stop) {
    try {
        const auto edit = completeChecked(LocalPrompts::interpretEditSystem(target, prompts_),
                                          LocalPrompts::interpretEditUser(phrase, draft), {}, phraseLimit(phrase), 0.0,
                                          RequestPriority::user, false, false, stop);
        // A finished edit is not taken on trust: takesEdit compares its length, language and
        // question mark with the draft, and the draft stays if one of them does not fit.
        return takesEdit(edit, draft, target) ? edit.text : draft;
    } catch (const std::exception&) {
        return draft;
    }
}

std::ostream& operator<<(std::ostream& out, const LocalLlmClient::Answer& answer) {
    return FieldPrinter(out)("text", answer.text)("truncated", answer.truncated)("looped", answer.looped).done();
}

}  // namespace tolvex
