/*
 * Two checks that each start one request, print a single result line from its callback and then
 * terminate the app, whether it succeeded or failed. The callbacks copy `system`, so the caller's
 * reference need not last until they run.
 */
#include "SelfCheck/NetworkChecks.hpp"

#include <chrono>
#include <exception>

#include "Net/NetworkErrors.hpp"
#include "SelfCheck/DebugNumbers.hpp"
#include "SelfCheck/DebugSystem.hpp"

namespace tolvex {

namespace {

// "<curl's code> <the user's text>" of a failed request; code 0 for a failure outside the transfer.
std::string failureOf(const std::exception_ptr& failure, const std::string& address) {
    // An exception_ptr shows its type only when rethrown. The transfer failure is caught first, as
    // it carries a code: a timeout, curl's 28, starts the text with "28 ".
    try {
        std::rethrow_exception(failure);
    } catch (const TransferFailure& error) {
        return std::to_string(static_cast<int>(error.code())) + " " + NetworkErrors::describe(error, address);
    } catch (const std::exception& error) {
        return "0 " + NetworkErrors::describe(error, address);
    } catch (...) {
        return "0 ?";
    }
}

}  // namespace

void NetworkChecks::url(const std::string& address, const DebugSystem& system) {
    system.fetch(address, [system, address](const HttpData& data, const std::exception_ptr& failure) {
        // `failure` alone decides the wording: a 404 that comes without one is printed as a status
        // with its body size.
        if (failure)
            system.print("[url] " + address + ": error " + failureOf(failure, address));
        else
            system.print("[url] " + address + ": HTTP " + std::to_string(data.response.status) + ", " +
                         std::to_string(data.body.size()) + " bytes");
        system.terminate();
    });
}

void NetworkChecks::download(const SharedData& shared, const std::string& folder, const DebugSystem& system) {
    const auto start = system.now();
    system.downloadWhisper(shared, std::filesystem::path(folder), [system, start](const WhisperModelStatus& status) {
        // Whole seconds, the fraction dropped: 61.9 s prints as 61.
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(system.now() - start).count();
        std::string line = "[download] whisper: installed " + DebugNumbers::yesNo(status.installed) + ", " +
                           std::to_string(status.sizeOnDisk) + " bytes in " + std::to_string(seconds) + " s";
        // Added to the line, so a failed download still shows the installed state and the size on
        // disk.
        if (status.error) line += ", error: " + *status.error;
        system.print(line);
        system.terminate();
    });
}

}  // namespace tolvex
