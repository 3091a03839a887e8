#include "TextEngine/Assist/AssistEngine.hpp"

#include <algorithm>

#include "Concurrency/Errors.hpp"
#include "Text/Graphemes.hpp"
#include "Text/Trim.hpp"
#include "TextEngine/TextAssist.hpp"
#include "TextEngine/TextLanguage.hpp"
#include "TextEngine/Translation/Translator.hpp"

namespace tolvex {

namespace {

// The cooldown after a rate limit whose message names no wait.
constexpr long long defaultCooldownSeconds = 60;
constexpr std::size_t statusMessageCharacters = 300;

bool isAmong(const std::optional<std::string>& code, const std::vector<std::string>& codes) {
    return code && std::ranges::find(codes, *code) != codes.end();
}

// A setting's value as plain text: a text as it is, any other value as JSON; a missing key as the empty text.
std::string printed(const SettingsMap& settings, const std::string& key) {
    const auto found = settings.find(key);
    if (found == settings.end()) return {};
    return found->second.is_string() ? found->second.get<std::string>() : found->second.dump();
}

}  // namespace

AssistEngine::AssistEngine(Translator& translator, Clock& clock, const LanguageRecognizer& recognizer)
    : translator_(translator), clock_(clock), recognizer_(recognizer), queue_(clock) {}

AssistEngine::~AssistEngine() = default;

AssistStatus AssistEngine::status() const {
    const std::lock_guard held(lock_);
    return status_;
}

std::int64_t AssistEngine::failures() const {
    const std::lock_guard held(lock_);
    return failures_;
}

std::int64_t AssistEngine::refusals() const {
    const std::lock_guard held(lock_);
    return refusals_;
}

void AssistEngine::setOnStatusChange(StatusCallback callback) {
    const std::lock_guard held(lock_);
    onStatusChange_ = std::move(callback);
}

void AssistEngine::clearError() { returnToOk(&AssistStatus::isError); }

void AssistEngine::returnToOk(bool (AssistStatus::*is)() const) {
    StatusCallback callback;
    {
        const std::lock_guard held(lock_);
        if (!(status_.*is)()) return;
        status_ = AssistStatus::ok();
        callback = onStatusChange_;
    }
    if (callback) callback(AssistStatus::ok());
}

std::string AssistEngine::modelChoice(const SettingsMap& settings) {
    return printed(settings, "apiProvider") + "|" + printed(settings, "assistProvider") + "|" +
           printed(settings, "localLlmModel") + "|" + printed(settings, "activeCloudPreset");
}

bool AssistEngine::canComplete() const {
    return translator_.assistProvider() != "local" || translator_.local().isInstruct();
}

void AssistEngine::markCorrect(std::string_view text) {
    const std::lock_guard held(lock_);
    cache_.store(text::trimmed(text), std::nullopt);
}

std::optional<std::string> AssistEngine::guarded(const std::string& provider, const Request& request,
                                                 std::stop_token stop) {
    {
        const std::lock_guard held(lock_);
        const auto until = cooldownUntil_.find(provider);
        if (until != cooldownUntil_.end() && clock_.now() < until->second) {
            ++failures_;
            return std::nullopt;
        }
    }
    std::string answer;
    try {
        answer = request();
    } catch (const CancellationError& error) {
        if (stop.stop_requested()) throw;
        fail(provider, error.what());  // work the caller did not stop is a failure like any other
        return std::nullopt;
    } catch (const std::exception& error) {
        fail(provider, error.what());
        return std::nullopt;
    } catch (...) {
        fail(provider, "unknown error");
        return std::nullopt;
    }
    setStatus(AssistStatus::ok());
    return answer;
}

void AssistEngine::fail(const std::string& provider, std::string_view message) {
    {
        const std::lock_guard held(lock_);
        ++failures_;
    }
    if (!TextAssist::isRateLimitMessage(message)) {
        setStatus(AssistStatus::error(text::graphemePrefix(message, statusMessageCharacters)));
        return;
    }
    const std::chrono::seconds wait(TextAssist::retryDelaySeconds(message).value_or(defaultCooldownSeconds));
    const Clock::Instant until = clock_.now() + wait;
    {
        const std::lock_guard held(lock_);
        cooldownUntil_[provider] = until;
    }
    setStatus(AssistStatus::rateLimited(until));
    queue_.asyncAfter(wait, [this] { endCooldown(); });
}

// Runs when one run's wait is over. A later, longer cooldown may have replaced the status meanwhile: the status
// still shows `ok`, while that cooldown goes on refusing requests until its time.
void AssistEngine::endCooldown() { returnToOk(&AssistStatus::isRateLimited); }

void AssistEngine::setStatus(const AssistStatus& status) {
    StatusCallback callback;
    {
        const std::lock_guard held(lock_);
        if (status_ == status) return;
        status_ = status;
        callback = onStatusChange_;
    }
    if (callback) callback(status);
}

std::optional<std::optional<std::string>> AssistEngine::cached(const std::string& key) const {
    const std::lock_guard held(lock_);
    const auto* found = cache_.find(key);
    if (!found) return std::nullopt;
    return *found;
}

std::optional<std::string> AssistEngine::dictationHint(const std::optional<std::string>& spoken,
                                                       const std::optional<std::string>& sure,
                                                       const std::vector<std::string>& codes) {
    return isAmong(spoken, codes) ? spoken : sure;
}

bool AssistEngine::leavesSpokenLanguage(std::string_view text, const std::optional<std::string>& spoken,
                                        const std::vector<std::string>& codes, const LanguageRecognizer& recognizer) {
    if (!isAmong(spoken, codes)) return false;
    const auto sure = TextLanguage::sureCode(text, codes, recognizer);
    return isAmong(sure, codes) && *sure != *spoken;
}

}  // namespace tolvex
