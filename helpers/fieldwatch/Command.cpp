#include "Command.hpp"

#include <unicode/ustring.h>

#include <cstdio>
#include <cstdlib>

#include "Text/Base64.hpp"

namespace tolvex::fieldwatch {

namespace {

constexpr std::string_view statePrefix = "STATE:";
constexpr std::string_view autoPrefix = "AUTO:";
constexpr std::string_view typePrefix = "TYPE:";
constexpr std::string_view replacePrefix = "REPLACE_RANGE:";
constexpr std::string_view inspectPrefix = "INSPECT:";
constexpr std::string_view quitPrefix = "QUIT";

bool isValidUtf8(std::string_view bytes) {
    UErrorCode error = U_ZERO_ERROR;
    int32_t length = 0;
    u_strFromUTF8(nullptr, 0, &length, bytes.data(), static_cast<int32_t>(bytes.size()), &error);
    return error == U_ZERO_ERROR || error == U_BUFFER_OVERFLOW_ERROR || error == U_STRING_NOT_TERMINATED_WARNING;
}

// "%d:%d" as sscanf reads it: what does not read stays 0.
StateCommand parseState(const std::string& rest) {
    int ghost = 0;
    int card = 0;
    std::sscanf(rest.c_str(), "%d:%d", &ghost, &card);
    return {ghost != 0, card != 0};
}

std::optional<Command> parseType(const std::string& rest) {
    const auto colon = rest.find(':');
    if (colon == std::string::npos) return std::nullopt;
    return TypeCommand{std::atoi(rest.c_str()), decodeBase64Text(std::string_view(rest).substr(colon + 1))};
}

// Four signed decimal numbers, each followed by a colon, then the base64 text.
std::optional<Command> parseReplaceRange(const std::string& rest) {
    long numbers[4] = {};
    const char* at = rest.c_str();
    for (long& number : numbers) {
        char* end = nullptr;
        number = std::strtol(at, &end, 10);
        if (*end != ':') return std::nullopt;
        at = end + 1;
    }
    return ReplaceRangeCommand{numbers[0], numbers[1], static_cast<int>(numbers[2]), numbers[3], decodeBase64Text(at)};
}

}  // namespace

std::string decodeBase64Text(std::string_view base64) {
    auto bytes = text::decodeBase64(base64);
    if (!bytes || !isValidUtf8(*bytes)) return "";
    return std::move(*bytes);
}

std::optional<Command> parseCommand(std::string_view line) {
    line = line.substr(0, line.find_first_of("\r\n"));
    auto restAfter = [&](std::string_view prefix) { return std::string(line.substr(prefix.size())); };
    if (line.starts_with(statePrefix)) return parseState(restAfter(statePrefix));
    if (line.starts_with(autoPrefix)) return AutoCommand{std::atoi(restAfter(autoPrefix).c_str()) != 0};
    if (line.starts_with(typePrefix)) return parseType(restAfter(typePrefix));
    if (line.starts_with(replacePrefix)) return parseReplaceRange(restAfter(replacePrefix));
    if (line.starts_with(inspectPrefix)) {
        std::string id = restAfter(inspectPrefix);
        return InspectCommand{isValidUtf8(id) ? std::move(id) : std::string()};
    }
    if (line.starts_with(quitPrefix)) return QuitCommand{};
    return std::nullopt;
}

}  // namespace tolvex::fieldwatch
