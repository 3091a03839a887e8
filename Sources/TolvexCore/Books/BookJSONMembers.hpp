#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>

// The stored forms' strict member readers: each throws BookDecodingError (Books/BookJSON.hpp) when the key is
// missing, null or of another JSON type.
namespace tolvex::BookJSONMembers {

const nlohmann::json& member(const nlohmann::json& object, const char* key);
std::int64_t integerOf(const nlohmann::json& object, const char* key);
// Any JSON number, whole or not.
double numberOf(const nlohmann::json& object, const char* key);
std::string textOf(const nlohmann::json& object, const char* key);
bool flagOf(const nlohmann::json& object, const char* key);
const nlohmann::json& arrayOf(const nlohmann::json& object, const char* key);
const nlohmann::json& objectOf(const nlohmann::json& object, const char* key);

}  // namespace tolvex::BookJSONMembers
