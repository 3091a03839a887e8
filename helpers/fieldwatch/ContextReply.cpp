#include "ContextReply.hpp"

#include <nlohmann/json.hpp>

namespace tolvex::fieldwatch {

namespace {

using nlohmann::json;

// The short replies all say there is nothing to show.
json emptyContext() { return {{"type", "context"}, {"text", ""}, {"cursor", 0}}; }

std::string compact(const json& object) { return object.dump(-1, ' ', false, json::error_handler_t::replace); }

std::string joined(const std::vector<std::string>& parts, const std::string& separator) {
    std::string result;
    for (const auto& part : parts) {
        if (!result.empty()) result += separator;
        result += part;
    }
    return result;
}

}  // namespace

std::string contextJson(const FieldContext& context) {
    json object = {{"type", "context"},
                   {"text", context.text},
                   {"cursor", context.cursor},
                   {"selLength", context.selectionLength},
                   {"caretX", context.caretX},
                   {"caretY", context.caretY},
                   {"caretH", context.caretHeight},
                   {"caretSource", context.caretSource},
                   {"fontSize", context.fontSize},
                   {"pid", context.pid}};
    if (context.base) {
        object["base"] = *context.base;
        object["windowed"] = 1;
    }
    if (context.fontFamily) object["fontFamily"] = *context.fontFamily;
    if (context.request) object["request"] = *context.request;
    if (context.selectionOnly) object["selectionOnly"] = 1;
    return compact(object);
}

std::string secureJson(int pid, const std::string& request) {
    json object = emptyContext();
    object["pid"] = pid;
    object["request"] = request;
    object["secure"] = 1;
    return compact(object);
}

std::string noElementJson(const std::string& request, const std::string& applicationName) {
    json object = emptyContext();
    object["request"] = request;
    object["diag"] = "no focused element in " + applicationName;
    return compact(object);
}

std::string noTextFoundJson(int pid, const std::string& request, const std::string& applicationName,
                            const std::vector<std::string>& path) {
    json object = emptyContext();
    object["pid"] = pid;
    object["request"] = request;
    object["diag"] = applicationName + ": " + joined(path, " > ");
    return compact(object);
}

std::string noTextJson(int pid, const std::optional<std::string>& request) {
    json object = emptyContext();
    object["pid"] = pid;
    if (request) object["request"] = *request;
    return compact(object);
}

}  // namespace tolvex::fieldwatch
