#pragma once

#include <array>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "Concurrency/TaskContext.hpp"
#include "Net/HttpSession.hpp"
#include "Text/RawValue.hpp"

namespace tolvex {

// The feature a cloud model request serves, sent as the header X-Tolvex-Feature.
enum class ModelFeature { interpreter, translate, assist, dictation, interpreterExtra };

// "interpreter", "translate", "assist", "dictation", "interpreter-extra".
std::string_view rawValue(ModelFeature feature);

namespace ModelFeatures {

inline constexpr std::array<ModelFeature, 5> allCases{ModelFeature::interpreter, ModelFeature::translate,
                                                      ModelFeature::assist, ModelFeature::dictation,
                                                      ModelFeature::interpreterExtra};

// Exactly one of the five raw values (case-sensitive); anything else gives none.
std::optional<ModelFeature> fromRawValue(std::string_view raw);

// The feature bound to the calling thread's work (see Scope); none unless a caller bound one.
std::optional<ModelFeature> current();

// Binds a feature to the calling thread's work, and to the tasks it spawns, for the lifetime of the scope.
class Scope {
public:
    explicit Scope(ModelFeature feature);

private:
    TaskContext::Scope scope_;
};

}  // namespace ModelFeatures

// Which attempt of a retried cloud model request this is, sent as the header X-Tolvex-Try.
struct RequestTry {
    int n = 1;
    int of = 1;

    // `of` at least 1, `n` between 1 and that `of`.
    RequestTry(int n, int of);

    // "n/of", for example "2/3".
    std::string header() const;

    // The attempt bound to the calling thread's work (see Scope); none unless a caller bound one.
    static std::optional<RequestTry> current();
    // The header of current(), or "1/1" when none is bound.
    static std::string headerValue();

    // Binds an attempt to the calling thread's work, and to the tasks it spawns, for the lifetime of the scope.
    class Scope;

    friend bool operator==(const RequestTry&, const RequestTry&) = default;
};

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, const RequestTry& requestTry);

class RequestTry::Scope {
public:
    explicit Scope(RequestTry attempt);

private:
    TaskContext::Scope scope_;
};

// The process-wide holder of the cloud model API's address and bearer credential ("pass"), and of the text shown
// when there is no credential. Every cloud model request takes its address and pass from here; an empty pass means
// the cloud is not available. Any thread may call; each call takes the holder's lock for that access only.
class CloudAccess {
public:
    CloudAccess() = delete;

    static constexpr std::string_view presetId = "tolvex";              // the built-in cloud chat preset
    static constexpr std::string_view model = "google/gemma-4-31b-it";  // its model when the preset names none

    static constexpr std::string_view featureHeader = "X-Tolvex-Feature";
    static constexpr std::string_view tryHeader = "X-Tolvex-Try";

    // The address becomes `service` without its leading and trailing "/" followed by "/model/v1"; the pass becomes
    // `pass`, or empty when none. Both change together.
    static void set(std::string_view service, const std::optional<std::string>& pass);

    static std::string url();   // empty until set
    static std::string pass();  // empty until set
    static bool isReady();      // the pass is not empty

    // The text "no_pass" of the installed messages, else a built-in English sentence.
    static std::string noPassMessage();
    // Replaces the message table whole.
    static void setMessages(std::map<std::string, std::string> texts);

    // Whether `address` belongs to the cloud model API: it begins with a non-empty url().
    static bool isModelAPI(std::string_view address);

    // The two tag headers of a cloud model request: the feature's raw value, and `attempt` as "n/of" (when none,
    // RequestTry::headerValue(), the bound attempt or 1/1).
    static HttpHeaders tags(ModelFeature feature, const std::optional<RequestTry>& attempt = std::nullopt);
};

}  // namespace tolvex
