#include "Platform/OsRelease.hpp"

#include <fstream>
#include <iterator>
#include <optional>

namespace tolvex::platform::OsRelease {

namespace {

constexpr std::string_view space = " \t\r";

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(space);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

bool isName(std::string_view name) {
    if (name.empty() || (name.front() >= '0' && name.front() <= '9')) return false;
    for (const char c : name) {
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!letter && !(c >= '0' && c <= '9') && c != '_') return false;
    }
    return true;
}

// A shell-style value: bare, '...' taken as it is, or "..." where a backslash escapes the next character.
std::optional<std::string> unquoted(std::string_view value) {
    if (value.empty() || (value.front() != '"' && value.front() != '\'')) return std::string(value);
    const char quote = value.front();
    if (value.size() < 2 || value.back() != quote) return std::nullopt;
    const auto inner = value.substr(1, value.size() - 2);
    if (quote == '\'') return std::string(inner);
    std::string text;
    for (std::size_t i = 0; i < inner.size(); ++i) {
        if (inner[i] == '\\' && i + 1 < inner.size()) ++i;
        text.push_back(inner[i]);
    }
    return text;
}

}  // namespace

std::map<std::string, std::string> parse(std::string_view text) {
    std::map<std::string, std::string> values;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const auto line = trimmed(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty() || line.front() == '#') continue;
        const auto equals = line.find('=');
        if (equals == std::string_view::npos || !isName(line.substr(0, equals))) continue;
        if (auto value = unquoted(line.substr(equals + 1))) values[std::string(line.substr(0, equals))] = *value;
    }
    return values;
}

std::map<std::string, std::string> values(const std::filesystem::path& root) {
    for (const auto* name : {"etc/os-release", "usr/lib/os-release"}) {
        std::ifstream stream(root / name, std::ios::binary);
        if (stream) return parse(std::string{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()});
    }
    return {};
}

}  // namespace tolvex::platform::OsRelease
