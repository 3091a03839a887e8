/*
 * Reads the catalogue of local language models out of shared JSON data and resolves stored ids to
 * a model. Each lookup goes through member(), which answers a null JSON value when a key is absent
 * or has the wrong shape, so the readers fall back to defaults instead of throwing. modelOf() and
 * retiredOf() build one entry each and answer none when an id is missing; the constructor skips
 * those. model() then maps an id through the retired entries, the default and finally the first
 * model.
 */
#include "ModelFiles/LocalLlmCatalog.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <ostream>

#include "Settings/SharedData.hpp"
#include "Text/FieldPrinter.hpp"

namespace tolvex {

namespace {

using nlohmann::json;

// A JSON number truncated to a 64-bit integer (limited to its range); none for anything else.
std::optional<std::int64_t> integerOf(const json& value) {
    // Unsigned must be tested first: is_number_integer() also holds for unsigned values, and
    // reading one above the signed maximum as int64_t would wrap to a negative number.
    if (value.is_number_unsigned()) {
        return static_cast<std::int64_t>(
            std::min<std::uint64_t>(value.get<std::uint64_t>(), std::numeric_limits<std::int64_t>::max()));
    }
    if (value.is_number_integer()) return value.get<std::int64_t>();
    if (!value.is_number_float()) return std::nullopt;
    // Fractions are cut toward zero: 12.9 gives 12 and -12.9 gives -12.
    const double number = std::trunc(value.get<double>());
    if (std::isnan(number)) return std::nullopt;
    constexpr double limit = 9223372036854775807.0;  // rounds to 2^63
    // Converting a double outside the target range is undefined behaviour, so both ends are caught
    // before the cast. The test includes equality because 2^63 itself no longer fits.
    if (number >= limit) return std::numeric_limits<std::int64_t>::max();
    if (number <= -limit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(number);
}

// The member `key` of `object` when `accepts` holds for it; the null value otherwise.
template <class Accepts>
const json& member(const json& object, const char* key, Accepts accepts) {
    // Static because the function returns a reference. Looping over this null value yields
    // nothing, which lets callers iterate the result without checking it.
    static const json missing;
    const auto found = object.find(key);
    return found != object.end() && accepts(*found) ? *found : missing;
}

bool isString(const json& value) { return value.is_string(); }
bool isBoolean(const json& value) { return value.is_boolean(); }
bool isNumber(const json& value) { return value.is_number(); }
bool isObject(const json& value) { return value.is_object(); }

// An array (or object) whose every entry passes `accepts`.
template <class Accepts>
auto allOf(Accepts accepts) {
    return [accepts](const json& value) {
        // Iterating a JSON object visits its values, not its keys. An empty container passes.
        return (value.is_array() || value.is_object()) && std::ranges::all_of(value, accepts);
    };
}

std::string stringOr(const json& object, const char* key, std::string fallback) {
    const auto& value = member(object, key, isString);
    return value.is_null() ? std::move(fallback) : value.get<std::string>();
}

std::int64_t integerOr(const json& object, const char* key) {
    // A missing member arrives as null, for which integerOf() gives none, hence 0.
    return integerOf(member(object, key, isNumber)).value_or(0);
}

bool booleanOr(const json& object, const char* key, bool fallback) {
    const auto& value = member(object, key, isBoolean);
    return value.is_null() ? fallback : value.get<bool>();
}

std::vector<std::int64_t> integers(const json& object, const char* key) {
    std::vector<std::int64_t> result;
    // One entry that is not a number empties the whole list. The same check allows the dereference
    // below: integerOf() gives none just for non-numbers and for NaN, which JSON text cannot
    // express.
    for (const auto& value : member(object, key, [](const json& v) { return v.is_array() && allOf(isNumber)(v); }))
        result.push_back(*integerOf(value));
    return result;
}

LocalLlmFile fileOf(const json& object) {
    LocalLlmFile file{stringOr(object, "name", ""), integerOr(object, "bytes"), std::nullopt};
    // Without a digest the field stays empty, and the download check then demands the exact listed
    // size.
    if (const auto& digest = member(object, "sha256", isString); !digest.is_null()) file.sha256 = digest;
    return file;
}

// The id is the one required member. The others have defaults, and the name falls back to the id
// so there is something to display.
std::optional<LocalLlmModel> modelOf(const json& object) {
    const auto& id = member(object, "id", isString);
    if (id.is_null()) return std::nullopt;
    LocalLlmModel model;
    model.id = id.get<std::string>();
    model.name = stringOr(object, "name", model.id);
    model.repo = stringOr(object, "repo", "");
    model.revision = stringOr(object, "revision", "main");
    // A single entry that is not an object discards the whole file list, and a model without files
    // never counts as installed.
    for (const auto& file : member(object, "files", [](const json& v) { return v.is_array() && allOf(isObject)(v); }))
        model.files.push_back(fileOf(file));
    model.approxBytes = integerOr(object, "approxBytes");
    model.instruct = booleanOr(object, "instruct", false);
    for (const auto& [key, word] :
         member(object, "quality", [](const json& v) { return v.is_object() && allOf(isString)(v); }).items()) {
        model.quality[key] = word.get<std::string>();
    }
    // Read as a double rather than through integerOr(), which would cut 0.8 to 0.
    const auto& seconds = member(object, "secondsPerSentence", isNumber);
    model.secondsPerSentence = seconds.is_null() ? 0 : seconds.get<double>();
    model.ramBytes = integerOr(object, "ramBytes");
    model.diskBytes = integerOr(object, "diskBytes");
    return model;
}

// Needs both ids: without a replacement the entry could not redirect a stored id. Unlike for
// current models, a missing "instruct" means true here.
std::optional<RetiredLocalLlm> retiredOf(const json& object) {
    const auto& id = member(object, "id", isString);
    const auto& replacedBy = member(object, "replacedBy", isString);
    if (id.is_null() || replacedBy.is_null()) return std::nullopt;
    RetiredLocalLlm retired{id.get<std::string>(),
                            {},
                            integerOr(object, "bytes"),
                            replacedBy.get<std::string>(),
                            booleanOr(object, "instruct", true)};
    for (const auto& name : member(object, "files", [](const json& v) { return v.is_array() && allOf(isString)(v); }))
        retired.files.push_back(name.get<std::string>());
    return retired;
}

const json& arrayOfObjects(const json& object, const char* key) {
    return member(object, key, [](const json& v) { return v.is_array() && allOf(isObject)(v); });
}

}  // namespace

LocalLlmCatalog::LocalLlmCatalog(const SharedData& shared) {
    // A named empty object gives the conditional below two lvalues of one type, so it binds a
    // reference without copying the data. Lookups in it find nothing, and the catalogue ends up
    // empty.
    static const json empty = json::object();
    const auto& root = shared.root();
    const auto found = root.find("localLlm");
    const json& object = found != root.end() && found->is_object() ? *found : empty;

    for (const auto& entry : arrayOfObjects(object, "LOCAL_LLM_MODELS"))
        if (auto model = modelOf(entry)) models.push_back(std::move(*model));
    if (const auto& id = member(object, "DEFAULT_LOCAL_LLM", isString); !id.is_null()) defaultId = id;
    for (const auto& entry : arrayOfObjects(object, "RETIRED_LOCAL_LLM"))
        if (auto record = retiredOf(entry)) retired.push_back(std::move(*record));
    idleOptions = integers(object, "LOCAL_LLM_IDLE_OPTIONS");
    whisperIdleOptions = integers(object, "WHISPER_IDLE_OPTIONS");
}

// With neither a default nor retired entries, model() answers the first model for an id it does
// not know.
LocalLlmCatalog::LocalLlmCatalog(std::vector<LocalLlmModel> models, std::vector<std::int64_t> idleOptions,
                                 std::vector<std::int64_t> whisperIdleOptions)
    : models(std::move(models)),
      idleOptions(std::move(idleOptions)),
      whisperIdleOptions(std::move(whisperIdleOptions)) {}

// The reference points into models, or to a static empty model, so it stays valid while the
// catalogue lives and its list is unchanged.
const LocalLlmModel& LocalLlmCatalog::model(const std::optional<std::string>& id) const {
    static const LocalLlmModel none{};
    if (models.empty()) return none;
    auto wanted = id;
    if (wanted) {
        const auto retiredEntry = std::ranges::find(retired, *wanted, &RetiredLocalLlm::id);
        // The lookup is not repeated: if a is replaced by b and b is itself retired and no longer
        // listed, the loop below moves on to the default.
        if (retiredEntry != retired.end()) wanted = retiredEntry->replacedBy;
    }
    // The order of this list is the order of preference. An absent id or default is passed over,
    // and so is one that matches no model.
    for (const auto& candidate : {wanted, defaultId}) {
        if (!candidate) continue;
        const auto found = std::ranges::find(models, *candidate, &LocalLlmModel::id);
        if (found != models.end()) return *found;
    }
    return models.front();
}

std::ostream& operator<<(std::ostream& out, const LocalLlmFile& localLlmFile) {
    return FieldPrinter(out)("name", localLlmFile.name)("bytes", localLlmFile.bytes)("sha256", localLlmFile.sha256)
        .done();
}

std::ostream& operator<<(std::ostream& out, const LocalLlmModel& localLlmModel) {
    return FieldPrinter(out)("id", localLlmModel.id)("name", localLlmModel.name)("repo", localLlmModel.repo)(
               "revision", localLlmModel.revision)("files", localLlmModel.files)(
               "approxBytes", localLlmModel.approxBytes)("instruct", localLlmModel.instruct)(
               "quality", localLlmModel.quality)("secondsPerSentence", localLlmModel.secondsPerSentence)(
               "ramBytes", localLlmModel.ramBytes)("diskBytes", localLlmModel.diskBytes)
        .done();
}

std::ostream& operator<<(std::ostream& out, const RetiredLocalLlm& retiredLocalLlm) {
    return FieldPrinter(out)("id", retiredLocalLlm.id)("files", retiredLocalLlm.files)("bytes", retiredLocalLlm.bytes)(
               "replacedBy", retiredLocalLlm.replacedBy)("instruct", retiredLocalLlm.instruct)
        .done();
}

}  // namespace tolvex
