#pragma once

#include <exception>
#include <string>
#include <utility>

namespace tolvex {

// A failure of the speech engine, its watermark or the speech server: one sentence that says what went wrong,
// which is also exactly what printing it gives.
class Failure : public std::exception {
public:
    explicit Failure(std::string description) : description_(std::move(description)) {}

    const std::string& description() const { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

private:
    std::string description_;
};

}  // namespace tolvex
