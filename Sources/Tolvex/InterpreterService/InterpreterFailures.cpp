#include "InterpreterService/InterpreterFailures.hpp"

#include <system_error>

#include "Concurrency/Errors.hpp"
#include "Localization/FileFailures.hpp"
#include "Localization/ModelError.hpp"
#include "Net/NetworkErrors.hpp"

namespace tolvex::InterpreterFailures {

std::string reason(const std::exception& error, const Localizer& t) {
    if (dynamic_cast<const TimeoutError*>(&error)) return t("interp.why.slow");
    if (const auto* failure = dynamic_cast<const TransferFailure*>(&error)) {
        const UrlError kind = failure->urlError();
        return t(kind == UrlError::timedOut || kind == UrlError::noAnswer ? "interp.why.slow"
                                                                          : "interp.why.unreachable");
    }
    if (const auto* system = dynamic_cast<const std::system_error*>(&error))
        return FileFailures::reason(std::make_exception_ptr(*system), t);  // the system's words, without the path
    const auto* model = dynamic_cast<const ModelError*>(&error);
    if (!model || !model->key()) return t("interp.why.other");  // a ready text may be what a server sent
    const TextParams& params = model->params();
    if (const auto status = params.find("status"); status != params.end())
        return t("interp.why.server", {{"status", status->second}});
    // Our own texts name no server's words unless a parameter carries them.
    if (params.contains("message") || params.contains("reason")) return t("interp.why.other");
    return ModelErrors::text(*model->key(), params, t);
}

}  // namespace tolvex::InterpreterFailures
