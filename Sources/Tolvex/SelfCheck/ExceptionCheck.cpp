/*
 * Sets up two independent things: a main-queue job that raises the exception, and a delayed exit
 * with code 0 that is reached if the process outlives it.
 */
#include "SelfCheck/ExceptionCheck.hpp"

#include <exception>
#include <stdexcept>

#include "Concurrency/MainQueue.hpp"
#include "SelfCheck/DebugSystem.hpp"
#include "State/ExceptionGuard.hpp"

namespace tolvex {

namespace {

constexpr double survivalSeconds = 2.0;

// The message of a caught exception; "nothing" when none was caught or it carries no message.
std::string reasonOf(const std::exception_ptr& error) {
    // Rethrowing a null exception_ptr is undefined, so it is answered first.
    if (!error) return "nothing";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& exception) {
        const std::string what = exception.what();
        return what.empty() ? "nothing" : what;
    } catch (...) {
        return "nothing";
    }
}

}  // namespace

void ExceptionCheck::run(const std::string& value, const DebugSystem& system) {
    const bool caught = value == "caught";
    // Posted, not called directly, so that an uncaught exception leaves a queue job and not this
    // function. Both closures copy `system`, since they run later.
    MainQueue::shared()->post([system, caught] {
        system.print(std::string("[exception] raising inside a main-actor task") +
                     (caught ? ", caught where raised" : ""));
        if (caught)
            system.print("[exception] caught: " + reasonOf(catchException(system.raiseException)));
        else
            system.raiseException();
    });
    system.later(survivalSeconds, [system] {
        system.print("[exception] survived the main-actor check");
        system.exit(0);
    });
}

}  // namespace tolvex
