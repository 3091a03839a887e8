/*
 * Posts a chat request with extra fields that ask the model to think little or not at all, and
 * falls back to the next set of fields when the server answers 400. The sets come as an ordered
 * list chosen by service and model name. The position that last succeeded is remembered
 * process-wide under URL and model, so the next request starts there. That position has meaning
 * only while the same key goes with the same list.
 */
#include "Net/ThinkingOff.hpp"

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "Text/CaseMapping.hpp"
#include "Text/Regex.hpp"

namespace tolvex {

namespace {

using json = nlohmann::json;

// The API hosts of the services recognised by their base URL.
constexpr std::string_view openRouterHost = "openrouter.ai";
constexpr std::string_view geminiHost = "generativelanguage.googleapis.com";
constexpr std::string_view zhipuHosts[] = {"open.bigmodel.cn", "api.z.ai"};
constexpr std::string_view openAIHost = "api.openai.com";
constexpr std::string_view deepSeekHost = "api.deepseek.com";

constexpr auto requestTimeout = std::chrono::seconds(60);

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Ends with an empty object, which sends the caller's body unchanged as the last resort: levels
// "minimal" and "low" give three variants.
std::vector<SendableJSON> efforts(std::string_view field, std::initializer_list<const char*> levels) {
    std::vector<SendableJSON> variants;
    for (const char* level : levels) variants.push_back({{std::string(field), level}});
    variants.push_back(json::object());
    return variants;
}

}  // namespace

std::vector<SendableJSON> thinkingOffVariants(ThinkingKind kind, std::string_view baseUrl, std::string_view model) {
    const auto base = text::lowercased(baseUrl);
    const auto name = text::lowercased(model);
    if (kind == ThinkingKind::ollama) {
        return {contains(name, "gpt-oss") ? json{{"think", "low"}} : json{{"think", false}}, json::object()};
    }
    if (contains(base, openRouterHost)) {
        std::vector<SendableJSON> variants;
        for (const char* effort : {"none", "minimal", "low"})
            variants.push_back({{"reasoning", {{"effort", effort}}}, {"provider", {{"sort", "throughput"}}}});
        // The last resort here drops the reasoning field but keeps the provider sorting.
        variants.push_back({{"provider", {{"sort", "throughput"}}}});
        return variants;
    }
    if (contains(base, geminiHost)) {
        // Both parts must occur: "gemini-2.5-flash" tries "none" and then the plain body, while
        // "gemini-2.5-pro" goes through "minimal" and "low" first.
        if (contains(name, "2.5") && contains(name, "flash")) return efforts("reasoning_effort", {"none"});
        return efforts("reasoning_effort", {"minimal", "low"});
    }
    if (std::ranges::any_of(zhipuHosts, [&](std::string_view host) { return contains(base, host); }))
        return {json{{"thinking", {{"type", "disabled"}}}}, json::object()};
    if (contains(base, openAIHost)) {
        // Anchored at the start, so "gpt-5-mini" and "o3" match but "gpt-4o" does not.
        static const text::Regex reasoningModel("^(gpt-5|o\\d)");
        if (reasoningModel.search(name)) return efforts("reasoning_effort", {"none", "minimal", "low"});
        // With a single variant there is nothing to fall back to, so a 400 goes straight to the
        // caller.
        return {json::object()};
    }
    if (contains(base, deepSeekHost)) return {json::object()};
    const bool lowest = contains(name, "gpt-oss") || name.starts_with("glm");
    return efforts("reasoning_effort", {lowest ? "low" : "none"});
}

ThinkingCache& ThinkingCache::shared() {
    static ThinkingCache cache;
    return cache;
}

std::string ThinkingCache::key(const std::string& url, const SendableJSON& body) {
    const auto model = body.find("model");
    std::string name;
    // A model that is not a string is keyed by its JSON text; a body without one gets the URL and
    // a bare "|".
    if (model != body.end()) name = model->is_string() ? model->get<std::string>() : model->dump();
    return url + "|" + name;
}

std::optional<std::size_t> ThinkingCache::accepted(const std::string& key) const {
    std::lock_guard lock(mutex_);
    const auto found = accepted_.find(key);
    if (found == accepted_.end()) return std::nullopt;
    return found->second;
}

void ThinkingCache::setAccepted(const std::string& key, std::size_t index) {
    std::lock_guard lock(mutex_);
    accepted_[key] = index;
}

HttpLines postWithThinkingOff(HTTP& http, const std::string& url, const HttpHeaders& headers, const SendableJSON& body,
                              const std::vector<SendableJSON>& variants, std::stop_token stop,
                              std::optional<std::chrono::duration<double>> firstByteTimeout) {
    if (variants.empty()) throw std::invalid_argument("postWithThinkingOff needs at least one variant");
    const auto key = ThinkingCache::key(url, body);
    const std::size_t last = variants.size() - 1;
    // The remembered index is capped in case this list is shorter. The loop needs no end condition
    // because the last index always returns. With 3 variants and 1 remembered, it tries 1 and then
    // 2, never 0 again.
    for (auto index = std::min(ThinkingCache::shared().accepted(key).value_or(0), last);; ++index) {
        auto attempt = body;  // every attempt starts again from the caller's body
        // Replaces whole top-level fields: a "provider" object in the caller's body is
        // overwritten, not merged.
        for (const auto& [name, value] : variants[index].items()) attempt[name] = value;
        HttpRequest request{url, "POST", headers, attempt.dump(), requestTimeout};
        request.firstByteTimeout = firstByteTimeout;
        auto reply = http.lines(request, stop);
        // Only a 400 is taken as a refusal of the extra fields. Any other status, such as 401 or
        // 500, returns at once and leaves the cache as it was.
        if (index < last && reply.response.status == 400) continue;  // the unread reply is dropped
        if (reply.response.status >= 200 && reply.response.status <= 299)
            ThinkingCache::shared().setAccepted(key, index);
        return reply;
    }
}

}  // namespace tolvex
