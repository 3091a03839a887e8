/*
 * Resolves a text key in the current language, then in English, and fills the "{name}"
 * placeholders of what it finds. A language becomes current only after its table has been held
 * against the English one, so a change of language walks the English keys while a lookup touches
 * at most two tables. Plural texts take the same path under a key with a category suffix. Lookups
 * treat entries of the wrong shape as absent.
 */
#include "Localization/Localizer.hpp"

#include <nlohmann/json.hpp>

#include "Localization/NumberFormatter.hpp"
#include "Localization/PluralRules.hpp"
#include "Text/CodePoints.hpp"

namespace tolvex {

namespace {

using nlohmann::json;

// The table of a language: an object of the tables' object, else none (a member of another shape counts as missing).
const json* tableOf(const json& texts, std::string_view language) {
    if (!texts.is_object()) return nullptr;
    const auto table = texts.find(language);
    return table != texts.end() && table->is_object() ? &*table : nullptr;
}

// The text of a key in a table: an entry that is not a text counts as missing.
const json* entryOf(const json& table, std::string_view key) {
    const auto found = table.find(key);
    return found != table.end() && found->is_string() ? &*found : nullptr;
}

std::optional<std::string> lookup(const json& texts, std::string_view language, std::string_view key) {
    const json* table = tableOf(texts, language);
    const json* found = table ? entryOf(*table, key) : nullptr;
    if (!found) return std::nullopt;
    return found->get<std::string>();
}

bool isPlaceholderName(std::string_view name) {
    bool valid = true;
    text::forEachCodePoint(name, [&](text::CodePoint point) {
        valid = valid && (point.value == U'_' || text::isLetter(point.value) || text::isDigit(point.value));
    });
    return valid;
}

// Replaces placeholders in one pass from left to right: with n = "3", "{n} of {size}" becomes "3
// of {size}", since an unknown name is copied with its braces.
std::string fillPlaceholders(std::string_view templateText, const TextParams& params) {
    if (params.empty()) return std::string(templateText);
    std::string filled;
    std::size_t at = 0;
    while (true) {
        auto open = templateText.find('{', at);
        if (open == std::string_view::npos) break;
        auto close = templateText.find('}', open + 1);
        // A brace that is never closed ends the loop, and the append after it copies the rest as
        // written.
        if (close == std::string_view::npos) break;
        filled.append(templateText.substr(at, open - at));
        auto name = templateText.substr(open + 1, close - open - 1);
        auto value = params.find(name);
        if (value != params.end() && isPlaceholderName(name)) {
            filled.append(value->second);
        } else {
            filled.append(templateText.substr(open, close - open + 1));
        }
        // The scan goes on behind the placeholder in the template, so braces inside an inserted
        // value are not expanded again.
        at = close + 1;
    }
    filled.append(templateText.substr(at));
    return filled;
}

// An English plural form ("items.one") is covered by the language's own ".other" of that stem, since
// each language writes only the forms its plural rules use.
bool coversKey(const json& table, const std::string& key) {
    if (entryOf(table, key)) return true;
    const auto dot = key.rfind('.');
    if (dot == std::string::npos) return false;
    const std::string_view form = std::string_view(key).substr(dot + 1);
    // "other" is left out on purpose: it is the form the rest fall back to, so a table without it
    // does not cover the key.
    const bool pluralForm = form == "zero" || form == "one" || form == "two" || form == "few" || form == "many";
    return pluralForm && entryOf(table, key.substr(0, dot) + ".other");
}

bool tableTranslates(const json& texts, UILanguage language) {
    if (language == UILanguage::en) return true;
    const json* table = tableOf(texts, rawValue(language));
    if (!table) return false;
    const json* english = tableOf(texts, rawValue(UILanguage::en));
    // With no English table there is nothing to compare with, so having a table is enough.
    if (!english) return true;
    for (const auto& [key, text] : english->items()) {
        // English entries that are not texts need no translation.
        if (text.is_string() && !coversKey(*table, key)) return false;
    }
    return true;
}

}  // namespace

// A null pointer becomes an empty object, so the other methods can dereference texts_ unchecked.
// setLocale() reads texts_, so it runs in the body, once the members are set.
Localizer::Localizer(std::shared_ptr<const nlohmann::json> texts, UILanguage locale)
    : texts_(texts ? std::move(texts) : std::make_shared<const json>(json::object())), locale_(UILanguage::en) {
    setLocale(locale);
}

Localizer::Localizer(const UITexts& texts, UILanguage locale)
    : Localizer(std::make_shared<const json>(texts), locale) {}

Localizer::Localizer(const nlohmann::json& texts, UILanguage locale)
    : Localizer(std::make_shared<const json>(texts), locale) {}

const nlohmann::json& Localizer::texts() const { return *texts_; }

std::optional<std::string> Localizer::text(std::string_view key) const {
    if (auto found = lookup(*texts_, rawValue(locale_), key)) return found;
    return lookup(*texts_, rawValue(UILanguage::en), key);
}

// A language that falls short gives English, not the language used before.
void Localizer::setLocale(UILanguage asked) { locale_ = translatesFully(asked) ? asked : UILanguage::en; }

bool Localizer::translatesFully(UILanguage language) const { return tableTranslates(*texts_, language); }

bool Localizer::has(std::string_view key) const { return text(key).has_value(); }

std::string Localizer::operator()(std::string_view key, const TextParams& params) const {
    auto found = text(key);
    // An unknown key is filled like a template, too.
    return fillPlaceholders(found ? *found : key, params);
}

std::string Localizer::plural(std::string_view key, std::int64_t count, TextParams params) const {
    // The caller's own "n" wins, but it changes only the number shown: the plural form still
    // follows `count`.
    if (!params.contains("n")) {
        auto written = NumberFormatter(tag(locale_)).format(count);
        params["n"] = written ? *written : std::to_string(count);
    }
    std::string form = std::string(key) + "." + std::string(PluralRules::category(locale_, count));
    // In Polish, 5 asks for key + ".many"; when neither the Polish nor the English table has that,
    // key + ".other" is used.
    if (!has(form)) form = std::string(key) + ".other";
    return (*this)(form, params);
}

}  // namespace tolvex
