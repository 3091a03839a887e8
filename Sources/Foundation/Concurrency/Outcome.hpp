#pragma once

#include <cstddef>
#include <exception>
#include <type_traits>
#include <utility>
#include <variant>

namespace tolvex::detail {

// What a piece of work ended with: nothing yet, a value, or an exception. Not synchronised: the owner guards it.
template <class T>
class Outcome {
public:
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    bool ready() const { return state_.index() != noneIndex; }
    bool failed() const { return state_.index() == errorIndex; }
    std::exception_ptr exception() const { return failed() ? std::get<errorIndex>(state_) : nullptr; }

    void setValue(Value value) { state_.template emplace<valueIndex>(std::move(value)); }
    void setException(std::exception_ptr exception) { state_.template emplace<errorIndex>(std::move(exception)); }

    // Runs `work` and keeps what it returned or threw.
    template <class F>
    void capture(F&& work) noexcept {
        try {
            if constexpr (std::is_void_v<T>) {
                std::forward<F>(work)();
                setValue({});
            } else {
                setValue(std::forward<F>(work)());
            }
        } catch (...) {
            setException(std::current_exception());
        }
    }

    // The value (moved out) or the exception rethrown. Requires ready().
    T take() {
        if (failed()) std::rethrow_exception(std::get<errorIndex>(state_));
        if constexpr (!std::is_void_v<T>) return std::move(std::get<valueIndex>(state_));
    }

    // A copy of the value or the exception rethrown. Requires ready().
    T get() const {
        if (failed()) std::rethrow_exception(std::get<errorIndex>(state_));
        if constexpr (!std::is_void_v<T>) return std::get<valueIndex>(state_);
    }

private:
    enum : std::size_t { noneIndex, valueIndex, errorIndex };
    std::variant<std::monostate, Value, std::exception_ptr> state_;
};

}  // namespace tolvex::detail
