/*
 * Checks the seals that tie a setting's name and value to a key, so that a value changed elsewhere
 * can be told from one the program saved. message builds the text to be sealed from the name and a
 * canonical form of the value, sign turns it into a Base64 seal, and holds tests a seal against a
 * name, value and key. The tests cover the canonical form, its survival through a JSON file, fixed
 * known seals, and the keys and seals that must be refused.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "Settings/SettingsSeal.hpp"

namespace tolvex {
namespace {

using nlohmann::json;
using namespace std::string_literals;

// Base64 of the bytes 0 ... 31.
const std::string key = "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=";

// canonical is only the tail of the message, the part that depends on the value; the test adds the
// fixed start and the setting's name.
struct CanonicalCase {
    const char* what;
    json value;
    std::string canonical;
};

class SettingsSealCanonical : public testing::TestWithParam<CanonicalCase> {};

TEST_P(SettingsSealCanonical, MessageEndsInTheCanonicalForm) {
    const auto& c = GetParam();
    // The message contains zero bytes between its parts. The s suffix keeps them, because a plain
    // literal turned into a std::string would end at the first one.
    EXPECT_EQ(SettingsSeal::message("dictationTerms", c.value), "Tolvex settings v1\0dictationTerms\0"s + c.canonical)
        << c.what;
}

// Strings stand between quotes but unescaped, objects have sorted keys, and no spaces are added.
// Types stay apart in the text: true and 1 differ, and 2.0 keeps its point, so it cannot pass for
// the integer 2.
INSTANTIATE_TEST_SUITE_P(Cases, SettingsSealCanonical,
                         testing::Values(CanonicalCase{"text", json("abc"), "\"abc\""},
                                         CanonicalCase{"text is not escaped", json("a\"b\\c\n"), "\"a\"b\\c\n\""},
                                         CanonicalCase{"unicode text", json("zażółć 🎙"), "\"zażółć 🎙\""},
                                         CanonicalCase{"boolean", json(true), "true"},
                                         CanonicalCase{"the number 1 is no boolean", json(1), "1"},
                                         CanonicalCase{"fraction", json(0.1), "0.1"},
                                         CanonicalCase{"whole fraction keeps its point", json(2.0), "2.0"},
                                         CanonicalCase{"null", json(nullptr), "null"},
                                         CanonicalCase{"array of texts", json::parse(R"(["a", "b"])"), R"(["a","b"])"},
                                         CanonicalCase{"object sorted, unicode kept",
                                                       json::parse(R"({"b": "ü", "a": {"d": 1, "c": [true, null]}})"),
                                                       R"({"a":{"c":[true,null],"d":1},"b":"ü"})"}));

// Sealed in memory, written to config.json, read back at the next start: the seal must still hold.
class SettingsSealRoundTrip : public testing::TestWithParam<json> {};

// The seal is made from the value in memory but checked against the reread one, so both must give
// the same canonical form. Numbers are the risk: 9007199254740993 is 2^53 + 1, which a double
// cannot hold, and the largest std::uint64_t does not fit a signed integer.
TEST_P(SettingsSealRoundTrip, HoldsAfterTheFileRoundTrip) {
    const json value = GetParam();
    const auto seal = SettingsSeal::sign("dictationWishes", value, key);
    ASSERT_TRUE(seal);
    const json reread = json::parse(json{{"dictationWishes", value}}.dump(2))["dictationWishes"];
    EXPECT_TRUE(SettingsSeal::holds(seal, "dictationWishes", reread, key)) << value.dump();
    // The same value under another name must fail, or a seal could be moved from one setting to
    // another.
    EXPECT_FALSE(SettingsSeal::holds(seal, "dictationTerms", reread, key)) << value.dump();
}

INSTANTIATE_TEST_SUITE_P(Values, SettingsSealRoundTrip,
                         testing::Values(json(0), json(-42), json(9007199254740993),
                                         json(std::numeric_limits<std::uint64_t>::max()), json(0.1), json(-0.0),
                                         json(2.0), json(1e-7), json(123456789.123), json(1e300), json(true),
                                         json(false), json(""), json("Zażółć gęślą jaźń"),
                                         json("日本語 🎙️ مرحبا"), json("tab\tquote\""),
                                         json::parse(R"(["Kraków", "Łódź", 3, 0.5])"),
                                         json::parse(R"({"z": "ÿ", "a": {"n": 1.25, "t": "\u0001"}})")));

// The round-trip tests sign and check with the same code, so they would still pass if the form
// changed on both sides. Only these fixed texts notice that.
TEST(SettingsSeal, KnownSealsNeverChange) {
    // Every install's file carries seals of this form: a change here voids them all.
    EXPECT_EQ(SettingsSeal::sign("dictationTerms", json("abc"), key), "QMUKZ+LqAvD2DBNiBu4SwV1KiIy0yh3tR6oA4C5cfU8=");
    EXPECT_EQ(SettingsSeal::sign("interpreterRecordAudio", json(true), key),
              "GVUnfjfhgX7eYIKgVDwW/UQDUEhrzi1Drhha8cwpugQ=");
}

TEST(SettingsSeal, SealDependsOnValueAndType) {
    const auto seal = SettingsSeal::sign("interpreterRecordAudio", json(true), key);
    EXPECT_TRUE(SettingsSeal::holds(seal, "interpreterRecordAudio", json(true), key));
    // The canonical forms "true" and "1" differ, so a changed type breaks the seal even where the
    // two values might be read alike.
    EXPECT_FALSE(SettingsSeal::holds(seal, "interpreterRecordAudio", json(1), key));
    EXPECT_FALSE(SettingsSeal::holds(seal, "interpreterRecordAudio", json(false), key));
    EXPECT_FALSE(SettingsSeal::holds(seal, "interpreterRecordAudio", json(true), SettingsSeal::newKey()));
}

struct KeyCase {
    const char* what;
    std::string key;
    bool usable;
};

class SettingsSealKeys : public testing::TestWithParam<KeyCase> {};

// An unusable key must fail at each entry point: isUsableKey says no, sign gives no seal, and
// holds accepts nothing.
TEST_P(SettingsSealKeys, OnlyBase64OfSixteenBytesOrMoreSeals) {
    const auto& c = GetParam();
    EXPECT_EQ(SettingsSeal::isUsableKey(c.key), c.usable) << c.what;
    const auto seal = SettingsSeal::sign("dictationTerms", json("abc"), c.key);
    EXPECT_EQ(seal.has_value(), c.usable) << c.what;
    if (!c.usable) {
        // The key under test cannot make a seal of its own, so holds gets one made with the good
        // key for the same name and value.
        const auto validSeal = SettingsSeal::sign("dictationTerms", json("abc"), key);
        EXPECT_FALSE(SettingsSeal::holds(validSeal, "dictationTerms", json("abc"), c.key)) << c.what;
    }
}

// The limit lies between 15 and 16 decoded bytes. The last two cases damage the good key slightly:
// one drops its closing "=", the other swaps one character for a space and so keeps the length at
// 44. Decoding must therefore be strict and not skip or repair anything.
INSTANTIATE_TEST_SUITE_P(Cases, SettingsSealKeys,
                         testing::Values(KeyCase{"32 bytes", key, true},
                                         KeyCase{"16 bytes", "AAECAwQFBgcICQoLDA0ODw==", true},
                                         KeyCase{"15 bytes", "AAECAwQFBgcICQoLDA0O", false},
                                         KeyCase{"empty", "", false},
                                         KeyCase{"not base64", "not a key at all, not even close!!!!!!!!!!!", false},
                                         KeyCase{"missing padding", key.substr(0, key.size() - 1), false},
                                         KeyCase{"whitespace", key.substr(0, 20) + " " + key.substr(21), false}));

TEST(SettingsSeal, SealsThatAreMissingOrNotBase64DoNotHold) {
    EXPECT_FALSE(SettingsSeal::holds(std::nullopt, "dictationTerms", json("abc"), key));
    EXPECT_FALSE(SettingsSeal::holds("not base64!", "dictationTerms", json("abc"), key));
    // These are the first eight characters of the known seal for this very name, value and key.
    // They are valid Base64, so the refusal shows that a matching beginning is not enough.
    EXPECT_FALSE(SettingsSeal::holds("QMUKZ+Lq", "dictationTerms", json("abc"), key));  // a cut seal
}

TEST(SettingsSeal, NewKeysAreUsableAndFresh) {
    const auto first = SettingsSeal::newKey();
    // Base64 writes each started group of 3 bytes as 4 characters, so 32 bytes need 11 groups, or
    // 44 characters.
    EXPECT_EQ(first.size(), 44u);
    EXPECT_TRUE(SettingsSeal::isUsableKey(first));
    EXPECT_NE(first, SettingsSeal::newKey());
}

}  // namespace
}  // namespace tolvex
