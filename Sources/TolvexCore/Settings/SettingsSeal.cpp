/*
 * Makes and checks seals over a setting's name and value. Signing and checking both go through one
 * tag routine, which decodes the seal key and runs HMAC over the bytes that message() lays out, so
 * any change to that layout makes existing seals fail. Nothing is kept between calls; the caller
 * holds both the key and the seals.
 */
#include "Settings/SettingsSeal.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <stdexcept>

#include "Text/Base64.hpp"

namespace tolvex::SettingsSeal {

namespace {

using nlohmann::json;

// The same in every install: changing it voids every seal.
constexpr std::string_view label = "Tolvex settings v1";
// string_view leaves out the terminating NUL, so this counts only the visible characters;
// message() adds the separator itself.
static_assert(label.size() == 18);

constexpr std::size_t keyBytes = 32;
constexpr std::size_t minimumKeyBytes = 16;

using Tag = std::array<unsigned char, 32>;

std::optional<std::string> hmacKey(std::string_view sealKey) {
    auto bytes = text::decodeBase64(sealKey);
    if (!bytes || bytes->size() < minimumKeyBytes) return std::nullopt;
    return bytes;
}

std::string canonical(const json& value) {
    if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
    // The quotes keep types apart: the text true gives six bytes, the boolean true four.
    if (value.is_string()) return "\"" + value.get_ref<const std::string&>() + "\"";
    // Text that is not UTF-8 cannot be encoded as is; it is sealed with U+FFFD in its place.
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::optional<Tag> tag(std::string_view key, const json& value, std::string_view sealKey) {
    auto secret = hmacKey(sealKey);
    if (!secret) return std::nullopt;
    const std::string bytes = message(key, value);
    Tag result{};
    unsigned int length = 0;
    // HMAC reports the length it wrote; anything but a full 32 bytes counts as no tag.
    if (!HMAC(EVP_sha256(), secret->data(), static_cast<int>(secret->size()),
              reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), result.data(), &length) ||
        length != result.size()) {
        return std::nullopt;
    }
    return result;
}

}  // namespace

std::string newKey() {
    std::array<unsigned char, keyBytes> bytes{};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        throw std::runtime_error("no random bytes for a settings seal key");
    }
    return text::encodeBase64(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool isUsableKey(std::string_view sealKey) { return hmacKey(sealKey).has_value(); }

std::string message(std::string_view key, const json& value) {
    std::string bytes(label);
    // The NULs mark where the name ends and the value begins. For dictationTerms set to true the
    // result is 18 + 1 + 14 + 1 + 4 = 38 bytes.
    bytes += '\0';
    bytes += key;
    bytes += '\0';
    bytes += canonical(value);
    return bytes;
}

std::optional<std::string> sign(std::string_view key, const json& value, std::string_view sealKey) {
    auto computed = tag(key, value, sealKey);
    if (!computed) return std::nullopt;
    return text::encodeBase64(std::string_view(reinterpret_cast<const char*>(computed->data()), computed->size()));
}

bool holds(const std::optional<std::string>& seal, std::string_view key, const json& value, std::string_view sealKey) {
    if (!seal) return false;
    auto given = text::decodeBase64(*seal);
    if (!given) return false;
    auto computed = tag(key, value, sealKey);
    // The sizes must match first, because CRYPTO_memcmp reads computed->size() bytes from both
    // buffers.
    if (!computed || given->size() != computed->size()) return false;
    return CRYPTO_memcmp(given->data(), computed->data(), computed->size()) == 0;
}

}  // namespace tolvex::SettingsSeal
