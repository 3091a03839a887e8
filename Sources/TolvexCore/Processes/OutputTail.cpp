#include "Processes/OutputTail.hpp"

#include <vector>

#include "Text/LossyUtf8.hpp"

namespace tolvex {

void OutputTail::append(std::string_view chunk) {
    std::lock_guard lock(mutex_);
    data_ += chunk;
    if (data_.size() > maxKept) data_.erase(0, data_.size() - keptAfterTrim);
}

std::string OutputTail::tail() const {
    std::string text;
    {
        std::lock_guard lock(mutex_);
        text = lossyUtf8(data_);
    }
    std::vector<std::string_view> lines;
    std::string_view rest = text;
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        if (end != 0) lines.push_back(rest.substr(0, end));
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    std::string result;
    for (std::size_t i = lines.size() > 3 ? lines.size() - 3 : 0; i < lines.size(); ++i) {
        if (!result.empty()) result += ' ';
        result += lines[i];
    }
    return result;
}

}  // namespace tolvex
