// The reason a banner gives for a failed recognition or translation.

#include <gtest/gtest.h>

#include <curl/curl.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <system_error>

#include "Concurrency/Errors.hpp"
#include "InterpreterService/InterpreterFailures.hpp"
#include "Localization/ModelError.hpp"
#include "Net/NetworkErrors.hpp"
#include "Settings/SharedData.hpp"

namespace tolvex {
namespace {

// Reads the texts from the program's own resource file, so the expectations below are checked
// against the real wording in each language.
Localizer shipped(UILanguage language) { return Localizer(SharedData(SharedData::resourceFile()).texts(), language); }

// What a server sent and where a file lies never reach the user; the kind of failure does, in their language.
TEST(InterpreterFailures, TheReasonIsTheKindOfFailureWithoutWhatTheServerSentOrAPath) {
    const std::string body = R"({"error":"stand-in failure"})";
    const std::string path = "/home/someone/.local/share/tolvex/models/ggml.bin";
    // `error` builds the exception when the loop asks for it and hands it over as its base class;
    // `key` and `params` give the text expected for it.
    struct Case {
        std::string name;
        std::function<std::shared_ptr<std::exception>()> error;
        std::string key;
        TextParams params{};
    };
    const Case cases[] = {
        {"the recogniser's 500",
         [&] {
             // Of the two parameters only the status may come through: the expected text is filled
             // with 500 and never with `body`.
             return std::make_shared<ModelError>(
                 ModelError::keyed("err.whisperHttp", {{"status", "500"}, {"message", body}}));
         },
         "interp.why.server",
         {{"status", "500"}}},
        {"a model's own words", [&] { return std::make_shared<ModelError>(body); }, "interp.why.other"},
        {"a failure worded with a server's reason",
         [&] {
             // A keyed error is not shown under its own key here, because its parameter carries
             // the server's words.
             return std::make_shared<ModelError>(ModelError::keyed("net.generic", {{"reason", body}}));
         },
         "interp.why.other"},
        {"no connection", [] { return std::make_shared<TransferFailure>(CURLE_COULDNT_CONNECT); },
         "interp.why.unreachable"},
        {"a transfer that timed out", [] { return std::make_shared<TransferFailure>(CURLE_OPERATION_TIMEDOUT); },
         "interp.why.slow"},
        {"a time limit", [] { return std::make_shared<TimeoutError>(); }, "interp.why.slow"},
        {"a missing helper",
         [] {
             // Here the error's own key and parameter are expected back unchanged, as they hold
             // just a helper's name.
             return std::make_shared<ModelError>(ModelError::keyed("err.helperMissing", {{"name", "outsound"}}));
         },
         "err.helperMissing",
         {{"name", "outsound"}}},
    };
    for (const UILanguage language : {UILanguage::en, UILanguage::ru}) {
        const Localizer t = shipped(language);
        for (const auto& test : cases) {
            SCOPED_TRACE(test.name);
            // The temporary pointer keeps the exception alive until the call returns.
            const std::string reason = InterpreterFailures::reason(*test.error(), t);
            EXPECT_EQ(reason, t(test.key, test.params));
            EXPECT_NE(reason, test.key) << "the text exists";
            EXPECT_EQ(reason.find("stand-in failure"), std::string::npos) << reason;
        }
        // The path becomes part of this exception's what(), so passing that on would fail the
        // check.
        const std::string system =
            InterpreterFailures::reason(std::system_error(ENOENT, std::generic_category(), path), t);
        EXPECT_EQ(system.find(path), std::string::npos) << system;
        EXPECT_EQ(system, std::error_code(ENOENT, std::generic_category()).message());
    }
}

}  // namespace
}  // namespace tolvex
