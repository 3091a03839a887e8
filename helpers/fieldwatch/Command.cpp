#include "Command.hpp"

#include <unicode/ustring.h>

#include <cstdio>
#include <cstdlib>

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

int base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

std::optional<std::string> decodeBase64(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') ++padding;
    const std::string_view body = text.substr(0, text.size() - padding);
    std::string bytes;
    bytes.reserve(body.size() * 3 / 4);
    unsigned buffer = 0;
    int bits = 0;
    for (char c : body) {
        const int value = base64Value(c);
        if (value < 0) return std::nullopt;
        buffer = (buffer << 6) | static_cast<unsigned>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(static_cast<char>((buffer >> bits) & 0xFF));
        }
    }
    return bytes;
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
    auto bytes = decodeBase64(base64);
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
