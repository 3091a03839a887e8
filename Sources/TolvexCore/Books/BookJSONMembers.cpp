/*
 * Fetches a named member and checks its JSON type before converting it, so a number such as 1.5 is
 * refused as an integer and not quietly cut to 1. The typed readers all go through member(), which
 * settles the missing key, and then name the key in their own error.
 */
#include "Books/BookJSONMembers.hpp"

#include <nlohmann/json.hpp>

#include "Books/BookJSON.hpp"

namespace tolvex::BookJSONMembers {

using nlohmann::json;

// The result refers into `object` and lives no longer than it does. A null member is returned like
// any other; the typed readers then refuse it by its type.
const json& member(const json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end()) throw BookDecodingError(std::string("missing \"") + key + "\"");
    return *found;
}

std::int64_t integerOf(const json& object, const char* key) {
    const json& value = member(object, key);
    // The parser keeps non-negative integers as unsigned, so 9223372036854775808 passes the first
    // test but would turn negative as a signed value. 3.0 is stored as a floating-point number and
    // is refused.
    if (!value.is_number_integer() || (value.is_number_unsigned() && value.get<std::uint64_t>() > INT64_MAX))
        throw BookDecodingError(std::string("\"") + key + "\" is not an integer");
    return value.get<std::int64_t>();
}

double numberOf(const json& object, const char* key) {
    const json& value = member(object, key);
    if (!value.is_number()) throw BookDecodingError(std::string("\"") + key + "\" is not a number");
    return value.get<double>();
}

std::string textOf(const json& object, const char* key) {
    const json& value = member(object, key);
    if (!value.is_string()) throw BookDecodingError(std::string("\"") + key + "\" is not a string");
    return value.get<std::string>();
}

bool flagOf(const json& object, const char* key) {
    const json& value = member(object, key);
    if (!value.is_boolean()) throw BookDecodingError(std::string("\"") + key + "\" is not a boolean");
    return value.get<bool>();
}

const json& arrayOf(const json& object, const char* key) {
    const json& value = member(object, key);
    if (!value.is_array()) throw BookDecodingError(std::string("\"") + key + "\" is not an array");
    return value;
}

const json& objectOf(const json& object, const char* key) {
    const json& value = member(object, key);
    if (!value.is_object()) throw BookDecodingError(std::string("\"") + key + "\" is not an object");
    return value;
}

}  // namespace tolvex::BookJSONMembers
