#include "outsound/PayloadCut.hpp"

#include <algorithm>
#include <array>

namespace tolvex::outsound {

namespace {

constexpr std::array<bool, 256> base64Characters() {
    std::array<bool, 256> table{};
    for (const char c : std::string_view("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="))
        table[static_cast<unsigned char>(c)] = true;
    return table;
}

bool allBase64(std::string_view text) {
    static constexpr auto table = base64Characters();
    return std::all_of(text.begin(), text.end(), [](char c) { return table[static_cast<unsigned char>(c)]; });
}

// The closing quote of the string whose characters start at `from`, npos when it has none. Each character is
// looked at once: the quote found is searched again only when an escape turned out to cover it.
std::size_t closingQuote(std::string_view line, std::size_t from) {
    std::size_t quote = line.find('"', from);
    for (;;) {
        if (quote == std::string_view::npos) return quote;
        const auto backslash = line.substr(0, quote).find('\\', from);
        if (backslash == std::string_view::npos) return quote;
        from = backslash + 2;
        if (from > quote) quote = line.find('"', from);
    }
}

}  // namespace

std::optional<PayloadCut> PayloadCut::of(std::string_view line) {
    // Outside strings no quote appears, so every quote found from a string's end opens the next one.
    for (std::size_t open = line.find('"'); open != std::string_view::npos; open = line.find('"', open)) {
        const std::size_t close = closingQuote(line, open + 1);
        if (close == std::string_view::npos) return std::nullopt;
        const auto text = line.substr(open + 1, close - open - 1);
        if (text.size() >= shortest && allBase64(text)) {
            if (line.find(R"(\u0000)") != std::string_view::npos) return std::nullopt;
            PayloadCut cut{std::string(line.substr(0, open)), text};
            cut.rest += standIn;
            cut.rest += line.substr(close + 1);
            return cut;
        }
        open = close + 1;
    }
    return std::nullopt;
}

}  // namespace tolvex::outsound
